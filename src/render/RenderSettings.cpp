#include "RenderSettings.h"

RenderSettings renderSettings;

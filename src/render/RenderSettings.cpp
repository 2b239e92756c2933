#include "render/RenderSettings.h"

RenderSettings renderSettings;

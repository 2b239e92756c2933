#include "render/RenderSettings.h"

RenderSettings renderSettings;

int geometryQuality = 1;

const int kQualitySlices[kTessellationLevels] = {4, 8, 16, 32, 48, 72, 96};
const int kQualityStacks[kTessellationLevels] = {1, 2, 2, 3, 10, 16, 20};

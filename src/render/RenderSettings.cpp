/*
 * Holds the shared drawing settings and the tessellation tables, and turns the sphere shader on.
 */
#include "render/RenderSettings.h"

#include "data/ParticleSystem.h"

RenderSettings renderSettings;

int geometryQuality = 1;

const int kQualitySlices[kTessellationLevels] = {4, 8, 16, 32, 48, 72, 96};
const int kQualityStacks[kTessellationLevels] = {1, 2, 2, 3, 10, 16, 20};

void chooseSphereShader(ParticleSystem& system, SphereShader entry)
{
    // The pair is worked out once here; a later change of quality or lighting does not alter it.
    renderSettings.sphereShader = sphereShaderFiles(entry, geometryQuality, system.getOption(kUseLighting));
    system.setOption(kSphereShader, 1);
    if (entry == SphereShader::motionBlur) {
        system.setOption(kTransparency, 1);
        system.setOption(kZSorted, 1);
    }
}

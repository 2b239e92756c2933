// .raw volumes, and the texels the volume drawing makes of a loaded one.

#include "FuzzSupport.h"

#include "analysis/Gradient.h"
#include "analysis/VolumeData.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string path = writeInput("input.raw", inputText(data, size));
    VolumeData volume;
    std::string error;
    if (loadRawVolume(path, volume, error)) {
        Gradient gradient;
        gradient.setPreset(GradientPreset::Spectrum);
        volumeTexels(volume, gradient);
    }
    return 0;
}

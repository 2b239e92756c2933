#include "platform/wx/LoadProgress.h"

#include <algorithm>

std::string loadProgressText(int frames, std::uint64_t bytesRead, std::uint64_t fileSize)
{
    std::string text = "Loading: " + std::to_string(frames) + (frames == 1 ? " frame" : " frames");
    if (fileSize == 0)
        return text;
    // A file that grows while it is read must not show more than all of it.
    int percent =
        std::min(100, static_cast<int>(100.0 * static_cast<double>(bytesRead) / static_cast<double>(fileSize)));
    return text + ", " + std::to_string(percent) + "% of the file read";
}

/*
 * Reads the drawn picture back from GL once and passes it to the film, the image files or both.
 * captureFrame() acts on a pending request, while savePng() saves an image without looking at the
 * flags; both go through readViewport(), which turns GL's rows top first. A failed read is
 * reported for each output that wanted the picture.
 */
#include <GL/glew.h>

#include "output/AviWriter.h"
#include "output/FrameCapture.h"
#include "output/FrameImageWriter.h"

#include <algorithm>
#include <cstddef>
#include <utility>

namespace {

constexpr const char* kReadFailure = "Cannot read the picture back from GL";

}  // namespace

// One read serves both the image and the film.
CaptureFailures captureFrame(CaptureFlags& flags, FrameImageWriter& imageSaver, AviWriter& film)
{
    CaptureFailures failures;
    if (!flags.saveFrameRequest)
        return failures;
    glFinish();
    // Cleared before anything can fail, so a failed save is not tried again on the next frame.
    flags.saveFrameRequest = false;
    if (!flags.saveImageFiles && !flags.saveAviFrames)
        return failures;
    int width = 0;
    int height = 0;
    std::vector<unsigned char> rgb;
    if (!readViewport(width, height, rgb)) {
        if (flags.saveImageFiles)
            failures.image = kReadFailure;
        if (flags.saveAviFrames)
            failures.film = kReadFailure;
        return failures;
    }
    // The film comes first because it only borrows the pixels; the image save then moves the
    // buffer away.
    if (flags.saveAviFrames && !film.writeFrame(rgb.data(), width, height))
        failures.film = film.error();
    if (flags.saveImageFiles && !imageSaver.saveImage(width, height, std::move(rgb)))
        failures.image = imageSaver.error();
    return failures;
}

namespace {

// GL delivers the bottom row first.
void flipRows(std::vector<unsigned char>& rgb, int width, int height)
{
    const std::size_t rowBytes = static_cast<std::size_t>(width) * 3;
    // With an odd height the middle row stays put: of 5 rows, 0 and 4 swap, then 1 and 3.
    for (int top = 0, bottom = height - 1; top < bottom; ++top, --bottom)
        std::swap_ranges(rgb.begin() + top * rowBytes, rgb.begin() + (top + 1) * rowBytes,
                         rgb.begin() + bottom * rowBytes);
}

}  // namespace

bool readViewport(int& width, int& height, std::vector<unsigned char>& rgbTopRowFirst)
{
    GLint viewport[4] = {};
    glGetIntegerv(GL_VIEWPORT, viewport);
    width = viewport[2];
    height = viewport[3];
    // Earlier errors belong to the drawing, not to this read; bounded in
    // case there is no context to clear them.
    for (int i = 0; i < 16 && glGetError() != GL_NO_ERROR; ++i) {}
    rgbTopRowFirst.assign(static_cast<std::size_t>(width) * height * 3, 0);
    // GL pads rows to 4 bytes by default: a row 5 pixels wide would take 16 bytes instead of 15,
    // skewing the picture and overrunning the buffer.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glFinish();
    glReadPixels(0, 0, width, height, GL_RGB, GL_UNSIGNED_BYTE, rgbTopRowFirst.data());
    glFinish();
    if (glGetError() != GL_NO_ERROR)
        return false;
    flipRows(rgbTopRowFirst, width, height);
    return true;
}

bool FrameImageWriter::savePng()
{
    int width = 0;
    int height = 0;
    std::vector<unsigned char> rgb;
    if (!readViewport(width, height, rgb)) {
        error_ = kReadFailure;
        return false;
    }
    return saveImage(width, height, std::move(rgb));
}

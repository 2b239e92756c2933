#include "output/FrameCapture.h"

#include "output/FrameImageWriter.h"

#include <GL/glew.h>

bool captureFrame(CaptureFlags& flags, FrameImageWriter& imageSaver)
{
    if (!flags.saveFrameRequest)
        return true;
    glFinish();
    flags.saveFrameRequest = false;
    return !flags.saveImageFiles || imageSaver.savePng();
}

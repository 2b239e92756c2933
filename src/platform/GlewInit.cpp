#include <GL/glew.h>

#include "platform/GlewInit.h"

bool initGlew(std::string& error)
{
    GLenum result = glewInit();
    // Under EGL there is no GLX display: GLEW reports that only after it
    // has loaded every entry point.
    if (result == GLEW_OK || result == GLEW_ERROR_NO_GLX_DISPLAY)
        return true;
    error = "Error intializing GL extensions: ";
    error += reinterpret_cast<const char*>(glewGetErrorString(result));
    return false;
}

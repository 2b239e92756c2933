/*
 * Advances the camera by one picture and hands its matrices to OpenGL; a projection that does not
 * replace multiplies the one already set.
 */
#include <GL/glew.h>

#include "viewer/OrbitCamera.h"

void OrbitCamera::Apply()
{
    CameraMatrices m = Prepare();
    glMatrixMode(GL_PROJECTION);
    if (m.replacesProjection)
        glLoadMatrixd(m.projection.data());
    else
        glMultMatrixd(m.projection.data());
    glMatrixMode(GL_MODELVIEW);
    glLoadMatrixd(m.modelView.data());
}

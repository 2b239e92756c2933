/*
 * Gives a window its GL defaults, a draw-and-swap cycle, mouse and size state, bitmap text and BMP
 * textures. InitGL comes first: it reads the size limit that texture loading passes on and builds
 * the font that text drawing needs. Redraw runs the virtual DrawScene and then swaps; it does not
 * make the surface current beforehand, so its caller must. Mouse calls just store state for others
 * to read.
 */
#include <GL/glew.h>

#include "render/GLWindow.h"

#include "platform/GLSurface.h"
#include "render/BmpTexture.h"
#include "render/FontFace.h"
#include "render/GlyphLists.h"

#include <iostream>

namespace {

void printMessage(const std::string& text)
{
    std::cerr << text << '\n';
}

}  // namespace

GLWindow::GLWindow(GLSurface& target) : showMessage(printMessage), surface(target) {}

GLWindow::~GLWindow()
{
    if (fontLists_ && !surface.makeCurrent())
        fontLists_.release();
}

bool GLWindow::InitGL()
{
    if (!surface.makeCurrent()) {
        showMessage("Error acquiring device context.");
        return false;
    }
    capabilities_ = GLCapabilities::query();
    glClearColor(0, 0, 0, 0);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0, 1, 0, 1, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_BLEND);
    glEnable(GL_LINE_SMOOTH);
    glEnable(GL_POINT_SMOOTH);
    // Additive blending: overlapping shapes brighten each other, whatever order they are drawn in.
    glBlendFunc(GL_SRC_ALPHA, GL_ONE);
    // The result is not checked: without a font, set-up still succeeds and DrawText2D draws
    // nothing.
    BuildBitmapFont(20);
    return true;
}

void GLWindow::DrawScene()
{
    ++testFrames_;
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(-1, 1, -1, 1, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    // One degree per picture; picture 360 is back at 0.
    glRotated(testFrames_ % 360, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glDisable(GL_DEPTH_TEST);
    glColor3f(1, 1, 1);
    glBegin(GL_LINES);
    glVertex3f(-1, -1, 0);
    glVertex3f(1, 1, 0);
    glVertex3f(-1, 1, 0);
    glVertex3f(1, -1, 0);
    glEnd();
}

bool GLWindow::Redraw()
{
    drawing = true;
    DrawScene();
    return surface.swapBuffers();
}

void GLWindow::Resize(int cx, int cy)
{
    // Returning here keeps the last real size, so code that divides by the client size gets no
    // zero from a minimised window.
    if (cx <= 0 || cy <= 0)
        return;
    surface.makeCurrent();
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glViewport(0, 0, cx, cy);
    clientWidth = cx;
    clientHeight = cy;
}

void GLWindow::MouseMoved(int x, int y)
{
    lastMouseX = x;
    lastMouseY = y;
}

// Returns a reference so that press and release share one mapping from button to flag.
bool& GLWindow::buttonFlag(MouseButton button)
{
    switch (button) {
    case MouseButton::Left: return leftDown;
    case MouseButton::Middle: return middleDown;
    case MouseButton::Right: break;
    }
    return rightDown;
}

void GLWindow::ButtonPressed(MouseButton button)
{
    buttonFlag(button) = true;
}

void GLWindow::ButtonReleased(MouseButton button)
{
    buttonFlag(button) = false;
}

bool GLWindow::BuildBitmapFont(int height)
{
    surface.makeCurrent();
    std::string error;
    std::unique_ptr<FontFace> font = FontFace::open("Verdana", height, error);
    ListRange lists = font ? ListRange::make(kListedChars) : ListRange();
    if (!lists) {
        showMessage(font ? "No display lists for the font" : error);
        return false;
    }
    compileBitmapGlyphs(*font, lists.first(), kFirstListedChar, kListedChars);
    // Replaced only after the new glyphs are compiled, so a failed build leaves an earlier font in
    // place.
    fontLists_ = std::move(lists);
    return true;
}

void GLWindow::DrawText2D(const std::string& text, double x, double y, double z)
{
    if (!fontLists_)
        return;
    std::string shown = listedCharacters(text);
    glDisable(GL_DEPTH_TEST);
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    glOrtho(0, 1, 0, 1, 0, 1);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    // The position goes through the matrices set above, whose depth range shows z from -1 to 0. A
    // point outside the view makes the raster position invalid, and the whole string is then not
    // drawn.
    glRasterPos3d(x, y, z);
    glPushAttrib(GL_LIST_BIT);
    // Makes each byte select its own list: if the first list is 100, the base is 68 and 'A' (65)
    // calls list 133, the 34th.
    glListBase(fontLists_.first() - kFirstListedChar);
    glCallLists(GLsizei(shown.size()), GL_UNSIGNED_BYTE, shown.data());
    glPopAttrib();
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
    glEnable(GL_DEPTH_TEST);
}

bool GLWindow::LoadBitmapTexture(const std::string& path, unsigned textureName)
{
    surface.makeCurrent();
    std::string error;
    if (!loadBmpTexture(path, textureName, capabilities_.maxTextureSize, error)) {
        showMessage(error);
        return false;
    }
    return true;
}

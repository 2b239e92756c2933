#pragma once

#include "render/MouseButton.h"
#include "render/gl/GLCapabilities.h"
#include "render/gl/GLObjects.h"

#include <chrono>
#include <functional>
#include <string>

class GLSurface;

// Base of every window that shows a GL picture, on whatever surface the
// platform layer gives it: GL set-up, the draw-and-swap cycle, size and
// mouse state, a bitmap font and BMP textures. The surface outlives it.
class GLWindow {
public:
    explicit GLWindow(GLSurface& surface);
    // Makes the surface current so that the font goes with its context.
    virtual ~GLWindow();
    GLWindow(const GLWindow&) = delete;
    GLWindow& operator=(const GLWindow&) = delete;

    // One-time GL state set-up, which reads the context's capabilities; the
    // platform calls it once the surface's context exists and GLEW is
    // loaded. False when the context cannot be made current.
    virtual bool InitGL();
    // Draws one picture; the base draws a rotating white X.
    virtual void DrawScene();

    // Draws and shows a picture; false when the surface could not show it.
    [[nodiscard]] bool Redraw();
    // Ignored unless both are > 0 (a minimised window).
    void Resize(int cx, int cy);

    void MouseMoved(int x, int y);
    void ButtonPressed(MouseButton button);
    void ButtonReleased(MouseButton button);

    // 96 display lists for the characters 32..127 in "Verdana" with the
    // given cell height; false (and a message) when no font was built.
    bool BuildBitmapFont(int height);
    // Text at (x, y) in 0..1 window coordinates, origin bottom left; other
    // characters than 32..127 are left out. Nothing without a font.
    void DrawText2D(const std::string& text, double x, double y, double z);
    // A 24-bit BMP into the texture with its mipmaps; false (and a message)
    // when the file cannot be used, leaving the texture as it was.
    bool LoadBitmapTexture(const std::string& path, unsigned textureName);

    // The first of the font's lists; 0 without a font.
    unsigned fontListBase() const { return fontLists_.first(); }
    // Read by InitGL.
    const GLCapabilities& capabilities() const { return capabilities_; }

    // Where error messages go: the platform shows them in a message box.
    // Standard error until set.
    std::function<void(const std::string&)> showMessage;

    int clientWidth = 0;
    int clientHeight = 0;
    int lastMouseX = 0;
    int lastMouseY = 0;
    bool leftDown = false;
    bool middleDown = false;
    bool rightDown = false;
    // Set by Redraw; the scene drawer clears it when a picture is finished.
    bool drawing = false;
    // The performance counter's reading at construction.
    std::chrono::steady_clock::time_point startTime = std::chrono::steady_clock::now();

protected:
    GLSurface& surface;

private:
    bool& buttonFlag(MouseButton button);

    int testFrames_ = 0;
    GLCapabilities capabilities_;
    ListRange fontLists_;
};

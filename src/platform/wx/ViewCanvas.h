#pragma once

#include <GL/glew.h>

#include "platform/GLSurface.h"
#include "platform/wx/CanvasFormat.h"

#include <wx/accel.h>
#include <wx/glcanvas.h>

#include <memory>
#include <vector>

class GLWindow;
class SceneView;

// The picture area: a GL canvas that is the view's surface, and hands the
// view its mouse and keys (as virtual-key codes) once attached.
class ViewCanvas : public wxGLCanvas, public GLSurface {
public:
    // With the best format the display supports of the wanted one; says
    // on standard error what it had to do without.
    static ViewCanvas* create(wxWindow* parent, CanvasFormat wanted);

    // Makes the GL context and makes it current; false when either failed.
    bool createContext();
    // From here on input and size changes go to the view.
    void attach(SceneView& view, GLWindow& window, const std::vector<wxAcceleratorEntry>& menuKeys);
    void detach();

    bool makeCurrent() override;
    bool swapBuffers() override;
    int width() const override;
    int height() const override;

    // Keys for the view, also from the control panel. Menu accelerators and
    // keys with Alt are skipped so that the menu gets them.
    void keyDown(wxKeyEvent& event);
    void keyUp(wxKeyEvent& event);

private:
    ViewCanvas(wxWindow* parent, const wxGLAttributes& attributes);
    bool goesToMenu(const wxKeyEvent& event) const;
    wxPoint pixels(wxPoint point) const;
    void onMouse(wxMouseEvent& event);
    void followDrag();
    void onSize(wxSizeEvent& event);
    void onPaint(wxPaintEvent& event);

    std::unique_ptr<wxGLContext> context_;
    SceneView* view_ = nullptr;
    GLWindow* window_ = nullptr;
    std::vector<wxAcceleratorEntry> menuKeys_;
};

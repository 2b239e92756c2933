#pragma once

#include <GL/glew.h>

#include "platform/GLSurface.h"

#include <wx/frame.h>
#include <wx/glcanvas.h>

#include <memory>

class Graph;
class GraphWindow;
class PlatformServices;

// A "Graph Window": a small tool window over the main one whose GL canvas,
// with a context of its own, shows a GraphWindow. Closing it only hides it
// and marks the graph closed; the idle loop deletes the graph, which then
// destroys this window. Ctrl+E saves the curve as CSV, Ctrl+S the picture
// as PNG.
class GraphFrame : public wxFrame, public GLSurface {
public:
    // The graph's window, shown with a canvas of width x height pixels;
    // null when it has no GL context.
    static std::unique_ptr<GraphWindow> open(wxWindow* owner, PlatformServices& platform, const Graph& graph, int width,
                                             int height, double textHeight);

    bool makeCurrent() override;
    bool swapBuffers() override;
    int width() const override;
    int height() const override;

private:
    GraphFrame(wxWindow* owner, PlatformServices& platform, wxSize size);
    void bindEvents();
    void onMouse(wxMouseEvent& event);
    void onKey(wxKeyEvent& event);
    void saveCurve();
    void savePicture();

    PlatformServices& platform_;
    wxGLCanvas* canvas_;
    std::unique_ptr<wxGLContext> context_;
    // The graph this window shows; null once it is gone.
    GraphWindow* window_ = nullptr;
};

/*
 * Hosts a graph in a floating tool window and serves as the GL surface it draws on. The caller of
 * open owns the graph, while the frame keeps a plain pointer to it that its event handlers test
 * before use. Size and paint events only request a redraw, and mouse events are passed on in
 * pixels. Ending runs the other way round: closing marks the graph, and the graph's destroyWindow
 * callback then takes the frame down.
 */
#include "platform/wx/GraphFrame.h"

#include "analysis/Graph.h"
#include "data/SafeFile.h"
#include "output/FrameCapture.h"
#include "output/PngFile.h"
#include "platform/PlatformServices.h"
#include "render/GraphWindow.h"

#include <wx/dcclient.h>
#include <wx/sizer.h>

#include <filesystem>
#include <fstream>

namespace {

wxGLAttributes canvasAttributes()
{
    wxGLAttributes attributes;
    attributes.PlatformDefaults().RGBA().DoubleBuffer().Depth(24).EndList();
    return attributes;
}

// The name as given, with the extension when it has none.
std::string withExtension(const std::string& path, const char* extension)
{
    // "run" becomes "run.csv", but "run.1" stays as it is, because ".1" already counts as an
    // extension.
    return std::filesystem::path(path).has_extension() ? path : path + extension;
}

}  // namespace

GraphFrame::GraphFrame(wxWindow* owner, PlatformServices& platform, wxSize size)
    : wxFrame(owner, wxID_ANY, "Graph Window", wxPoint(100, 100), wxDefaultSize,
              wxDEFAULT_FRAME_STYLE | wxFRAME_TOOL_WINDOW | wxFRAME_FLOAT_ON_PARENT),
      platform_(platform), canvas_(new wxGLCanvas(this, canvasAttributes(), wxID_ANY, wxDefaultPosition, size))
{
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(canvas_, 1, wxEXPAND);
    SetSizerAndFit(sizer);
    bindEvents();
}

std::unique_ptr<GraphWindow> GraphFrame::open(wxWindow* owner, PlatformServices& platform, const Graph& graph,
                                              int width, int height, double textHeight)
{
    auto* frame = new GraphFrame(owner, platform, wxSize(width, height));
    // Shown before any GL call, since a canvas can be made current only once its window is on
    // screen.
    frame->Show();
    frame->context_ = std::make_unique<wxGLContext>(frame->canvas_);
    auto window = std::make_unique<GraphWindow>(*frame, graph, textHeight);
    if (!frame->context_->IsOK() || !window->InitGL()) {
        // The callback is not set yet, so the frame has to be destroyed here; the graph goes with
        // its unique_ptr on return.
        frame->Destroy();
        return nullptr;
    }
    window->Resize(frame->width(), frame->height());
    frame->window_ = window.get();
    window->destroyWindow = [frame] {
        // Cleared first because Destroy may delete the frame later, and events that arrive until
        // then must find no graph.
        frame->window_ = nullptr;
        frame->Destroy();
    };
    return window;
}

void GraphFrame::bindEvents()
{
    for (auto type : {wxEVT_LEFT_DOWN, wxEVT_LEFT_UP, wxEVT_RIGHT_DOWN, wxEVT_RIGHT_UP, wxEVT_MOTION})
        canvas_->Bind(type, &GraphFrame::onMouse, this);
    // wx requires a window that captures the mouse to handle losing it; here the loss ends the
    // drag like a button release.
    canvas_->Bind(wxEVT_MOUSE_CAPTURE_LOST, [this](wxMouseCaptureLostEvent&) {
        if (window_)
            window_->MouseUp();
    });
    canvas_->Bind(wxEVT_SIZE, [this](wxSizeEvent& event) {
        event.Skip();
        if (window_) {
            window_->Resize(width(), height());
            window_->redrawRequested = true;
        }
    });
    canvas_->Bind(wxEVT_PAINT, [this](wxPaintEvent&) {
        // A paint handler must create a paint DC even if it draws nothing with it, or the area
        // stays invalid and paint events may keep coming.
        wxPaintDC dc(canvas_);
        if (window_)
            window_->redrawRequested = true;
    });
    // Leaving the background alone avoids flicker, as the GL picture covers the whole canvas.
    canvas_->Bind(wxEVT_ERASE_BACKGROUND, [](wxEraseEvent&) {});
    Bind(wxEVT_CHAR_HOOK, &GraphFrame::onKey, this);
    // Hidden and marked: the idle loop deletes the graph and with it this window.
    Bind(wxEVT_CLOSE_WINDOW, [this](wxCloseEvent& event) {
        // A close that cannot be refused, or one without a graph, is left to the default handler,
        // which destroys the frame.
        if (!event.CanVeto() || !window_)
            return event.Skip();
        event.Veto();
        Hide();
        window_->closed = true;
    });
}

bool GraphFrame::makeCurrent()
{
    return context_ && canvas_->SetCurrent(*context_);
}

bool GraphFrame::swapBuffers()
{
    return canvas_->SwapBuffers();
}

int GraphFrame::width() const
{
    // Converts the logical size to pixels: 400 units at a scale of 2 give 800.
    return static_cast<int>(canvas_->GetClientSize().x * canvas_->GetContentScaleFactor());
}

int GraphFrame::height() const
{
    return static_cast<int>(canvas_->GetClientSize().y * canvas_->GetContentScaleFactor());
}

void GraphFrame::onMouse(wxMouseEvent& event)
{
    if (!window_)
        return;
    double scale = canvas_->GetContentScaleFactor();
    // Scaled like width and height, so that the position and the viewport use the same pixels.
    int x = static_cast<int>(event.GetX() * scale);
    int y = static_cast<int>(event.GetY() * scale);
    if (event.ButtonDown()) {
        window_->MouseDown(event.RightDown() ? MouseButton::Right : MouseButton::Left, x, y);
        // Capturing keeps the moves and the release coming when the pointer leaves the canvas; the
        // test avoids a second capture when another button goes down during a drag.
        if (!canvas_->HasCapture())
            canvas_->CaptureMouse();
    } else if (event.ButtonUp()) {
        window_->MouseUp();
        if (canvas_->HasCapture())
            canvas_->ReleaseMouse();
    } else {
        window_->MouseMove(x, y);
    }
}

void GraphFrame::onKey(wxKeyEvent& event)
{
    // Equality means Ctrl alone, so Ctrl+Shift+S is passed on like other keys.
    const bool ctrl = event.GetModifiers() == wxMOD_CONTROL;
    if (ctrl && event.GetKeyCode() == 'E')
        saveCurve();
    else if (ctrl && event.GetKeyCode() == 'S')
        savePicture();
    else
        event.Skip();
}

void GraphFrame::saveCurve()
{
    std::string path;
    if (!window_ ||
        !platform_.askSaveFile("Save Curve as CSV", {{"CSV Files", "*.csv;*.CSV"}, {"All Files", "*"}}, "", path))
        return;
    path = withExtension(path, ".csv");
    std::string why;
    if (!writeWholeFile(path, curveCsv(window_->graph), why))
        platform_.messageBox("Graph Window", "The curve could not be saved to " + path + ".");
}

// The picture as the window shows it, drawn once more to be read back.
void GraphFrame::savePicture()
{
    std::string path;
    if (!window_ ||
        !platform_.askSaveFile("Save Graph as PNG", {{"PNG Images", "*.png;*.PNG"}, {"All Files", "*"}}, "", path))
        return;
    path = withExtension(path, ".png");
    std::string error;
    int w = 0, h = 0;
    std::vector<unsigned char> rgb;
    if (!makeCurrent())
        error = "no GL context";
    else {
        window_->DrawScene();
        // Reads the picture just drawn from the back buffer, with no swap made here in between.
        glReadBuffer(GL_BACK);
        if (!readViewport(w, h, rgb))
            error = "the picture could not be read";
    }
    if (error.empty() && !writePng(path, w, h, rgb.data(), error))
        error = error.empty() ? "cannot write" : error;
    window_->redrawRequested = true;
    if (!error.empty())
        platform_.messageBox("Graph Window", "The picture could not be saved to " + path + ": " + error + ".");
}

/*
 * Gives the view a GL surface and passes wx input on to it. The canvas is used in the order
 * create, createContext, attach. Before attach and after detach, view_ and window_ are null, so
 * the handlers skip input or do nothing. Positions and sizes are turned from wx units into device
 * pixels on the way. The size and paint handlers do not draw; they ask the view for a redraw.
 */
#include "platform/wx/ViewCanvas.h"

#include "platform/wx/KeyTable.h"
#include "render/GLWindow.h"
#include "render/RenderSettings.h"
#include "viewer/SceneView.h"

#include <wx/dcclient.h>

#include <iostream>

namespace {

wxGLAttributes attributesFor(CanvasFormat format)
{
    wxGLAttributes attributes;
    attributes.PlatformDefaults().RGBA().DoubleBuffer().Depth(24);
    // Zero samples leave multisampling out of the request altogether.
    if (format.samples > 0)
        attributes.SampleBuffers(1).Samplers(format.samples);
    if (format.stereo)
        attributes.Stereo();
    // The list must be ended before it is used, and nothing may be added after that.
    attributes.EndList();
    return attributes;
}

constexpr int kModifiers = wxMOD_ALT | wxMOD_CONTROL | wxMOD_SHIFT;

}  // namespace

// An unsupported format would give no context at all, so every choice is
// checked with the display first.
ViewCanvas* ViewCanvas::create(wxWindow* parent, CanvasFormat wanted)
{
    CanvasFormat format = chooseCanvasFormat(
        wanted, [](const CanvasFormat& f) { return wxGLCanvas::IsDisplaySupported(attributesFor(f)); }, std::cerr);
    // The sphere programs size their points by the samples the window got.
    renderSettings.multisampleSamples = format.samples;
    return new ViewCanvas(parent, attributesFor(format));
}

// wxWANTS_CHARS lets keys such as Tab and Enter reach keyDown, where wx might otherwise use them
// for moving between controls.
ViewCanvas::ViewCanvas(wxWindow* parent, const wxGLAttributes& attributes)
    : wxGLCanvas(parent, attributes, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxWANTS_CHARS)
{
    for (auto type :
         {wxEVT_LEFT_DOWN, wxEVT_LEFT_UP, wxEVT_LEFT_DCLICK, wxEVT_MIDDLE_DOWN, wxEVT_MIDDLE_UP, wxEVT_MIDDLE_DCLICK,
          wxEVT_RIGHT_DOWN, wxEVT_RIGHT_UP, wxEVT_RIGHT_DCLICK, wxEVT_MOTION, wxEVT_MOUSEWHEEL})
        Bind(type, &ViewCanvas::onMouse, this);
    // The system can take the capture away in the middle of a drag. If dragging stayed true,
    // followDrag would capture the mouse again at the next mouse event.
    Bind(wxEVT_MOUSE_CAPTURE_LOST, [this](wxMouseCaptureLostEvent&) {
        if (view_)
            view_->dragging = false;
    });
    Bind(wxEVT_KEY_DOWN, &ViewCanvas::keyDown, this);
    Bind(wxEVT_KEY_UP, &ViewCanvas::keyUp, this);
    Bind(wxEVT_SIZE, &ViewCanvas::onSize, this);
    Bind(wxEVT_PAINT, &ViewCanvas::onPaint, this);
    // The picture covers the whole area; erasing it first would flicker.
    Bind(wxEVT_ERASE_BACKGROUND, [](wxEraseEvent&) {});
}

bool ViewCanvas::createContext()
{
    context_ = std::make_unique<wxGLContext>(this);
    return context_->IsOK() && makeCurrent();
}

void ViewCanvas::attach(SceneView& view, GLWindow& window, const std::vector<wxAcceleratorEntry>& menuKeys)
{
    view_ = &view;
    window_ = &window;
    menuKeys_ = menuKeys;
    // Size events that came before attach found no window_, so the present size is passed on here.
    window.Resize(width(), height());
}

void ViewCanvas::detach()
{
    // Once view_ is null, onMouse returns before followDrag, so a capture still held would not be
    // released there.
    if (HasCapture())
        ReleaseMouse();
    view_ = nullptr;
    window_ = nullptr;
}

bool ViewCanvas::makeCurrent()
{
    // Also false before createContext, when there is no context to select.
    return context_ && SetCurrent(*context_);
}

bool ViewCanvas::swapBuffers()
{
    return SwapBuffers();
}

// The GL picture is in device pixels, window sizes are not on a scaled
// display.
int ViewCanvas::width() const
{
    return static_cast<int>(GetClientSize().x * GetContentScaleFactor());
}

int ViewCanvas::height() const
{
    return static_cast<int>(GetClientSize().y * GetContentScaleFactor());
}

wxPoint ViewCanvas::pixels(wxPoint point) const
{
    double scale = GetContentScaleFactor();
    // Fractions are cut off: at scale 1.5 the point (10, 7) becomes (15, 10).
    return {static_cast<int>(point.x * scale), static_cast<int>(point.y * scale)};
}

bool ViewCanvas::goesToMenu(const wxKeyEvent& event) const
{
    int modifiers = event.GetModifiers() & kModifiers;
    if (modifiers & wxMOD_ALT)
        return true;
    // The accelerator flags and the wxMOD_ values agree for Alt, Ctrl and Shift, so they can be
    // compared directly. The match is exact: Ctrl+Shift+S does not match an entry for Ctrl+S.
    for (const wxAcceleratorEntry& key : menuKeys_)
        if (key.GetKeyCode() == event.GetKeyCode() && (key.GetFlags() & kModifiers) == modifiers)
            return true;
    return false;
}

// Every other key belongs to the view, whether it knows the key or not.
void ViewCanvas::keyDown(wxKeyEvent& event)
{
    if (!view_ || goesToMenu(event)) {
        event.Skip();
        return;
    }
    // A key without a virtual-key code is dropped here, as the event is not skipped.
    if (int code = virtualKeyCode(event.GetKeyCode()))
        view_->KeyDown(code);
}

void ViewCanvas::keyUp(wxKeyEvent& event)
{
    // Releases are not checked against the menu, so the view can get the release of a key whose
    // press went to the menu.
    if (!view_) {
        event.Skip();
        return;
    }
    if (int code = virtualKeyCode(event.GetKeyCode()))
        view_->KeyUp(code);
}

void ViewCanvas::onMouse(wxMouseEvent& event)
{
    if (!view_) {
        event.Skip();
        return;
    }
    wxPoint p = pixels(event.GetPosition());
    // Motion and wheel events carry no button and come out as Left, but their branches do not use
    // it.
    MouseButton button = event.GetButton() == wxMOUSE_BTN_MIDDLE ? MouseButton::Middle
        : event.GetButton() == wxMOUSE_BTN_RIGHT                 ? MouseButton::Right
                                                                 : MouseButton::Left;
    if (event.ButtonDClick()) {
        // The event is not skipped, so the focus is taken here for the keys that follow a click.
        SetFocus();
        view_->MouseDoubleClick(button, p.x, p.y);
    } else if (event.ButtonDown()) {
        SetFocus();
        view_->MouseDown(button, p.x, p.y);
    } else if (event.ButtonUp()) {
        view_->MouseUp(button, p.x, p.y);
    } else if (event.GetEventType() == wxEVT_MOUSEWHEEL) {
        if (event.GetWheelAxis() == wxMOUSE_WHEEL_VERTICAL && event.GetWheelRotation() != 0)
            view_->MouseWheel(event.GetWheelRotation());
    } else {
        view_->MouseMove(p.x, p.y);
    }
    // Runs after the view has handled the event, so that a drag begun or ended by it changes the
    // capture at once.
    followDrag();
}

// A drag goes on outside the window until its button is released.
void ViewCanvas::followDrag()
{
    if (view_->dragging && !HasCapture())
        CaptureMouse();
    else if (!view_->dragging && HasCapture())
        ReleaseMouse();
}

void ViewCanvas::onSize(wxSizeEvent& event)
{
    event.Skip();
    if (window_)
        window_->Resize(width(), height());
    if (view_)
        view_->RequestRedraw();
}

// Pictures come from the idle loop; a paint only asks for the next one.
void ViewCanvas::onPaint(wxPaintEvent&)
{
    // wx wants a wxPaintDC made in every paint handler, even one that draws nothing; without it
    // the area can stay invalid and be painted again and again.
    wxPaintDC dc(this);
    if (view_)
        view_->RequestRedraw();
}

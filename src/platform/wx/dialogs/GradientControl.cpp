/*
 * Draws a gradient as an editable strip, and a box filled with the editor's current colour. The
 * strip passes its mouse events to a DialogGradient, then has the enclosing dialog show its values
 * again and repaints itself. Painting reads the gradient and the editor afresh each time, so a
 * change needs only a repaint.
 */
#include "platform/wx/dialogs/GradientControl.h"

#include "analysis/Gradient.h"
#include "dialogs/DialogGradient.h"

#include <wx/dcbuffer.h>
#include <wx/toplevel.h>

#include <cmath>

namespace {

unsigned char byte(float component)
{
    // Truncates, so 0.5 becomes 127; components are expected in 0 to 1.
    return static_cast<unsigned char>(component * 255);
}

// The marker of a stop at column c of a strip w wide: narrower at the ends
// so that it stays inside.
void drawMarker(wxDC& dc, int c, int width, int height)
{
    // In a strip 100 wide, column 97 gets left = 4 and right = 2, so the marker ends at column 99.
    const int last = width - 1;
    const int left = c < 4 ? c : 4;
    const int right = c > last - 4 ? last - c : 4;
    const wxPoint top[3] = {{c - left, 0}, {c, 8}, {c + right, 0}};
    const wxPoint bottom[3] = {{c - left, height - 1}, {c, height - 9}, {c + right, height - 1}};
    dc.DrawPolygon(3, top);
    dc.DrawPolygon(3, bottom);
}

}  // namespace

GradientControl::GradientControl(wxWindow* parent, wxWindowID id, wxSize size, DialogGradient& editor,
                                 const Gradient& gradient)
    : wxWindow(parent, id, wxDefaultPosition, size, wxCLIP_SIBLINGS), editor_(editor), gradient_(gradient)
{
    SetMinSize(size);
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    Bind(wxEVT_PAINT, &GradientControl::onPaint, this);
    for (auto type : {wxEVT_LEFT_DOWN, wxEVT_LEFT_UP, wxEVT_MOTION})
        Bind(type, &GradientControl::onMouse, this);
    // wxWidgets requires this handler of a window that captures the mouse. The capture is already
    // gone, so the drag is ended without ReleaseMouse.
    Bind(wxEVT_MOUSE_CAPTURE_LOST, [this](wxMouseCaptureLostEvent&) {
        editor_.mouseUp();
        showChanges();
    });
}

void GradientControl::onPaint(wxPaintEvent&)
{
    wxAutoBufferedPaintDC dc(this);
    const wxSize size = GetClientSize();
    // At least 1, so that width - 1 below does not go negative in an empty window.
    const int width = std::max(size.x, 1);
    for (int x = 0; x < size.x; ++x) {
        Vec3 c = gradient_.lookup(x / double(width));
        dc.SetPen(wxPen(wxColour(byte(c.x), byte(c.y), byte(c.z))));
        dc.DrawLine(x, 0, x, size.y);
    }
    dc.SetPen(wxPen(wxColour(0x20, 0x20, 0x20)));
    dc.SetBrush(wxBrush(wxColour(0xE0, 0xE0, 0xE0)));
    // Scaled by width - 1 so that position 1 falls on the last column, not past it.
    for (const GradientStop& s : gradient_.stops())
        drawMarker(dc, static_cast<int>(std::trunc((width - 1) * s.position)), width, size.y);
}

void GradientControl::onMouse(wxMouseEvent& event)
{
    const wxSize size = GetClientSize();
    // Set before each event is passed on, as the window's size may have changed since the last
    // one.
    editor_.setStripSize(size.x, size.y);
    const wxPoint p = event.GetPosition();
    if (event.LeftDown()) {
        if (editor_.mouseDown(p.x, p.y) && !HasCapture())
            CaptureMouse();
    } else if (event.LeftUp()) {
        if (HasCapture())
            ReleaseMouse();
        editor_.mouseUp();
    } else {
        editor_.mouseMove(p.x, p.y);
    }
    showChanges();
}

void GradientControl::showChanges()
{
    if (wxWindow* dialog = wxGetTopLevelParent(this))
        dialog->TransferDataToWindow();
    Refresh();
}

ColourSwatch::ColourSwatch(wxWindow* parent, wxWindowID id, wxSize size, const DialogGradient& editor)
    : wxWindow(parent, id, wxDefaultPosition, size), editor_(editor)
{
    SetMinSize(size);
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    Bind(wxEVT_PAINT, &ColourSwatch::onPaint, this);
}

void ColourSwatch::onPaint(wxPaintEvent&)
{
    wxAutoBufferedPaintDC dc(this);
    const Vec3& c = editor_.currentColour();
    dc.SetPen(*wxBLACK_PEN);
    dc.SetBrush(wxBrush(wxColour(byte(c.x), byte(c.y), byte(c.z))));
    dc.DrawRectangle(GetClientRect());
}

#pragma once

#include <wx/window.h>

class DialogGradient;
class Gradient;

// The Gradient Creator's strip: the gradient as a column of colour per
// pixel, with a pair of triangles marking each stop at the top and bottom
// edge. Its mouse goes to the editor's model in the strip's own pixels.
class GradientControl : public wxWindow {
public:
    GradientControl(wxWindow* parent, wxWindowID id, wxSize size, DialogGradient& editor, const Gradient& gradient);

private:
    void onPaint(wxPaintEvent& event);
    void onMouse(wxMouseEvent& event);
    // The rule ran: the dialog shows the model's values, the strip itself.
    void showChanges();

    DialogGradient& editor_;
    const Gradient& gradient_;
};

// The current colour of the editor: a filled box outlined in black.
class ColourSwatch : public wxWindow {
public:
    ColourSwatch(wxWindow* parent, wxWindowID id, wxSize size, const DialogGradient& editor);

private:
    void onPaint(wxPaintEvent& event);

    const DialogGradient& editor_;
};

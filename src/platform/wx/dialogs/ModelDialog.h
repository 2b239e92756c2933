#pragma once

#include <wx/dialog.h>

#include <functional>
#include <map>

class DialogModel;
struct DialogControl;
class wxIdleEvent;
class wxSizer;

// Any dialog model as a dialog of the desktop: its controls line by line in
// the table's order, groups in group boxes, and OK and Cancel (and Apply)
// at the bottom. Enter is OK, Escape is Cancel, and Tab follows the lines.
// Before each of the model's rules runs, what the user changed is written
// into the model; afterwards the model's values are shown again.
class ModelDialog : public wxDialog {
public:
    // Makes the widget of a custom control at its size in pixels.
    using CustomWidgets = std::function<wxWindow*(wxWindow* parent, const DialogControl& control, wxSize size)>;

    ModelDialog(wxWindow* parent, DialogModel& model, CustomWidgets custom = {});

    // The model's values into the widgets; the dialog calls this as it opens.
    bool TransferDataToWindow() override;

private:
    void readValues();
    void layOut();
    void addControl(wxWindow* parent, wxSizer* row, const DialogControl& control, bool startsRadioSet);
    void bindControl(const DialogControl& control);
    void bindSlider(int id);
    void focusFirstEdit();
    void onAtOnce(wxCommandEvent& event);
    // A tool window follows what the program changes while it is open.
    void onIdle(wxIdleEvent& event);
    void onOk(wxCommandEvent& event);
    void onApply(wxCommandEvent& event);

    DialogModel& model_;
    CustomWidgets custom_;
    std::map<int, wxWindow*> widgets_;
};

// Opens the model's dialog modally, filled by the model's init; true when
// it was closed with OK.
bool runModelDialog(wxWindow* parent, DialogModel& model);

/*
 * Shows the ControlPanel model as a modeless window and passes the user's actions back to it. The
 * widgets carry the model's own ids, so one handler for each kind of event is enough: it hands id
 * and value to the model, and a true result makes showValues copy the model into the widgets
 * again. Keys do not go to the model but to the two handlers given by the owner.
 */
#include "platform/wx/dialogs/ControlDialog.h"

#include "dialogs/ControlPanel.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/sizer.h>
#include <wx/slider.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <algorithm>

namespace {

// The text is set only when it differs, which spares a needless repaint, and ChangeValue sends no
// text event.
void showText(wxTextCtrl* control, const std::string& text)
{
    wxString value = wxString::FromUTF8(text);
    if (control->GetValue() != value)
        control->ChangeValue(value);
}

void showCheck(wxCheckBox* control, bool checked)
{
    if (control->GetValue() != checked)
        control->SetValue(checked);
}

}  // namespace

ControlDialog::ControlDialog(wxWindow* parent, ControlPanel& model, KeyHandler keyDown, KeyHandler keyUp)
    : wxDialog(parent, wxID_ANY, "Control"), model_(model), keyDown_(std::move(keyDown)), keyUp_(std::move(keyUp))
{
    // The layout has to come first: forwardKeys walks the children it makes, and showValues uses
    // the widget pointers it sets.
    layOut();
    forwardKeys();
    Bind(wxEVT_BUTTON, &ControlDialog::onButton, this);
    Bind(wxEVT_CHECKBOX, &ControlDialog::onCheck, this);
    Bind(wxEVT_SLIDER, &ControlDialog::onSlider, this);
    Bind(wxEVT_CLOSE_WINDOW, &ControlDialog::onClose, this);
    showValues();
}

void ControlDialog::layOut()
{
    // The dialog is the parent of the widgets and deletes them, so the raw pointers kept here own
    // nothing.
    auto button = [this](int id, const char* label) { return new wxButton(this, id, label); };
    auto* top = new wxBoxSizer(wxHORIZONTAL);
    top->Add(button(ControlPanel::kMarkParticle, "Mark Particle"), 1, wxRIGHT, 4);
    top->Add(button(ControlPanel::kSaveFrame, "Save Frame"), 1);
    auto* checks = new wxBoxSizer(wxHORIZONTAL);
    checks->Add(reverse_ = new wxCheckBox(this, ControlPanel::kReverse, "Reverse Play"), 1);
    checks->Add(repeat_ = new wxCheckBox(this, ControlPanel::kRepeat, "Repeat Play"), 1);
    speedText_ = new wxTextCtrl(this, ControlPanel::kSpeedText, "", wxDefaultPosition, wxDefaultSize, wxTE_READONLY);
    positionText_ =
        new wxTextCtrl(this, ControlPanel::kPositionText, "", wxDefaultPosition, wxDefaultSize, wxTE_READONLY);
    speed_ = new wxSlider(this, ControlPanel::kSpeedSlider, 0, 0, 99);
    position_ = new wxSlider(this, ControlPanel::kPositionSlider, 100, 0, 100);
    auto* grid = new wxFlexGridSizer(2, wxSize(8, 4));
    grid->AddGrowableCol(1);
    grid->Add(new wxStaticText(this, wxID_ANY, "Maximum Speed:"), 0, wxALIGN_CENTER_VERTICAL);
    grid->Add(speedText_, 1, wxEXPAND);
    // Fills the label column, so that the slider lands in the second column under its text field.
    grid->AddSpacer(0);
    grid->Add(speed_, 1, wxEXPAND);
    grid->Add(new wxStaticText(this, wxID_ANY, "Position:"), 0, wxALIGN_CENTER_VERTICAL);
    grid->Add(positionText_, 1, wxEXPAND);
    grid->AddSpacer(0);
    grid->Add(position_, 1, wxEXPAND);
    auto* playback = new wxBoxSizer(wxHORIZONTAL);
    const wxSize narrow = wxDLG_UNIT(this, wxSize(24, -1));
    playback->Add(new wxButton(this, ControlPanel::kFirst, "|<", wxDefaultPosition, narrow), 0, wxRIGHT, 2);
    playback->Add(new wxButton(this, ControlPanel::kBack, "<<", wxDefaultPosition, narrow), 0, wxRIGHT, 2);
    playback->Add(start_ = button(ControlPanel::kStart, "Start"), 1, wxRIGHT, 2);
    playback->Add(new wxButton(this, ControlPanel::kForward, ">>", wxDefaultPosition, narrow), 0, wxRIGHT, 2);
    playback->Add(new wxButton(this, ControlPanel::kLast, ">|", wxDefaultPosition, narrow));
    auto* column = new wxBoxSizer(wxVERTICAL);
    for (wxSizer* part : {static_cast<wxSizer*>(top), static_cast<wxSizer*>(checks), static_cast<wxSizer*>(grid)})
        column->Add(part, 0, wxEXPAND | wxLEFT | wxRIGHT | wxTOP, 8);
    column->Add(playback, 0, wxEXPAND | wxALL, 8);
    // Fits the window to the finished layout, so it comes after everything has been added.
    SetSizerAndFit(column);
}

// Keys act on the view whichever control has the focus, so the panel
// itself never moves the focus or presses a button by key.
void ControlDialog::forwardKeys()
{
    // The hook sees a key before the focused control does. The control gets it only if the handler
    // skips the event.
    Bind(wxEVT_CHAR_HOOK, [this](wxKeyEvent& event) { keyDown_(event); });
    // Key releases have no such hook and do not travel up to the parent, so each child is bound by
    // itself. A control added after this call would not forward its releases.
    for (wxWindow* child : GetChildren())
        child->Bind(wxEVT_KEY_UP, [this](wxKeyEvent& event) { keyUp_(event); });
    Bind(wxEVT_KEY_UP, [this](wxKeyEvent& event) { keyUp_(event); });
}

void ControlDialog::showValues()
{
    showText(speedText_, model_.speedText);
    showText(positionText_, model_.positionText);
    wxString start = wxString::FromUTF8(model_.startText);
    // Setting an unchanged label would only cause a repaint.
    if (start_->GetLabel() != start)
        start_->SetLabel(start);
    if (speed_->GetValue() != model_.speedPosition)
        speed_->SetValue(model_.speedPosition);
    // A slider needs a range of at least one step; with fewer than two
    // frames there is nothing to choose.
    int last = std::max(model_.positionMax, 1);
    // The range is set before the value, since a slider cannot take a value beyond its present
    // maximum.
    if (position_->GetMax() != last)
        position_->SetRange(0, last);
    position_->Enable(model_.positionMax > 0);
    // Keeps the value inside the range: with positionMax 9 a position of 12 shows as 9. With
    // positionMax 0 the range is 0 to 1 and the slider is disabled.
    int position = std::clamp(model_.position, 0, last);
    if (position_->GetValue() != position)
        position_->SetValue(position);
    showCheck(reverse_, model_.reverseChecked);
    showCheck(repeat_, model_.repeatChecked);
}

void ControlDialog::onButton(wxCommandEvent& event)
{
    if (model_.onButton(event.GetId()))
        showValues();
}

void ControlDialog::onCheck(wxCommandEvent& event)
{
    if (model_.onCheck(event.GetId(), event.IsChecked()))
        showValues();
}

void ControlDialog::onSlider(wxCommandEvent& event)
{
    if (model_.onSlider(event.GetId(), event.GetInt()))
        showValues();
}

void ControlDialog::onClose(wxCloseEvent& event)
{
    // A close that cannot be vetoed, such as a forced one, has to destroy the window.
    if (!event.CanVeto()) {
        Destroy();
        return;
    }
    // An ordinary close only hides the panel. MainFrame keeps its pointer to it and shows the same
    // window again later.
    event.Veto();
    Hide();
}

/*
 * Builds a wxDialog from a DialogModel's table of controls and keeps the two in step. The
 * constructor lays out the widgets, files them by id in widgets_, and only then binds events,
 * since the slider bindings look their widget up there. From then on an event handler copies the
 * widgets into the model with readValues, calls the model's rule, and in most cases copies the
 * model back with TransferDataToWindow. A modal dialog ends through onOk or Cancel; a modeless one
 * is hidden on closing and polls its model in idle time.
 */
#include "platform/wx/dialogs/ModelDialog.h"

#include "dialogs/DialogModel.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/slider.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <string>
#include <utility>

namespace {

// Around the dialog's lines and groups, and inside groups and lines.
constexpr int kMargin = 8;
constexpr int kGap = 4;

// Where the next control goes: the dialog or a group box, and its lines.
struct Cursor {
    // Parent of new widgets: the dialog itself, or the static box when the group has one.
    wxWindow* parent;
    wxSizer* lines;
    int lineBorders;
    int border;
    std::string group;
    // The line being filled; null in a fresh group, so its first control starts a line even when
    // it is marked sameRow.
    wxBoxSizer* row = nullptr;
};

// Starts a run of lines in the column. An empty name adds no box: the lines go straight into the
// column with the dialog's wider margin.
Cursor openGroup(wxWindow* dialog, wxSizer* column, const std::string& group)
{
    if (group.empty())
        return {dialog, column, wxLEFT | wxRIGHT | wxTOP, kMargin, group};
    auto* box = new wxStaticBoxSizer(wxVERTICAL, dialog, wxString::FromUTF8(group));
    column->Add(box, 0, wxEXPAND | wxLEFT | wxRIGHT | wxTOP, kMargin);
    return {box->GetStaticBox(), box, wxALL, kGap, group};
}

// Kinds whose label is a separate text before the widget; addControl also lets these widgets
// stretch over the rest of the line.
bool labelLeft(ControlKind kind)
{
    return kind == ControlKind::Edit || kind == ControlKind::ReadOnly || kind == ControlKind::Slider ||
        kind == ControlKind::Choice;
}

// Creates the widget that matches the control's kind. showValue and readValue cast by the same
// kind without checking, so a type changed here must be changed there too.
wxWindow* makeWidget(wxWindow* parent, const DialogControl& control, wxSize size, bool startsRadioSet,
                     const ModelDialog::CustomWidgets& custom)
{
    // Id 0 marks a control that the model never addresses; wxWidgets then picks an id itself.
    int id = control.id == 0 ? wxID_ANY : control.id;
    wxString label = wxString::FromUTF8(control.label);
    const wxPoint at = wxDefaultPosition;
    switch (control.kind) {
    case ControlKind::Label: return new wxStaticText(parent, id, label, at, size);
    case ControlKind::Edit: {
        auto* edit = new wxTextCtrl(parent, id, "", at, size);
        // A maxLength of 0 leaves the length of the text unrestricted.
        if (control.maxLength > 0)
            edit->SetMaxLength(control.maxLength);
        return edit;
    }
    case ControlKind::ReadOnly: return new wxTextCtrl(parent, id, "", at, size, wxTE_READONLY | wxBORDER_NONE);
    case ControlKind::Check: return new wxCheckBox(parent, id, label, at, size);
    // wxRB_GROUP opens a new set; the radios that follow without the flag join it and exclude one
    // another.
    case ControlKind::Radio: return new wxRadioButton(parent, id, label, at, size, startsRadioSet ? wxRB_GROUP : 0);
    case ControlKind::Slider:
        // Starts at the minimum; the model's position arrives with the first TransferDataToWindow.
        return new wxSlider(parent, id, control.minimum, control.minimum, control.maximum, at, size);
    case ControlKind::Button: return new wxButton(parent, id, label, at, size);
    case ControlKind::Choice: {
        wxArrayString entries;
        for (const std::string& entry : control.entries)
            entries.Add(wxString::FromUTF8(entry));
        return new wxChoice(parent, id, at, size, entries);
    }
    // Without a factory a custom control is an empty window that only keeps its place.
    case ControlKind::Custom: return custom ? custom(parent, control, size) : new wxWindow(parent, id, at, size);
    }
    return nullptr;
}

void showValue(const DialogModel& model, const DialogControl& control, wxWindow* widget)
{
    switch (control.kind) {
    case ControlKind::Edit:
    case ControlKind::ReadOnly: {
        // Only a change: setting the text moves the caret of a field being typed in.
        auto* edit = static_cast<wxTextCtrl*>(widget);
        wxString text = wxString::FromUTF8(model.text(control.id));
        // ChangeValue sends no text event, whereas SetValue would, and an at-once field would then
        // land in onAtOnce again from within its own update.
        if (edit->GetValue() != text)
            edit->ChangeValue(text);
        break;
    }
    // It draws what the model holds now.
    case ControlKind::Custom: widget->Refresh(); break;
    case ControlKind::Check: static_cast<wxCheckBox*>(widget)->SetValue(model.checked(control.id)); break;
    case ControlKind::Radio:
        // A radio is cleared by checking another of its set.
        if (model.checked(control.id))
            static_cast<wxRadioButton*>(widget)->SetValue(true);
        break;
    case ControlKind::Slider: static_cast<wxSlider*>(widget)->SetValue(model.position(control.id)); break;
    case ControlKind::Choice: {
        int selection = model.selection(control.id);
        // A negative selection in the model means that no entry is chosen.
        static_cast<wxChoice*>(widget)->SetSelection(selection < 0 ? wxNOT_FOUND : selection);
        break;
    }
    case ControlKind::Label:
    case ControlKind::Button: break;
    }
    // Reached for each kind, so labels and buttons, which have no value to show, are still enabled
    // and disabled by the model.
    widget->Enable(model.enabled(control.id));
}

// The reverse of showValue for the kinds a user can change. Each radio of a set reports its own
// state, so the model also hears which ones are off; a choice without a selection reports
// wxNOT_FOUND, which is -1.
void readValue(DialogModel& model, const DialogControl& control, wxWindow* widget)
{
    switch (control.kind) {
    case ControlKind::Edit:
        model.setText(control.id, static_cast<wxTextCtrl*>(widget)->GetValue().utf8_string());
        break;
    case ControlKind::Check: model.setChecked(control.id, static_cast<wxCheckBox*>(widget)->GetValue()); break;
    case ControlKind::Radio: model.setChecked(control.id, static_cast<wxRadioButton*>(widget)->GetValue()); break;
    case ControlKind::Slider: model.setPosition(control.id, static_cast<wxSlider*>(widget)->GetValue()); break;
    case ControlKind::Choice: model.setSelection(control.id, static_cast<wxChoice*>(widget)->GetSelection()); break;
    case ControlKind::ReadOnly:
    case ControlKind::Label:
    case ControlKind::Button:
    case ControlKind::Custom: break;
    }
}

}  // namespace

ModelDialog::ModelDialog(wxWindow* parent, DialogModel& model, CustomWidgets custom)
    : wxDialog(parent, wxID_ANY, wxString::FromUTF8(model.title())), model_(model), custom_(std::move(custom))
{
    layOut();
    for (const DialogControl& control : model.controls())
        bindControl(control);
    // These take the place of wxDialog's own handling of the two buttons, so OK closes the dialog
    // only when onOk decides so. Cancel keeps the default handling and writes nothing into the
    // model.
    Bind(wxEVT_BUTTON, &ModelDialog::onOk, this, wxID_OK);
    Bind(wxEVT_BUTTON, &ModelDialog::onApply, this, wxID_APPLY);
    if (model.modeless()) {
        // A tool window is hidden, not destroyed: it opens again as it was.
        // Escape closes it as its Close button does.
        SetEscapeId(wxID_CLOSE);
        Bind(
            wxEVT_BUTTON,
            [this](wxCommandEvent&) {
                Hide();
                model_.onClosed();
            },
            wxID_CLOSE);
        Bind(wxEVT_CLOSE_WINDOW, [this](wxCloseEvent& event) {
            // A close that cannot be vetoed means the window has to go, so the default handling is
            // left to destroy it.
            if (!event.CanVeto())
                return event.Skip();
            event.Veto();
            Hide();
            model_.onClosed();
        });
        Bind(wxEVT_IDLE, &ModelDialog::onIdle, this);
    }
    focusFirstEdit();
}

// Sorts the controls into columns, groups and lines in table order. Widgets are created in that
// same order, which is also the order Tab follows.
void ModelDialog::layOut()
{
    auto* columns = new wxBoxSizer(wxHORIZONTAL);
    auto* column = new wxBoxSizer(wxVERTICAL);
    columns->Add(column, 0, wxEXPAND);
    Cursor cursor = openGroup(this, column, "");
    // Any kind but Radio would do: a radio that comes first in the table must start a set.
    ControlKind previous = ControlKind::Label;
    for (const DialogControl& control : model_.controls()) {
        if (control.newColumn) {
            column = new wxBoxSizer(wxVERTICAL);
            columns->Add(column, 0, wxEXPAND);
            cursor = openGroup(this, column, control.group);
        } else if (control.group != cursor.group) {
            // Only the group just before is compared, so a name that returns after another group
            // gets a second box. An empty name leads back to bare lines in the same column.
            cursor = openGroup(this, column, control.group);
        }
        if (!control.sameRow || !cursor.row) {
            cursor.row = new wxBoxSizer(wxHORIZONTAL);
            cursor.lines->Add(cursor.row, 0, wxEXPAND | cursor.lineBorders, cursor.border);
        }
        // A radio right after another radio continues its set; any other kind between them ends
        // it.
        addControl(cursor.parent, cursor.row, control, previous != ControlKind::Radio);
        previous = control.kind;
    }
    long buttons = wxOK | (model_.hasCancel() ? wxCANCEL : 0) | (model_.hasApply() ? wxAPPLY : 0);
    // Replaces the whole set, so hasCancel and hasApply have no effect on a modeless dialog. The
    // button's id, wxID_CLOSE, is the one the constructor binds.
    if (model_.modeless())
        buttons = wxCLOSE;
    auto* dialog = new wxBoxSizer(wxVERTICAL);
    dialog->Add(columns, 1, wxEXPAND);
    dialog->Add(CreateStdDialogButtonSizer(buttons), 0, wxEXPAND | wxALL, kMargin);
    SetSizerAndFit(dialog);
}

void ModelDialog::addControl(wxWindow* parent, wxSizer* row, const DialogControl& control, bool startsRadioSet)
{
    // The first item of a line has no gap before it. If a label takes that place, the widget after
    // it gets kGap.
    int gap = row->IsEmpty() ? 0 : kGap;
    if (labelLeft(control.kind) && !control.label.empty()) {
        row->Add(new wxStaticText(parent, wxID_ANY, wxString::FromUTF8(control.label)), 0,
                 wxALIGN_CENTER_VERTICAL | wxLEFT, gap);
        gap = kGap;
    }
    // Table sizes are in dialog units, which scale with the font. A width or height of 0 becomes
    // -1, the widget's default size.
    wxSize size = ConvertDialogToPixels(wxSize(control.width, control.height));
    size.x = control.width > 0 ? size.x : -1;
    size.y = control.height > 0 ? size.y : -1;
    wxWindow* widget = makeWidget(parent, control, size, startsRadioSet, custom_);
    row->Add(widget, labelLeft(control.kind) ? 1 : 0, wxALIGN_CENTER_VERTICAL | wxLEFT, gap);
    // Controls without an id stay out of the map, so they are neither filled, read nor enabled by
    // the model. Ids must be unique, as a second use would replace the first widget.
    if (control.id != 0)
        widgets_[control.id] = widget;
}

// Command events travel up from the widget to the dialog, so they are bound here by id. Buttons
// always run a rule; other kinds do so only when marked atOnce, and otherwise reach the model at
// the next readValues.
void ModelDialog::bindControl(const DialogControl& control)
{
    if (control.id == 0)
        return;
    if (control.kind == ControlKind::Button)
        Bind(wxEVT_BUTTON, &ModelDialog::onAtOnce, this, control.id);
    else if (control.atOnce && control.kind == ControlKind::Check)
        Bind(wxEVT_CHECKBOX, &ModelDialog::onAtOnce, this, control.id);
    else if (control.atOnce && control.kind == ControlKind::Radio)
        Bind(wxEVT_RADIOBUTTON, &ModelDialog::onAtOnce, this, control.id);
    else if (control.atOnce && control.kind == ControlKind::Slider)
        bindSlider(control.id);
    else if (control.atOnce && control.kind == ControlKind::Choice)
        Bind(wxEVT_CHOICE, &ModelDialog::onAtOnce, this, control.id);
    else if (control.atOnce && control.kind == ControlKind::Edit)
        Bind(wxEVT_TEXT, &ModelDialog::onAtOnce, this, control.id);
}

// A drag ends when the mouse lets go; a key moves the slider in whole steps,
// each one ended at once. The release is handled after the move that came
// with it: the toolkit may report the end of a step before the new position.
void ModelDialog::bindSlider(int id)
{
    // Each move runs onControl, also during a drag; onSliderReleased follows once the move has
    // ended.
    Bind(wxEVT_SLIDER, &ModelDialog::onAtOnce, this, id);
    for (const wxEventTypeTag<wxScrollEvent>& ended :
         {wxEVT_SCROLL_THUMBRELEASE, wxEVT_SCROLL_LINEUP, wxEVT_SCROLL_LINEDOWN, wxEVT_SCROLL_PAGEUP,
          wxEVT_SCROLL_PAGEDOWN, wxEVT_SCROLL_TOP, wxEVT_SCROLL_BOTTOM}) {
        widgets_.at(id)->Bind(ended, [this, id](wxScrollEvent& event) {
            // Lets the slider's own handling of the scroll event go on.
            event.Skip();
            CallAfter([this, id] {
                readValues();
                model_.onSliderReleased(id);
                TransferDataToWindow();
            });
        });
    }
}

// Typing goes to the first field that takes it, not to a read-only line.
// Without one, OK has the focus, so that Enter is OK: a list that had it
// would open instead.
void ModelDialog::focusFirstEdit()
{
    for (const DialogControl& control : model_.controls()) {
        if (control.kind == ControlKind::Edit && control.id != 0) {
            widgets_.at(control.id)->SetFocus();
            return;
        }
    }
    // A modeless dialog has only Close, so nothing is found and the focus stays where it is.
    if (wxWindow* ok = FindWindow(wxID_OK))
        ok->SetFocus();
}

bool ModelDialog::TransferDataToWindow()
{
    for (const DialogControl& control : model_.controls()) {
        if (auto found = widgets_.find(control.id); found != widgets_.end())
            showValue(model_, control, found->second);
    }
    return true;
}

void ModelDialog::readValues()
{
    for (const DialogControl& control : model_.controls()) {
        if (auto found = widgets_.find(control.id); found != widgets_.end())
            readValue(model_, control, found->second);
    }
}

// All widgets are read first, not just the sender, so that the rule sees the other fields as they
// stand on screen. All are shown afterwards because a rule may change any of them.
void ModelDialog::onAtOnce(wxCommandEvent& event)
{
    readValues();
    model_.onControl(event.GetId());
    TransferDataToWindow();
}

// What the user typed is kept: only what the program changed is shown again.
void ModelDialog::onIdle(wxIdleEvent& event)
{
    event.Skip();
    // Idle events still arrive while the dialog is hidden; its widgets must not overwrite the
    // model then.
    if (!IsShown())
        return;
    // Read before follow, or showing the model's values would undo typing that has not reached it
    // yet.
    readValues();
    if (model_.follow())
        TransferDataToWindow();
}

// When the model's onOk returns false the dialog stays open, with what was typed still in its
// fields.
void ModelDialog::onOk(wxCommandEvent&)
{
    readValues();
    if (model_.onOk())
        EndDialog(wxID_OK);
}

void ModelDialog::onApply(wxCommandEvent&)
{
    readValues();
    model_.onApply();
    TransferDataToWindow();
}

bool runModelDialog(wxWindow* parent, DialogModel& model)
{
    // Must come before the dialog is made, whose constructor already reads the title and the
    // controls.
    model.init();
    ModelDialog dialog(parent, model);
    const bool ok = dialog.ShowModal() == wxID_OK;
    // Runs after OK and Cancel alike, once the values have been taken over or dropped.
    model.onClosed();
    return ok;
}

/*
 * Asks for one number in a modal dialog that lives only as long as the call. The text is parsed
 * after OK; no check runs while typing.
 */
#include "platform/wx/dialogs/NumberDialog.h"

#include "dialogs/NumberPrompt.h"

#include <wx/button.h>
#include <wx/dialog.h>
#include <wx/sizer.h>
#include <wx/textctrl.h>

namespace {

// Control ids of the prompt: the typed number and the prompt line.
constexpr int kNumberField = 1063;
constexpr int kPromptLine = 1064;

}  // namespace

void askNumberDialog(wxWindow* parent, const std::string& prompt, double& value)
{
    wxDialog dialog(parent, wxID_ANY, wxString::FromUTF8(prompt));
    auto* line = new wxTextCtrl(&dialog, kPromptLine, "Input " + wxString::FromUTF8(prompt) + ":",
                                wxDefaultPosition, wxDefaultSize, wxTE_READONLY | wxBORDER_NONE);
    // 100 dialog units wide; -1 keeps the default height.
    auto* field = new wxTextCtrl(&dialog, kNumberField, "", wxDefaultPosition, dialog.ConvertDialogToPixels(wxSize(100, -1)));
    field->SetMaxLength(kNumberPromptLength);
    auto* column = new wxBoxSizer(wxVERTICAL);
    column->Add(line, 0, wxEXPAND | wxALL, 8);
    column->Add(field, 0, wxEXPAND | wxLEFT | wxRIGHT, 8);
    column->Add(dialog.CreateStdDialogButtonSizer(wxOK | wxCANCEL), 0, wxEXPAND | wxALL, 8);
    dialog.SetSizerAndFit(column);
    // The read-only line was created first and could otherwise take the focus.
    field->SetFocus();
    // The field can still be read here, since the dialog is destroyed only on return.
    if (dialog.ShowModal() == wxID_OK)
        value = parseNumberPrompt(field->GetValue().utf8_string());
}

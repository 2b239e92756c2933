/*
 * Builds a modal dialog from nested sizers, an icon beside two lines of text with an OK button
 * below, and returns once the user dismisses it.
 */
#include "platform/wx/AboutBox.h"

#include <wx/artprov.h>
#include <wx/dialog.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>

void showAboutBox(wxWindow* parent)
{
    // Lives on the stack because ShowModal blocks until the box is closed; its child controls and
    // sizers are deleted with it.
    wxDialog box(parent, wxID_ANY, "About Granulux");
    auto* texts = new wxBoxSizer(wxVERTICAL);
    texts->Add(new wxStaticText(&box, wxID_ANY, "Granulux Version 1.0 RC2"), 0, wxBOTTOM, 6);
    texts->Add(
        new wxStaticText(&box, wxID_ANY, "Uses zlib, libpng, expat, GLEW, wxWidgets, FreeType and FFmpeg libraries."));
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    row->Add(new wxStaticBitmap(&box, wxID_ANY, wxArtProvider::GetBitmap(wxART_INFORMATION, wxART_MESSAGE_BOX)), 0,
             wxRIGHT, 12);
    row->Add(texts, 1);
    auto* column = new wxBoxSizer(wxVERTICAL);
    column->Add(row, 0, wxALL, 12);
    column->Add(box.CreateStdDialogButtonSizer(wxOK), 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 12);
    box.SetSizerAndFit(column);
    box.ShowModal();
}

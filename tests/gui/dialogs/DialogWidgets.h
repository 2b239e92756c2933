/*
 * Helpers with which the dialog tests find widgets by id, press buttons and read back a dialog's
 * layout.
 */
#pragma once

#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/window.h>

#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

template <class Widget>
inline Widget& widget(wxWindow& dialog, int id)
{
    // A missing id and a widget of another class both give null here, so both throw.
    auto* found = dynamic_cast<Widget*>(dialog.FindWindow(id));
    if (!found)
        throw std::runtime_error("no widget of that kind: " + std::to_string(id));
    return *found;
}

inline void press(wxWindow& dialog, int id)
{
    wxWindow* button = dialog.FindWindow(id);
    // ASSERT returns from this helper only; the calling test goes on after the failure.
    ASSERT_NE(button, nullptr) << id;
    wxCommandEvent event(wxEVT_BUTTON, id);
    event.SetEventObject(button);
    button->GetEventHandler()->ProcessEvent(event);
}

// The ids of the controls that take the focus, in tab order, and the
// group box each sits in.
inline void tabOrder(wxWindow& parent, std::vector<int>& ids, std::vector<wxString>& groups)
{
    for (wxWindow* child : parent.GetChildren()) {
        if (auto* group = dynamic_cast<wxStaticBox*>(child)) {
            tabOrder(*group, ids, groups);
        } else if (!dynamic_cast<wxStaticText*>(child) && child->GetId() >= 1000 && child->GetId() < wxID_LOWEST) {
            // The id range leaves out the standard buttons such as wxID_OK, and ids wxWidgets
            // hands out itself, which are negative.
            ids.push_back(child->GetId());
            auto* box = dynamic_cast<wxStaticBox*>(&parent);
            groups.push_back(box ? box->GetLabel() : wxString());
        }
    }
}

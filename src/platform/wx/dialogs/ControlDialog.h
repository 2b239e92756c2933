#pragma once

#include <wx/dialog.h>

#include <functional>

class ControlPanel;
class wxButton;
class wxCheckBox;
class wxSlider;
class wxTextCtrl;

// The modeless "Control" panel: shows the panel model's values and hands
// its buttons, check boxes and sliders to the model by id. Every key
// pressed in it goes to the view instead. Closing it only hides it.
class ControlDialog : public wxDialog {
public:
    using KeyHandler = std::function<void(wxKeyEvent&)>;

    ControlDialog(wxWindow* parent, ControlPanel& model, KeyHandler keyDown, KeyHandler keyUp);

    // Brings the controls in line with the model; cheap when nothing changed.
    void showValues();

private:
    void layOut();
    void forwardKeys();
    void onButton(wxCommandEvent& event);
    void onCheck(wxCommandEvent& event);
    void onSlider(wxCommandEvent& event);
    void onClose(wxCloseEvent& event);

    ControlPanel& model_;
    KeyHandler keyDown_;
    KeyHandler keyUp_;
    wxButton* start_ = nullptr;
    wxCheckBox* reverse_ = nullptr;
    wxCheckBox* repeat_ = nullptr;
    wxSlider* speed_ = nullptr;
    wxSlider* position_ = nullptr;
    wxTextCtrl* speedText_ = nullptr;
    wxTextCtrl* positionText_ = nullptr;
};

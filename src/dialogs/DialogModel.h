#pragma once

#include <cstddef>
#include <initializer_list>
#include <map>
#include <optional>
#include <string>
#include <vector>

enum class ControlKind {
    Label,     // a line of text
    Edit,      // one line of typed text
    ReadOnly,  // text that can be selected but not changed, without a frame
    Check,
    Radio,  // radios next to each other in the table form one set
    Slider,
    Button,  // acts at once
    Choice,  // a drop-down list of fixed entries
    Custom,  // drawn by a widget the window side makes for this id
};

// One control of a dialog. Tables list them in reading order with
// designated initializers; every member has a default so that an entry names
// only what it needs. Edits, read-only texts and sliders show their label to
// their left, and so do drop-down lists.
struct DialogControl {
    int id = 0;  // 0: nothing reads it
    ControlKind kind = ControlKind::Label;
    std::string label{};
    // Controls with the same group caption sit in one group box.
    std::string group{};
    // Continues the line of the control before it instead of starting one.
    bool sameRow = false;
    // Starts a new column to the right of the controls before it.
    bool newColumn = false;
    // Check boxes, radios, sliders, lists and edits that act on every
    // change (an edit on every keystroke), as buttons do.
    bool atOnce = false;
    // Dialog units; 0 leaves the width to the toolkit.
    int width = 0;
    // Dialog units, for custom controls; 0 leaves it to the widget.
    int height = 0;
    // Edits keep at most this many characters; 0 is no limit.
    std::size_t maxLength = 0;
    // A slider's range.
    int minimum = 0;
    int maximum = 100;
    // A drop-down list's entries, in the order shown.
    std::vector<std::string> entries{};
};

// A row of three narrow number fields with ids first, first + 1 and
// first + 2 after a caption: an x, y, z triple.
void addCoordinateRow(std::vector<DialogControl>& controls, int first, const std::string& caption,
                      const std::string& group = {});

// A dialog as data: its controls, their values by id, and its rules. The
// toolkit builds the widgets from the table, shows the values, and writes
// what the user changed back before it calls a rule.
class DialogModel {
public:
    virtual ~DialogModel() = default;

    virtual std::string title() const = 0;
    // An Apply button beside OK and Cancel.
    virtual bool hasApply() const { return false; }
    // A tool window that stays open beside the view: its controls act at
    // once, and it has a Close button instead of OK and Cancel.
    virtual bool modeless() const { return false; }
    // A modal dialog with an OK button only.
    virtual bool hasCancel() const { return true; }
    const std::vector<DialogControl>& controls() const { return controls_; }

    // Fills the values from the program as the dialog opens.
    virtual void init() {}
    // A button was pressed or a control that acts at once changed.
    virtual void onControl(int) {}
    // Apply the values to the program; false refuses them and the dialog
    // stays open.
    virtual bool onApply() { return true; }
    virtual bool onOk() { return onApply(); }
    // The user let go of a slider (or a key moved it a step).
    virtual void onSliderReleased(int) {}
    // The dialog closed, however it was closed.
    virtual void onClosed() {}
    // A tool window shows state that the program also changes while it is
    // open (a key in the view): takes it into the values and says whether
    // any changed, so that the window shows them again.
    virtual bool follow() { return false; }

    // Controls never set are empty, off, or at the slider's minimum. An id
    // that is not in the table, or not of the kind, throws std::out_of_range.
    std::string text(int id) const;
    void setText(int id, std::string text);
    bool checked(int id) const;
    // Checking a radio clears the others of its set.
    void setChecked(int id, bool checked);
    int position(int id) const;
    // Held within the slider's range.
    void setPosition(int id, int position);
    // The entry chosen in a drop-down list; -1 when none is, which is also
    // what an index outside the entries sets.
    int selection(int id) const;
    void setSelection(int id, int index);
    // Any control with an id; enabled unless set otherwise.
    bool enabled(int id) const;
    void setEnabled(int id, bool enabled);

    // Number fields: shown with "%g" (whole numbers with "%d"), read as the
    // number at the start of the text, where unreadable text is 0. A number
    // that is not finite, or beyond the range of a float, reads as none: it
    // must not reach the program, so the old value stays.
    void setNumber(int id, double value);
    void setWhole(int id, int value);
    std::optional<double> number(int id) const;
    // The integer part of the number, held within the range of an int.
    std::optional<int> whole(int id) const;

protected:
    explicit DialogModel(std::vector<DialogControl> controls);

private:
    std::size_t indexOf(int id, std::initializer_list<ControlKind> kinds) const;

    std::vector<DialogControl> controls_;
    std::map<int, std::string> texts_;
    std::map<int, bool> checks_;
    std::map<int, int> positions_;
    std::map<int, int> selections_;
    std::map<int, bool> enabled_;
};

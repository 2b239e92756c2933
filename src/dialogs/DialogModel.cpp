/*
 * Holds a dialog's controls as a list and their values in maps keyed by control id, independent of
 * any window. The accessors first go through indexOf, which throws unless the id belongs to a
 * control of a kind that has such a value. A value that was never set has no map entry and reads
 * as a default: empty text, unchecked, the slider's minimum, no selection, enabled. The number
 * helpers are built on the text accessors and so work on the same controls.
 */
#include "dialogs/DialogModel.h"

#include "dialogs/NumberPrompt.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <stdexcept>
#include <utility>

namespace {

const std::initializer_list<ControlKind> kAnyKind = {
    ControlKind::Label,  ControlKind::Edit,   ControlKind::ReadOnly, ControlKind::Check,  ControlKind::Radio,
    ControlKind::Slider, ControlKind::Button, ControlKind::Choice,   ControlKind::Custom,
};

}  // namespace

DialogModel::DialogModel(std::vector<DialogControl> controls) : controls_(std::move(controls)) {}

std::size_t DialogModel::indexOf(int id, std::initializer_list<ControlKind> kinds) const
{
    for (std::size_t i = 0; i < controls_.size(); ++i) {
        // Id and kind must match on the same control; one with the right id but another kind is
        // passed over.
        if (controls_[i].id == id && std::ranges::find(kinds, controls_[i].kind) != kinds.end())
            return i;
    }
    throw std::out_of_range("the dialog has no such control: " + std::to_string(id));
}

std::string DialogModel::text(int id) const
{
    // Called for its check alone: a wrong id throws instead of reading as empty text.
    indexOf(id, {ControlKind::Edit, ControlKind::ReadOnly});
    auto found = texts_.find(id);
    return found == texts_.end() ? std::string() : found->second;
}

void DialogModel::setText(int id, std::string text)
{
    indexOf(id, {ControlKind::Edit, ControlKind::ReadOnly});
    texts_[id] = std::move(text);
}

bool DialogModel::checked(int id) const
{
    indexOf(id, {ControlKind::Check, ControlKind::Radio});
    auto found = checks_.find(id);
    return found != checks_.end() && found->second;
}

void DialogModel::setChecked(int id, bool checked)
{
    std::size_t index = indexOf(id, {ControlKind::Check, ControlKind::Radio});
    // Radios that stand next to each other in the list form one set, whatever their group field
    // says. With radios at 2, 3 and 4 and a check box at 5, checking 3 steps back to 2, clears 2
    // to 4 and then sets 3. A control of another kind placed between radios would split the set.
    if (checked && controls_[index].kind == ControlKind::Radio) {
        auto isRadio = [this](std::size_t i) { return controls_[i].kind == ControlKind::Radio; };
        std::size_t first = index;
        while (first > 0 && isRadio(first - 1))
            --first;
        for (std::size_t i = first; i < controls_.size() && isRadio(i); ++i)
            checks_[controls_[i].id] = false;
    }
    checks_[id] = checked;
}

int DialogModel::position(int id) const
{
    std::size_t index = indexOf(id, {ControlKind::Slider});
    auto found = positions_.find(id);
    return found == positions_.end() ? controls_[index].minimum : found->second;
}

void DialogModel::setPosition(int id, int position)
{
    const DialogControl& slider = controls_[indexOf(id, {ControlKind::Slider})];
    // A slider from 0 to 10 stores 15 as 10. std::clamp requires the minimum not to exceed the
    // maximum.
    positions_[id] = std::clamp(position, slider.minimum, slider.maximum);
}

int DialogModel::selection(int id) const
{
    indexOf(id, {ControlKind::Choice});
    auto found = selections_.find(id);
    return found == selections_.end() ? -1 : found->second;
}

void DialogModel::setSelection(int id, int index)
{
    const DialogControl& list = controls_[indexOf(id, {ControlKind::Choice})];
    // With three entries, index 3 is stored as -1, no selection. The sign is tested first because
    // a negative index would turn into a huge unsigned one.
    selections_[id] = index >= 0 && static_cast<std::size_t>(index) < list.entries.size() ? index : -1;
}

bool DialogModel::enabled(int id) const
{
    indexOf(id, kAnyKind);
    auto found = enabled_.find(id);
    return found == enabled_.end() || found->second;
}

void DialogModel::setEnabled(int id, bool enabled)
{
    indexOf(id, kAnyKind);
    enabled_[id] = enabled;
}

void addCoordinateRow(std::vector<DialogControl>& controls, int first, const std::string& caption,
                      const std::string& group)
{
    // Takes up three consecutive ids from first on; only the first edit carries the caption, and
    // the other two join its row.
    controls.push_back({.id = first, .kind = ControlKind::Edit, .label = caption, .group = group, .width = 36});
    for (int id = first + 1; id <= first + 2; ++id)
        controls.push_back({.id = id, .kind = ControlKind::Edit, .group = group, .sameRow = true, .width = 36});
}

void DialogModel::setNumber(int id, double value)
{
    char text[32];
    // %g keeps six significant digits, so 1234567 becomes "1.23457e+06" and number reads back a
    // rounded value.
    std::snprintf(text, sizeof text, "%g", value);
    setText(id, text);
}

void DialogModel::setWhole(int id, int value)
{
    setText(id, std::to_string(value));
}

std::optional<double> DialogModel::number(int id) const
{
    return parseNumberField(text(id));
}

std::optional<int> DialogModel::whole(int id) const
{
    std::optional<double> value = number(id);
    if (!value)
        return std::nullopt;
    // Clamped while still a double, because converting one outside int's range is undefined: 3e9
    // gives INT_MAX, and -2.7 gives -2.
    return static_cast<int>(std::clamp(std::trunc(*value), double(INT_MIN), double(INT_MAX)));
}

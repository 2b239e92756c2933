/*
 * Checks the rules a DialogModel keeps over a table of controls: radios clear one another within
 * their set, slider positions are clamped, entries outside a list count as none, and an id that is
 * unknown or of the wrong kind throws. Two small subclasses hand their table to the base
 * constructor and supply a title; the tests then read and write state by control id, with no
 * window involved. Each test builds a fresh model, so state carries over only between the steps of
 * one test.
 */
#include "dialogs/DialogModel.h"

#include <stdexcept>

#include <gtest/gtest.h>

namespace {

constexpr int kAngle = 1011, kOrtho = 1093, kUpX = 1130, kUpY = 1131, kUpZ = 1132, kVisible = 1052, kOccluded = 1053,
              kScale = 1108;

// Two radio sets kept apart by a check box, as in the option dialogs.
class Options : public DialogModel {
public:
    // The order of this table decides which radios belong together: the three up axes follow one
    // another, the check box ends their set, and the two radios after it form the next. Moving the
    // check box would change the sets and break the first test.
    Options()
        : DialogModel({
              {.kind = ControlKind::Label, .label = "Up Vector"},
              {.id = kUpX, .kind = ControlKind::Radio, .label = "X"},
              {.id = kUpY, .kind = ControlKind::Radio, .label = "Y (default)", .sameRow = true},
              {.id = kUpZ, .kind = ControlKind::Radio, .label = "Z", .sameRow = true},
              {.id = kOrtho, .kind = ControlKind::Check, .label = "Use Orthogonal Projection"},
              {.id = kVisible, .kind = ControlKind::Radio, .label = "Select Visible Particles"},
              {.id = kOccluded, .kind = ControlKind::Radio, .label = "Select Occluded Particles"},
              {.id = kAngle, .kind = ControlKind::Edit, .label = "Projection Angle"},
              {.id = kScale, .kind = ControlKind::Slider, .minimum = 1, .maximum = 500},
          })
    {
    }
    std::string title() const override { return "Options"; }
};

TEST(DialogModel, CheckingARadioClearsOnlyItsOwnSet)
{
    Options options;
    options.setChecked(kUpY, true);
    options.setChecked(kOccluded, true);
    options.setChecked(kOrtho, true);

    // Both sets hold a checked radio by now, so checking Z must clear Y and leave Occluded alone.
    options.setChecked(kUpZ, true);
    EXPECT_FALSE(options.checked(kUpX));
    EXPECT_FALSE(options.checked(kUpY));
    EXPECT_TRUE(options.checked(kUpZ));
    EXPECT_TRUE(options.checked(kOccluded)) << "the next set is apart";
    EXPECT_TRUE(options.checked(kOrtho));

    options.setChecked(kVisible, true);
    EXPECT_FALSE(options.checked(kOccluded));
    EXPECT_TRUE(options.checked(kUpZ)) << "the set before is apart";

    // Clearing one radio leaves the others as they were.
    options.setChecked(kUpZ, false);
    EXPECT_FALSE(options.checked(kUpZ));
    EXPECT_TRUE(options.checked(kVisible));
}

TEST(DialogModel, SliderStaysInItsRange)
{
    Options options;
    EXPECT_EQ(options.position(kScale), 1) << "a slider never set is at its minimum";
    const struct {
        int set;
        int position;
    } cases[] = {{250, 250}, {1, 1}, {500, 500}, {0, 1}, {-7, 1}, {501, 500}};
    // One dialog runs through the cases, each set replacing the last: 501 ends at the maximum 500,
    // and -7 at the minimum 1.
    for (const auto& c : cases) {
        options.setPosition(kScale, c.set);
        EXPECT_EQ(options.position(kScale), c.position) << c.set;
    }
}

// A mistyped id in a dialog's rules fails loudly instead of reading a
// value that no control shows.
TEST(DialogModel, UnknownIdsAndWrongKindsThrow)
{
    Options options;
    // No control has the id 9999; most ids below do exist but belong to another kind, such as text
    // asked of a check box.
    EXPECT_THROW(options.text(9999), std::out_of_range);
    EXPECT_THROW(options.text(kOrtho), std::out_of_range);
    EXPECT_THROW(options.setText(0, "a label is no field"), std::out_of_range);
    EXPECT_THROW(options.checked(kAngle), std::out_of_range);
    EXPECT_THROW(options.setChecked(kScale, true), std::out_of_range);
    EXPECT_THROW(options.position(kUpX), std::out_of_range);
    EXPECT_THROW(options.setPosition(kAngle, 3), std::out_of_range);
}

}  // namespace

TEST(DialogModel, ListSelectionAndEnabledState)
{
    class Lists : public DialogModel {
    public:
        Lists()
            : DialogModel({
                  {.id = 1, .kind = ControlKind::Choice, .entries = {"a", "b", "c"}},
                  {.id = 2, .kind = ControlKind::Button, .label = "Go"},
              })
        {
        }
        std::string title() const override { return "Lists"; }
    } lists;
    EXPECT_EQ(lists.selection(1), -1) << "a list never set has nothing chosen";
    const struct {
        int set, selection;
    } cases[] = {{2, 2}, {0, 0}, {3, -1}, {-4, -1}};
    // The order matters: 3 comes after a valid 0 and must read -1, which shows that an entry past
    // the end clears the selection instead of keeping the old one.
    for (const auto& c : cases) {
        lists.setSelection(1, c.set);
        EXPECT_EQ(lists.selection(1), c.selection) << c.set;
    }
    EXPECT_TRUE(lists.enabled(2));
    lists.setEnabled(2, false);
    EXPECT_FALSE(lists.enabled(2));
    EXPECT_THROW(lists.selection(2), std::out_of_range);
    EXPECT_THROW(lists.setEnabled(9, false), std::out_of_range);
}

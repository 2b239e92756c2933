/*
 * Checks the dialog that sets the memory budget and whether indexes are kept. init() shows the
 * view's stored values; onOk() parses the typed megabytes and, if it accepts them, updates both
 * the view and the program-wide MemoryBudget and KeptIndex, or else shows a message and leaves
 * them alone.
 */
#include "dialogs/MemoryDialog.h"

#include "data/KeptIndex.h"
#include "data/MemoryBudget.h"
#include "viewer/SceneViewSupport.h"

namespace {

class MemoryDialogTest : public SceneViewTest {
protected:
    // These two values are static and outlive the fixture, so without this reset a later test in
    // the same process would start with what this one left.
    void TearDown() override
    {
        MemoryBudget::setBytes(0);
        KeptIndex::setWanted(false);
    }
    MemoryDialog dialog{view};
};

}  // namespace

TEST_F(MemoryDialogTest, ShowsTheStoredBudgetAndTheDefault)
{
    view.memoryBudgetMB = 2048.5;
    view.keepIndex = true;
    dialog.init();
    EXPECT_EQ(dialog.text(MemoryDialog::kBudget), "2048.5");
    EXPECT_TRUE(dialog.checked(MemoryDialog::kKeepIndex));
    const std::string half = MemoryBudget::megabytesText(MemoryBudget::defaultBytes());
    // The default depends on the machine, so the expected sentence is built at run time and looked
    // for among the labels of the controls.
    bool told = false;
    for (const DialogControl& control : dialog.controls())
        told |= control.label == "0 is half the physical memory: " + half + ".";
    EXPECT_TRUE(told);
}

// A size sets the budget at once and is stored; 0 goes back to half the
// physical memory; anything else is refused and changes nothing.
TEST_F(MemoryDialogTest, OkTakesASizeOrZeroAndRefusesTheRest)
{
    struct Case {
        const char* typed;
        bool taken;
        double storedMB;
        std::uint64_t budget;
    };
    // Megabytes become bytes by a shift of 20: 0.5 MB is 1 << 19, or 524288 bytes. Refused rows
    // expect the 64 MB that the loop sets before each case.
    const Case cases[] = {
        {"512", true, 512, std::uint64_t(512) << 20}, {"0.5", true, 0.5, std::uint64_t(1) << 19},
        {"0", true, 0, MemoryBudget::defaultBytes()}, {"", false, 64, std::uint64_t(64) << 20},
        {"-3", false, 64, std::uint64_t(64) << 20},   {"lots", false, 64, std::uint64_t(64) << 20},
        {"12MB", false, 64, std::uint64_t(64) << 20},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        view.memoryBudgetMB = 64;
        MemoryBudget::setBytes(std::uint64_t(64) << 20);
        platform.messageBoxes.clear();
        dialog.setText(MemoryDialog::kBudget, c.typed);
        EXPECT_EQ(dialog.onOk(), c.taken);
        EXPECT_EQ(view.memoryBudgetMB, c.storedMB);
        EXPECT_EQ(MemoryBudget::bytes(), c.budget);
        // A refusal shows exactly one message box, an accepted size none.
        EXPECT_EQ(platform.messageBoxes.size(), c.taken ? 0u : 1u);
    }
    // Keeping indexes is the user's to turn on and off.
    for (bool keep : {true, false}) {
        dialog.setText(MemoryDialog::kBudget, "100");
        dialog.setChecked(MemoryDialog::kKeepIndex, keep);
        ASSERT_TRUE(dialog.onOk());
        EXPECT_EQ(view.keepIndex, keep);
        EXPECT_EQ(KeptIndex::wanted(), keep);
    }
}

/*
 * Checks how a prompt reads a number from typed text and hands it to its caller. parseNumberPrompt
 * takes the number at the start of the text, within a fixed length; NumberPrompt holds the
 * caller's variable and writes the parsed value to it in onOk().
 */
#include "dialogs/NumberPrompt.h"

#include <string>

#include <gtest/gtest.h>

namespace {

TEST(NumberPrompt, ReadsTheNumberAtTheStartAndZeroForAnythingElse)
{
    // Parsing stops at the first character that does not fit, so "2,5" gives 2. A value that
    // overflows a double, such as 1e999, gives 0, as do "inf" and "nan".
    const struct {
        std::string typed;
        double value;
    } cases[] = {
        {"42", 42}, {"  \t 7.5", 7.5}, {"12abc", 12},  {"3.25 px", 3.25}, {"abc", 0}, {"", 0},
        {"   ", 0}, {"1e3", 1000},     {"-2.5", -2.5}, {"+8", 8},         {"+-8", 0}, {".5", 0.5},
        {"2,5", 2}, {"1e999", 0},      {"inf", 0},     {"nan", 0},
    };
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(parseNumberPrompt(c.typed), c.value) << '"' << c.typed << '"';
}

// What lies beyond the field's length is never read.
TEST(NumberPrompt, OnlyTheFieldLengthCounts)
{
    std::string blanks(kNumberPromptLength - 1, ' ');
    // Here the 5 is the last character within the length; one more blank on the next line pushes
    // it out, leaving only blanks, which read as 0.
    EXPECT_EQ(parseNumberPrompt(blanks + "5"), 5);
    EXPECT_EQ(parseNumberPrompt(blanks + " 5"), 0);
    std::string digits = "1" + std::string(kNumberPromptLength + 100, '0');
    // The 1 and 254 zeros make up the 255 characters that count; the remaining zeros would
    // otherwise make the number overflow.
    EXPECT_DOUBLE_EQ(parseNumberPrompt(digits), 1e254);
}

// The caller's value changes only on OK, to what was typed.
TEST(NumberPrompt, PromptLineAndOk)
{
    double value = 7;
    NumberPrompt prompt("Particle ID", value);
    prompt.init();
    EXPECT_EQ(prompt.title(), "Particle ID");
    EXPECT_EQ(prompt.text(NumberPrompt::kPromptLine), "Input Particle ID:");
    // The field opens empty instead of showing the caller's 7.
    EXPECT_EQ(prompt.text(NumberPrompt::kNumberField), "");

    prompt.setText(NumberPrompt::kNumberField, "12abc");
    EXPECT_EQ(value, 7);
    EXPECT_TRUE(prompt.onOk());
    EXPECT_EQ(value, 12);
    prompt.setText(NumberPrompt::kNumberField, "abc");
    EXPECT_TRUE(prompt.onOk());
    EXPECT_EQ(value, 0);
}

}  // namespace

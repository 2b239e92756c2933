#pragma once

#include "dialogs/DialogModel.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

// The number prompt keeps at most this many characters of what was typed.
constexpr std::size_t kNumberPromptLength = 255;

// The value of what was typed into the number prompt: leading blanks are
// skipped and the longest number at the start is taken ("12abc" is 12).
// Text that does not start with a number, or whose number is not finite,
// gives 0. Only the first kNumberPromptLength characters count. The same in
// every locale: the decimal point is always ".".
double parseNumberPrompt(std::string_view text);
// The same reading for the option dialogs' fields, except that a number
// that is not finite or beyond the range of a float is none.
std::optional<double> parseNumberField(std::string_view text);

// "Input Value", titled with the prompt: a read-only line "Input <prompt>:"
// over an empty field. OK stores the typed number into the caller's value;
// Cancel leaves it as it was.
class NumberPrompt : public DialogModel {
public:
    static constexpr int kNumberField = 1063;
    static constexpr int kPromptLine = 1064;

    NumberPrompt(std::string prompt, double& value);

    std::string title() const override { return prompt_; }
    void init() override;
    bool onOk() override;

private:
    std::string prompt_;
    double& value_;
};

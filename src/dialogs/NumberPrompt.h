#pragma once

#include <cstddef>
#include <string_view>

// The number prompt keeps at most this many characters of what was typed.
constexpr std::size_t kNumberPromptLength = 255;

// The value of what was typed into the number prompt: leading blanks are
// skipped and the longest number at the start is taken ("12abc" is 12).
// Text that does not start with a number, or whose number is not finite,
// gives 0. Only the first kNumberPromptLength characters count. The same in
// every locale: the decimal point is always ".".
double parseNumberPrompt(std::string_view text);

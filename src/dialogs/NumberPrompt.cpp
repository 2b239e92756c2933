/*
 * Reads numbers from typed text and runs the prompt that asks for one. Both public parsers share
 * leadingNumber and differ only in how they treat its failures.
 */
#include "dialogs/NumberPrompt.h"

#include <cfloat>
#include <charconv>
#include <cmath>
#include <system_error>
#include <utility>

namespace {

// The default error means "no number", so an empty Leading can be returned for blank text.
struct Leading {
    double value = 0.0;
    std::errc error = std::errc::invalid_argument;
};

// A plus sign is dropped unless a minus follows: "+5" is 5, while "+-5" keeps its plus and fails
// in from_chars.
Leading leadingNumber(std::string_view text)
{
    text = text.substr(0, kNumberPromptLength);
    std::size_t start = text.find_first_not_of(" \t\r\n\f\v");
    if (start == std::string_view::npos)
        return {};
    text.remove_prefix(start);
    // from_chars takes a minus sign but no plus.
    if (text.starts_with('+') && !text.substr(1).starts_with('-'))
        text.remove_prefix(1);
    Leading number;
    number.error = std::from_chars(text.data(), text.data() + text.size(), number.value).ec;
    return number;
}

}  // namespace

double parseNumberPrompt(std::string_view text)
{
    Leading number = leadingNumber(text);
    // from_chars also reads "inf" and "nan", which the finite test turns into 0; "1e999" fails as
    // out of range and gives 0 too.
    if (number.error != std::errc() || !std::isfinite(number.value))
        return 0.0;
    return number.value;
}

std::optional<double> parseNumberField(std::string_view text)
{
    Leading number = leadingNumber(text);
    if (number.error == std::errc::invalid_argument)
        return 0.0;
    // Negating <= also catches NaN, for which every comparison is false. "1e39" fits a double but
    // exceeds FLT_MAX, so it gives no value.
    if (number.error != std::errc() || !(std::fabs(number.value) <= FLT_MAX))
        return std::nullopt;
    return number.value;
}

NumberPrompt::NumberPrompt(std::string prompt, double& value)
    : DialogModel({
          {.id = kPromptLine, .kind = ControlKind::ReadOnly},
          {.id = kNumberField, .kind = ControlKind::Edit, .width = 100, .maxLength = kNumberPromptLength},
      }),
      prompt_(std::move(prompt)), value_(value)
{
}

void NumberPrompt::init()
{
    setText(kPromptLine, "Input " + prompt_ + ":");
    setText(kNumberField, "");
}

bool NumberPrompt::onOk()
{
    value_ = parseNumberPrompt(text(kNumberField));
    return true;
}

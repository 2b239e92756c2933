#include "dialogs/NumberPrompt.h"

#include <charconv>
#include <cmath>
#include <system_error>
#include <utility>

double parseNumberPrompt(std::string_view text)
{
    text = text.substr(0, kNumberPromptLength);
    std::size_t start = text.find_first_not_of(" \t\r\n\f\v");
    if (start == std::string_view::npos)
        return 0.0;
    text.remove_prefix(start);
    // from_chars takes a minus sign but no plus.
    if (text.starts_with('+') && !text.substr(1).starts_with('-'))
        text.remove_prefix(1);
    double value = 0.0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || !std::isfinite(value))
        return 0.0;
    return value;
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

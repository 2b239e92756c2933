/*
 * Splits a text into blank-separated words, moving one position forward and counting the newlines
 * it passes. Words are views into the caller's text, which must outlive them. Numbers go through
 * wholeWord, so every numeric read consumes its word even when it is refused.
 */
#include "data/TextScanner.h"

#include <charconv>

namespace {

bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

}  // namespace

void TextScanner::skipBlanks()
{
    for (; at_ < text_.size() && isBlank(text_[at_]); ++at_)
        line_ += text_[at_] == '\n';
}

std::string_view TextScanner::word()
{
    skipBlanks();
    wordStart_ = at_;
    // Stops before the blank, so a newline after the word is not yet counted and line() still
    // names the word's line.
    while (at_ < text_.size() && !isBlank(text_[at_]))
        ++at_;
    return text_.substr(wordStart_, at_ - wordStart_);
}

// The whole of the next word as a number of type T (a leading "+", which
// some exporters write and from_chars takes no part of, allowed).
template <typename T>
bool TextScanner::wholeWord(T& out)
{
    std::string_view w = word();
    if (!w.empty() && w[0] == '+')
        w.remove_prefix(1);
    const char* end = w.data() + w.size();
    auto [stop, error] = std::from_chars(w.data(), end, out);
    // "12" passes; "12x" stops early and "1e999" is out of range for a double, so both are
    // refused.
    return !w.empty() && error == std::errc() && stop == end;
}

bool TextScanner::number(double& out)
{
    return wholeWord(out);
}

bool TextScanner::integer(std::int64_t& out)
{
    return wholeWord(out);
}

void TextScanner::skipLine()
{
    while (at_ < text_.size() && text_[at_] != '\n')
        ++at_;
    if (at_ < text_.size()) {
        ++at_;
        ++line_;
    }
}

std::string_view TextScanner::restOfLine()
{
    const std::size_t from = at_;
    skipLine();
    std::string_view rest = text_.substr(from, at_ - from);
    while (!rest.empty() && (rest.back() == '\n' || rest.back() == '\r'))
        rest.remove_suffix(1);
    return rest;
}

bool TextScanner::atEnd()
{
    // This moves the position, so it must not be called right before binary values: bytes that
    // look like blanks would be skipped.
    skipBlanks();
    return at_ >= text_.size();
}

void TextScanner::moveTo(std::size_t position)
{
    at_ = position < text_.size() ? position : text_.size();
    wordStart_ = at_;
    moved_ = true;
}

std::string TextScanner::place() const
{
    return moved_ ? "byte " + std::to_string(wordStart_) : "line " + std::to_string(line_);
}

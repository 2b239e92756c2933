#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// The words of a text one at a time, with the line each is on, for readers
// whose files say where every value goes by keywords (STL, legacy VTK).
// Numbers are read strictly: a word that is not wholly a number is refused,
// so that the reader can say where.
class TextScanner {
public:
    explicit TextScanner(std::string_view text) : text_(text) {}

    // The next word, or an empty one at the end of the text.
    std::string_view word();
    // The next word as a number (NaN and infinities included, for the reader
    // to judge); false when it is missing or not wholly a number.
    bool number(double& out);
    // The next word as a whole number; false when it is missing, not one,
    // or does not fit.
    bool integer(std::int64_t& out);
    // Past the end of the line the last word was on.
    void skipLine();
    // The rest of that line, without its end, and past it.
    std::string_view restOfLine();
    bool atEnd();

    // Where the next word is looked for; a reader of binary sections moves it.
    std::size_t position() const { return at_; }
    void moveTo(std::size_t position);
    std::string_view text() const { return text_; }
    // The line of the last word read, from 1.
    std::size_t line() const { return line_; }
    // "line 12" for messages; "byte 4096" once binary sections were passed,
    // as lines no longer count there.
    std::string place() const;

private:
    void skipBlanks();
    template <typename T>
    bool wholeWord(T& out);

    std::string_view text_;
    std::size_t at_ = 0;
    std::size_t line_ = 1;
    std::size_t wordStart_ = 0;
    bool moved_ = false;
};

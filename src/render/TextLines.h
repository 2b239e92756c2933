#pragma once

#include <deque>
#include <string>

class GLFont;

// The value labels of marked particles: at most six lines at the top right
// of the view, the oldest dropped first.
class TextLines {
public:
    static constexpr std::size_t kMaxLines = 6;
    static constexpr int kLineHeight = 20;

    explicit TextLines(const GLFont& font) : font_(font) {}

    void clear() { lines_.clear(); }
    // "58 Vel: (0.0012, -2.5, 3)": four significant digits, whatever the scale.
    void addValue(const std::string& name, double x, double y, double z, const std::string& unit = "");
    void draw() const;
    const std::deque<std::string>& lines() const { return lines_; }

private:
    const GLFont& font_;
    std::deque<std::string> lines_;
};

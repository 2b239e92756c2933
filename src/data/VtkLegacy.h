#pragma once

#include "data/TextScanner.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// A legacy VTK file ("# vtk DataFile Version 2.0" to "5.1"), ASCII or
// BINARY: its header, then sections that each begin with a keyword line
// ("POINTS 8 float") and go on with their values. Values of binary files
// are big-endian, right after their keyword line. Counts are checked
// against the bytes left before anything is made for them.
class VtkLegacy {
public:
    explicit VtkLegacy(std::string_view bytes) : scan_(bytes) {}

    // Reads the header up to the dataset's kind; false with the place when
    // it is not one.
    bool open(std::string& error);
    // "POLYDATA", "UNSTRUCTURED_GRID", ... as written.
    const std::string& dataset() const { return dataset_; }
    bool binary() const { return binary_; }
    // "3.0", "5.1": from 5.1 on, cells are written as offsets and connectivity.
    bool offsetCells() const { return offsetCells_; }

    // The words of the next keyword line; false at the end of the file.
    bool keywordLine(std::vector<std::string_view>& words);
    // `count` values of the VTK type named (float, double, int, long,
    // vtktypeint64, ...): as read, or false with the place when they are cut
    // short, are not numbers, or the type is unknown.
    bool reals(std::uint64_t count, std::string_view type, std::vector<double>& out, std::string& error);
    bool integers(std::uint64_t count, std::string_view type, std::vector<std::int64_t>& out, std::string& error);
    // A count of a keyword line, with the place when it is not one.
    bool count(std::string_view word, std::uint64_t& out, std::string& error) const;

    std::string place() const { return scan_.place(); }

private:
    template <typename T>
    bool values(std::uint64_t count, std::string_view type, std::vector<T>& out, std::string& error);
    bool fits(std::uint64_t count, std::size_t bytesEach, std::string& error);

    TextScanner scan_;
    std::string dataset_;
    bool binary_ = false;
    bool offsetCells_ = false;
};

#pragma once

#include "data/Vec3.h"

#include <cstdint>
#include <list>
#include <string>
#include <vector>

struct GradientStop {
    int id = 0;
    double position = 0.0;
    // Components are kept as given; the generated table is clamped.
    double red = 0.0;
    double green = 0.0;
    double blue = 0.0;
};

enum class GradientPreset { Spectrum, Greyscale, Thermal };

// Colour stops and the table of evenly spaced colours generated from them.
// Every number-to-colour scheme in the program goes through one of these.
class Gradient {
public:
    // Removes every stop and the table; ids start again at 0.
    void clear();
    // Inserts after any stops at the same position; returns the new id.
    // The table is not regenerated.
    int addStop(double position, float red, float green, float blue);
    // Removes the first stop with this id and returns it; all zeros when
    // there is none. The table is not regenerated.
    GradientStop removeStop(int id);
    // A table of count colours, clamped to [0, 1]; white when there are no
    // stops. A count below 1 leaves no table.
    void generate(int count);
    // Colour at value in [0, 1]; values outside take the nearer end. White
    // while there is no table.
    Vec3 lookup(double value) const;
    // The preset's stops and 2048 colours; particle colours must be redrawn.
    void setPreset(GradientPreset preset);
    // Spectrum's 2048 colours unless the gradient already has a table;
    // a gradient with stops but no table keeps its stops.
    void ensureTable();

    // The .rgb file content: count, then position and colour per stop.
    std::string toText() const;
    // Reads the first line of an .rgb file; stops stay in file order and
    // the table is not regenerated. Clears first, so text that cannot be
    // read leaves an empty gradient; always true.
    bool fromText(const std::string& text);

    const std::list<GradientStop>& stops() const { return stops_; }
    int nextId() const { return nextId_; }
    int colourCount() const { return colourCount_; }
    // Counts the times the stops were replaced whole (clear, a preset, a
    // file), so that an editor kept open knows its stops are stale.
    std::uint64_t revision() const { return revision_; }
    double step() const { return step_; }
    const std::vector<double>& red() const { return red_; }
    const std::vector<double>& green() const { return green_; }
    const std::vector<double>& blue() const { return blue_; }

private:
    void appendStop(double position, double red, double green, double blue);
    void dropTable();
    void interpolate();

    std::list<GradientStop> stops_;
    std::uint64_t revision_ = 0;
    int nextId_ = 0;
    int colourCount_ = 0;
    double step_ = 1.0;
    std::vector<double> red_;
    std::vector<double> green_;
    std::vector<double> blue_;
};

// The program's one gradient; everything changes it in place.
Gradient& currentGradient();

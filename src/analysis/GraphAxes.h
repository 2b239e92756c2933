#pragma once

// One axis of a graph: its data range, the spacing of its major grid lines
// (tick) split into subdivisions for the minor grid, and whether its major
// lines carry labels. The setters keep the last good value when given one
// that cannot be drawn.
struct GraphAxis {
    double min = 0;
    double max = 1;
    // In plot units; the plot is the unit square.
    double length = 1;
    double direction = 1;
    double tick = 0.1;
    int subdivisions = 1;
    double lineWidth = 1;
    bool showLabels = true;

    // Taken only when min <= max, both finite.
    void setRange(double low, double high);
    // Taken as its absolute value, only when non-zero and finite.
    void setTick(double value);
    // Zero is ignored.
    void setSubdivisions(int value);
    void setLineWidth(double value);
    // Plot units per data unit; 1 for a range of zero width.
    double scale() const;
};

// The x and y axes of a graph, and a z axis that the 2-D view never shows.
struct GraphAxes {
    GraphAxis x{.min = 0, .max = 50, .tick = 5, .subdivisions = 5};
    GraphAxis y{.min = 0, .max = 1, .tick = 0.1, .subdivisions = 2};
    GraphAxis z{.min = 0, .max = 1, .tick = 0.1, .subdivisions = 1};
};

#pragma once

#include "analysis/GraphAxes.h"
#include "data/Vec3.h"

#include <array>
#include <string>
#include <vector>

class Gradient;

// Left, bottom, width and height of the plot as fractions of the window;
// every graph window starts with this margin of a tenth around it.
struct PlotRect {
    double left = 0.1;
    double bottom = 0.1;
    double width = 0.8;
    double height = 0.8;
};

// What a graph window shows: a curve with its axes and labels, or a colour
// bar of the current gradient (a legend). No GL here: the window draws it.
class Graph {
public:
    // Kinds of graph: a curve, or a legend of one of the two magnitudes.
    static constexpr int kData = 0;
    static constexpr int kTransVelocityLegend = 1;
    static constexpr int kAngularVelocityLegend = 2;
    // Colour bands of a legend.
    static constexpr int kLegendBands = 100;

    // The points (x, y, 0) pairwise; x from 0 to the largest x, y over its
    // range. Values that are not finite are gaps: they draw no line and do
    // not count for the ranges. False when both lists are empty.
    bool setData(const std::vector<double>& xs, const std::vector<double>& ys);
    // A graph data file: a line with the two labels separated by a tab,
    // then xMin yMin xMax yMax xTick yTick, then x y pairs. False, with the
    // reason in `why`, when the labels or the six numbers cannot be read;
    // what was read before stays.
    bool loadFile(const std::string& path, std::string& why);
    // A colour bar from 0 to `maximum`; kind 0 translational, 1 angular
    // velocity.
    void makeLegend(int kind, double maximum);
    // Each value outside [0, 1] is ignored.
    void setPlotRect(double left, double bottom, double width, double height);

    // A left click: the 3x magnifier on at (x, y) (window fractions, y up),
    // or off when it was on.
    void toggleMagnifier(double x, double y);

    std::string firstLabel = "X Var";
    std::string secondLabel = "Y Var";
    int legendKind = kData;
    double legendMax = 0;
    PlotRect plotRect;
    bool magnified = false;
    double magnifierX = 0;
    double magnifierY = 0;
    GraphAxes axes;
    // y is NaN where the curve has a gap.
    std::vector<Vec3> points;
};

// The curve as comma-separated text: a line of the two labels, then one
// line of x and y per point, to a float's precision; gaps are left out.
std::string curveCsv(const Graph& graph);

// The legend's colours, bottom to top: the gradient at i / 99.
std::array<Vec3, Graph::kLegendBands> legendColours(const Gradient& gradient);

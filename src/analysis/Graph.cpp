/*
 * Fills a Graph with what is to be plotted: a curve from two lists of numbers, a curve from a text
 * file, or the legend of a colour gradient. All three set the axes through setAxis; the file and
 * the legend also replace the labels, which setData leaves alone. A y value that is not finite is
 * kept by setData as NaN, a gap that curveCsv leaves out when it writes the points as text.
 * legendColours samples a gradient for the legend's bands.
 */
#include "analysis/Graph.h"

#include "analysis/Gradient.h"
#include "data/SafeFile.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <limits>
#include <locale>
#include <sstream>

namespace {

// Labels keep what the line buffer they were always read into held.
constexpr std::size_t kLabelLineLength = 254;

// Starts inverted, so the first value sets both ends. A single value gives low == high, which does
// not count as empty.
struct Extent {
    double low = std::numeric_limits<double>::infinity();
    double high = -std::numeric_limits<double>::infinity();
    bool empty() const { return low > high; }
};

// Over the finite values only: the rest are gaps.
Extent extentOf(const std::vector<double>& values)
{
    Extent e;
    for (double v : values) {
        if (std::isfinite(v)) {
            e.low = std::min(e.low, v);
            e.high = std::max(e.high, v);
        }
    }
    return e;
}

// The tokens of a line separated by tabs; runs of tabs count as one.
std::vector<std::string> tabTokens(const std::string& line)
{
    // Only tabs separate, so labels keep their spaces: "a b", two tabs and "c" give "a b" and "c".
    std::vector<std::string> tokens;
    std::istringstream in(line);
    for (std::string token; std::getline(in, token, '\t');)
        if (!token.empty())
            tokens.push_back(token);
    return tokens;
}

void setAxis(GraphAxis& axis, double low, double high, double tick, int subdivisions)
{
    axis.setTick(tick);
    axis.setSubdivisions(subdivisions);
    axis.setLineWidth(1);
    axis.showLabels = true;
    axis.setRange(low, high);
}

}  // namespace

// Pairs the lists up to the shorter one, while the axis ranges come from the whole of each. If
// both are empty the graph stays as it was; if only one is, the old points still go.
bool Graph::setData(const std::vector<double>& xs, const std::vector<double>& ys)
{
    if (xs.empty() && ys.empty())
        return false;
    points.clear();
    std::size_t n = std::min(xs.size(), ys.size());
    points.reserve(n);
    for (std::size_t k = 0; k < n; ++k) {
        float y = std::isfinite(ys[k]) ? static_cast<float>(ys[k]) : std::numeric_limits<float>::quiet_NaN();
        points.push_back({static_cast<float>(xs[k]), y, 0});
    }
    Extent x = extentOf(xs);
    Extent y = extentOf(ys);
    // The x axis starts at 0 whatever the smallest x: values 2 to 10 give the range 0 to 10 with
    // ticks every 2. A list without a finite value leaves its axis unchanged.
    if (!x.empty())
        setAxis(axes.x, 0, x.high, x.high / 5, 2);
    if (!y.empty())
        setAxis(axes.y, y.low, y.high, (y.high - y.low) / 10, 2);
    return true;
}

// Expects a line with two labels separated by a tab, then xMin yMin xMax yMax xTick yTick, then x
// y pairs. The old points and axes survive until all six numbers have been read, but the labels
// are replaced before that, so they can change even when false is returned.
bool Graph::loadFile(const std::string& path, std::string& why)
{
    std::string text, unread;
    if (!readRegularFile(path, std::uint64_t(1) << 30, text, unread)) {
        why = "it cannot be opened (" + unread + ")";
        return false;
    }
    std::istringstream in(std::move(text));
    // Numbers in the file use a decimal point, whatever locale the program runs in.
    in.imbue(std::locale::classic());
    std::string line;
    if (!std::getline(in, line)) {
        why = "it is empty";
        return false;
    }
    line.resize(std::min(line.size(), kLabelLineLength));
    // Files with CRLF line ends leave a carriage return here that would otherwise become part of
    // the second label.
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    std::vector<std::string> labels = tabTokens(line);
    if (!labels.empty())
        firstLabel = labels[0];
    if (labels.size() < 2) {
        why = "its first line holds no two labels separated by a tab";
        return false;
    }
    secondLabel = labels[1];
    double xMin, yMin, xMax, yMax, xTick, yTick;
    if (!(in >> xMin >> yMin >> xMax >> yMax >> xTick >> yTick)) {
        why = "the six numbers of its ranges and ticks are missing or not numbers";
        return false;
    }
    points.clear();
    // Reading ends at the first pair that is not two numbers; what follows is ignored and the load
    // still succeeds, even with no points.
    for (double x, y; in >> x >> y;)
        points.push_back({static_cast<float>(x), static_cast<float>(y), 0});
    setAxis(axes.x, xMin, xMax, xTick, 1);
    setAxis(axes.y, yMin, yMax, yTick, 1);
    return true;
}

void Graph::makeLegend(int kind, double maximum)
{
    legendMax = maximum;
    secondLabel = kind == 0 ? "Translational Velocity Magnitude" : "Angular Velocity Magnitude";
    firstLabel.clear();
    setAxis(axes.x, 0, 1, 1, 1);
    axes.x.showLabels = false;
    setAxis(axes.y, 0, maximum, maximum / 10, 1);
    setPlotRect(0.4, 0.1, 0.4, 0.8);
    // Stored one higher, so kind 0 becomes 1 and stays distinct from 0.
    legendKind = kind + 1;
}

void Graph::setPlotRect(double left, double bottom, double width, double height)
{
    // Each field is judged alone: a value outside 0 to 1, or NaN, keeps the old one while the
    // others still change.
    auto take = [](double& field, double value) {
        if (value >= 0 && value <= 1)
            field = value;
    };
    take(plotRect.left, left);
    take(plotRect.bottom, bottom);
    take(plotRect.width, width);
    take(plotRect.height, height);
}

void Graph::toggleMagnifier(double x, double y)
{
    magnified = !magnified;
    // The position is taken only when switching on; switching off keeps the last one.
    if (magnified) {
        magnifierX = x;
        magnifierY = y;
    }
}

namespace {

// Quoted, with quotes inside doubled, so that any label stays one field.
std::string csvField(const std::string& text)
{
    std::string field = "\"";
    for (char c : text)
        field += c == '"' ? std::string("\"\"") : std::string(1, c);
    return field + "\"";
}

}  // namespace

std::string curveCsv(const Graph& graph)
{
    std::string text = csvField(graph.firstLabel) + "," + csvField(graph.secondLabel) + "\n";
    char line[64];
    for (const Vec3& p : graph.points) {
        if (std::isnan(p.y))
            continue;
        // A float takes at most 13 characters in this format, so a line fits easily.
        std::snprintf(line, sizeof line, "%.7g,%.7g\n", double(p.x), double(p.y));
        text += line;
    }
    return text;
}

std::array<Vec3, Graph::kLegendBands> legendColours(const Gradient& gradient)
{
    std::array<Vec3, Graph::kLegendBands> colours;
    // Dividing by one less than the band count makes the first band the gradient's colour at 0 and
    // the last its colour at 1.
    for (int i = 0; i < Graph::kLegendBands; ++i)
        colours[static_cast<std::size_t>(i)] = gradient.lookup(i / double(Graph::kLegendBands - 1));
    return colours;
}

#include <GL/glew.h>

#include "render/GraphWindow.h"

#include "analysis/Gradient.h"
#include "data/NumberText.h"
#include "platform/GLSurface.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <utility>
#include <vector>

namespace {

// A grid finer than this many lines across the plot would only fill it:
// such a tick draws no grid and no labels.
constexpr double kMostGridLines = 500;

// Positions k * step (plot units) from 0 up to the axis length, the end
// included when rounding puts it a hair beyond.
template <typename Draw>
void alongAxis(const GraphAxis& axis, double step, Draw draw)
{
    double plotStep = step * axis.scale();
    if (!(plotStep > 0) || axis.length / plotStep > kMostGridLines)
        return;
    const double end = axis.length * (1 + 1e-9);
    for (int k = 0; k * plotStep <= end; ++k)
        draw(k, k * plotStep);
}

void lineAcross(bool vertical, double at)
{
    if (vertical) {
        glVertex2d(at, 0);
        glVertex2d(at, 1);
    } else {
        glVertex2d(0, at);
        glVertex2d(1, at);
    }
}

void gridLines(const GraphAxis& axis, bool vertical, bool minor)
{
    const int sub = axis.subdivisions > 0 ? axis.subdivisions : 1;
    glBegin(GL_LINES);
    if (minor)
        alongAxis(axis, axis.tick / sub, [&](int k, double at) {
            if (k % sub != 0)
                lineAcross(vertical, at);
        });
    else
        alongAxis(axis, axis.tick, [&](int, double at) { lineAcross(vertical, at); });
    glEnd();
}

// A tick's value with as many significant digits as tell it from its
// neighbours (at least four); a value a rounding hair from zero is 0.
std::string tickLabel(double value, double tick)
{
    if (std::abs(value) < std::abs(tick) * 1e-9)
        value = 0;
    const double ratio = std::abs(value) / std::abs(tick);
    const int digits = ratio >= 1 ? std::clamp(static_cast<int>(std::ceil(std::log10(ratio))) + 2, 4, 15) : 4;
    return significant(value, digits);
}

// Into the data's coordinates: each axis's range becomes the unit square.
void toData(const GraphAxes& axes)
{
    glScaled(axes.x.scale(), axes.y.scale(), 1);
    glTranslated(-axes.x.min, -axes.y.min, 0);
}

}  // namespace

GraphWindow::GraphWindow(GLSurface& target, Graph g, double textHeight)
    : GLWindow(target), graph(std::move(g)), textHeight_(textHeight)
{
}

bool GraphWindow::makeCurrent()
{
    return surface.makeCurrent();
}

GraphWindow::~GraphWindow()
{
    // The font's lists go with this window's context.
    if (font_.ready())
        surface.makeCurrent();
    font_ = GLFont();
}

bool GraphWindow::InitGL()
{
    if (!GLWindow::InitGL())
        return false;
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0, 1, 0, 1, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    std::string error;
    if (!font_.create("Verdana", textHeight_, true, error))
        showMessage(error);
    return true;
}

bool GraphWindow::needsPicture(int frame) const
{
    if (redrawRequested)
        return true;
    if (std::chrono::steady_clock::now() - drawnAt_ < followInterval)
        return false;
    if (graph.legendKind == Graph::kData)
        return frame != drawnFrame_;
    return legendColours(currentGradient()) != drawnColours_;
}

void GraphWindow::DrawScene()
{
    redrawRequested = false;
    drawnFrame_ = markerFrame;
    drawnAt_ = std::chrono::steady_clock::now();
    if (graph.legendKind != Graph::kData)
        drawnColours_ = legendColours(currentGradient());
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0, 1, 0, 1, -10, 10);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    if (graph.magnified) {
        glScaled(3, 3, 1);
        glTranslated(0.1667 - graph.magnifierX, 0.1667 - graph.magnifierY, 0);
    }
    const PlotRect r = fittedPlot();
    glTranslated(r.left, r.bottom, 0);
    glScaled(r.width, r.height, 1);
    glDisable(GL_DEPTH_TEST);
    glEnable(GL_LINE_SMOOTH);
    glEnable(GL_BLEND);
    glColor4d(0, 0, 0, 0.15);
    glRectd(0, 0, 1, 1);
    drawAxes();
    glPushMatrix();
    toData(graph.axes);
    drawCurve();
    if (graph.legendKind == Graph::kData)
        drawMarker();
    else
        drawLegend();
    glPopMatrix();
    drawLabels(r);
}

// Text is drawn in plot units, kept from stretching with the plot's shape.
void GraphWindow::useLabelAspect(const PlotRect& r)
{
    const double plotAspect = clientWidth * r.width / (clientHeight * r.height);
    font_.aspect = plotAspect > 0 && std::isfinite(plotAspect) ? plotAspect : 1;
}

std::vector<std::pair<std::string, double>> GraphWindow::tickLabels(const GraphAxis& axis) const
{
    std::vector<std::pair<std::string, double>> labels;
    if (axis.showLabels)
        alongAxis(axis, axis.tick,
                  [&](int k, double at) { labels.emplace_back(tickLabel(axis.min + k * axis.tick, axis.tick), at); });
    return labels;
}

// The plot moves right as far as its widest value label needs (up to half
// the window), so no label is cut at the window's edge. The text shrinks
// with the plot, so the first estimate is enough.
PlotRect GraphWindow::fittedPlot()
{
    PlotRect r = graph.plotRect;
    if (!font_.ready())
        return r;
    useLabelAspect(r);
    double widest = 0;
    for (const auto& label : tickLabels(graph.axes.y))
        widest = std::max(widest, font_.textWidth(label.first));
    const double needed = (widest + 0.03) * r.width;
    const double right = r.left + r.width;
    if (needed > r.left) {
        r.left = std::min(needed, right / 2);
        r.width = right - r.left;
    }
    return r;
}

void GraphWindow::drawAxes() const
{
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    const GraphAxes& axes = graph.axes;
    glColor4d(0.25, 0.25, 0.25, 0.25);
    glLineWidth(static_cast<GLfloat>(axes.x.lineWidth / 2));
    gridLines(axes.x, true, true);
    gridLines(axes.y, false, true);
    glColor4d(0.5, 0.5, 0.5, 0.5);
    glLineWidth(static_cast<GLfloat>(axes.x.lineWidth));
    gridLines(axes.x, true, false);
    gridLines(axes.y, false, false);
    glColor4d(0, 1, 0, 0.25);
    glLineWidth(1);
    glBegin(GL_LINE_LOOP);
    glVertex2d(0, 0);
    glVertex2d(1, 0);
    glVertex2d(1, 1);
    glVertex2d(0, 1);
    glEnd();
}

// One strip per run of points between gaps.
void GraphWindow::drawCurve() const
{
    const std::vector<Vec3>& points = graph.points;
    if (points.empty())
        return;
    glColor3d(1, 1, 1);
    // Smoothed, segments far shorter than a pixel cover almost nothing and
    // a dense curve would fade away.
    const bool dense = points.size() > static_cast<std::size_t>(std::max(clientWidth, 1));
    if (dense)
        glDisable(GL_LINE_SMOOTH);
    glEnableClientState(GL_VERTEX_ARRAY);
    glVertexPointer(3, GL_FLOAT, sizeof(Vec3), points.data());
    std::size_t start = 0;
    for (std::size_t k = 0; k <= points.size(); ++k) {
        if (k < points.size() && !std::isnan(points[k].y))
            continue;
        if (k > start)
            glDrawArrays(GL_LINE_STRIP, GLint(start), GLsizei(k - start));
        start = k + 1;
    }
    glDisableClientState(GL_VERTEX_ARRAY);
    glEnable(GL_LINE_SMOOTH);
}

void GraphWindow::drawMarker() const
{
    if (markerFrame < 0 || static_cast<std::size_t>(markerFrame) >= graph.points.size())
        return;
    const Vec3& p = graph.points[static_cast<std::size_t>(markerFrame)];
    if (std::isnan(p.y))
        return;
    glEnable(GL_POINT_SMOOTH);
    glPointSize(7);
    glColor3d(1, 0, 0);
    glBegin(GL_POINTS);
    glVertex2f(p.x, p.y);
    glEnd();
    glColor4d(1, 0, 0, 0.5);
    glBegin(GL_LINES);
    glVertex2d(p.x, graph.axes.y.min);
    glVertex2d(p.x, graph.axes.y.max);
    glEnd();
}

// The current gradient as it was when the picture began.
void GraphWindow::drawLegend() const
{
    const auto& colours = drawnColours_;
    const double top = Graph::kLegendBands - 1;
    glBegin(GL_QUAD_STRIP);
    for (int i = 0; i < Graph::kLegendBands; ++i) {
        const Vec3& c = colours[static_cast<std::size_t>(i)];
        glColor3f(c.x, c.y, c.z);
        glVertex3d(1, i * graph.legendMax / top, 0.1);
        glVertex3d(0, i * graph.legendMax / top, 0.1);
    }
    glEnd();
}

void GraphWindow::drawLabels(const PlotRect& r)
{
    if (!font_.ready())
        return;
    glColor3d(1, 1, 1);
    useLabelAspect(r);
    for (const auto& [text, at] : tickLabels(graph.axes.x))
        font_.draw(text, at, -0.01, 0, GLFont::kCentre + GLFont::kTop);
    for (const auto& [text, at] : tickLabels(graph.axes.y))
        font_.draw(text, -0.01, at, 0, GLFont::kRight + GLFont::kMiddle);
    font_.draw(graph.firstLabel, 0.5, 1.04, 0, GLFont::kCentre);
    glPushMatrix();
    glRotated(-90, 0, 0, 1);
    font_.aspect = 1 / font_.aspect;
    font_.draw(graph.secondLabel, -0.5, 1.03, 0, GLFont::kCentre);
    glPopMatrix();
}

void GraphWindow::MouseDown(MouseButton button, int x, int y)
{
    dragging_ = true;
    redrawRequested = true;
    if (button == MouseButton::Right) {
        button_ = 2;
        graph.magnified = false;
        return;
    }
    button_ = 1;
    if (clientWidth > 0 && clientHeight > 0)
        graph.toggleMagnifier(x / double(clientWidth), 1 - y / double(clientHeight));
}

void GraphWindow::MouseMove(int x, int y)
{
    if (!dragging_ || button_ != 1 || !graph.magnified || clientWidth <= 0 || clientHeight <= 0)
        return;
    graph.magnifierX = x / double(clientWidth);
    graph.magnifierY = 1 - y / double(clientHeight);
    redrawRequested = true;
}

void GraphWindow::MouseUp()
{
    dragging_ = false;
}

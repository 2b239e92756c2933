#pragma once

#include "analysis/Graph.h"
#include "render/GLFont.h"
#include "render/GLWindow.h"
#include "render/MouseButton.h"

#include <array>
#include <chrono>
#include <functional>
#include <string>
#include <utility>
#include <vector>

// A small window of its own that plots a Graph in 2-D: grid, tick labels,
// the curve with a marker at the view's current frame, or a legend's colour
// bar, with outline-font labels and a 3x magnifier.
class GraphWindow : public GLWindow {
public:
    // textHeight: the labels' height as a share of the plot.
    GraphWindow(GLSurface& surface, Graph graph, double textHeight);
    // Frees the GL objects with the window's context current.
    ~GraphWindow() override;

    // The GL window's set-up, an orthographic unit square, and the font.
    bool InitGL() override;
    void DrawScene() override;
    // Whether a picture is due with the view at `frame`: one was asked for,
    // or, at most once a followInterval, a data graph's marker moved or a
    // legend's gradient changed.
    bool needsPicture(int frame) const;
    // False when the window's context cannot be made current.
    bool makeCurrent();

    // Window pixels with y down. A left press toggles the magnifier at the
    // pointer, which then follows a left drag; a right press turns it off.
    void MouseDown(MouseButton button, int x, int y);
    void MouseMove(int x, int y);
    void MouseUp();

    Graph graph;
    // The view's frame, marked on a data graph; -1: none.
    int markerFrame = -1;
    // Closed by the user: the application deletes the window next time.
    bool closed = false;
    // The window needs a picture whatever it shows (resized, uncovered,
    // clicked).
    bool redrawRequested = true;
    // A marker that moves ten times a second follows playback well enough,
    // and the view keeps its pace.
    std::chrono::steady_clock::duration followInterval = std::chrono::milliseconds(100);
    // What takes the window off the screen once this object, with its GL
    // objects, is gone.
    std::function<void()> destroyWindow;

private:
    void drawAxes() const;
    void drawCurve() const;
    void drawMarker() const;
    void drawLegend() const;
    void drawLabels(const PlotRect& r);
    void useLabelAspect(const PlotRect& r);
    std::vector<std::pair<std::string, double>> tickLabels(const GraphAxis& axis) const;
    PlotRect fittedPlot();

    GLFont font_;
    // What the last picture showed.
    int drawnFrame_ = -2;
    std::chrono::steady_clock::time_point drawnAt_;
    std::array<Vec3, Graph::kLegendBands> drawnColours_{};
    double textHeight_;
    bool dragging_ = false;
    int button_ = 0;
};

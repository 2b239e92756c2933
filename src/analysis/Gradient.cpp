#include "analysis/Gradient.h"

#include "data/ParticleSystem.h"

#include <algorithm>
#include <iterator>
#include <locale>
#include <span>
#include <sstream>

namespace {

constexpr int kPresetColours = 2048;

struct PresetStop {
    double position;
    float red, green, blue;
};

constexpr PresetStop kSpectrum[] = {{0.0, 0, 0, 1}, {0.33, 0, 1, 0}, {0.66, 1, 1, 0}, {1.0, 1, 0, 0}};
constexpr PresetStop kGreyscale[] = {{0.0, 0, 0, 0}, {1.0, 1, 1, 1}};
constexpr PresetStop kThermal[] = {{0.0, 0, 0, 0}, {0.33, 1, 0, 0}, {0.66, 1, 1, 0}, {1.0, 1, 1, 1}};

std::span<const PresetStop> presetStops(GradientPreset preset)
{
    switch (preset) {
    case GradientPreset::Greyscale: return kGreyscale;
    case GradientPreset::Thermal: return kThermal;
    default: return kSpectrum;
    }
}

// NaN, which stops with overflowing components can produce, becomes 0 too.
double clampUnit(double v)
{
    if (v > 1.0)
        return 1.0;
    return v >= 0.0 ? v : 0.0;
}

}  // namespace

void Gradient::clear()
{
    stops_.clear();
    ++revision_;
    nextId_ = 0;
    dropTable();
}

void Gradient::dropTable()
{
    red_.clear();
    green_.clear();
    blue_.clear();
    colourCount_ = 0;
    step_ = 1.0;
}

void Gradient::appendStop(double position, double red, double green, double blue)
{
    stops_.push_back({nextId_++, position, red, green, blue});
}

int Gradient::addStop(double position, float red, float green, float blue)
{
    int id = nextId_;
    appendStop(position, red, green, blue);
    // list::sort is stable: a stop joins the end of its equals.
    stops_.sort([](const GradientStop& a, const GradientStop& b) { return a.position < b.position; });
    return id;
}

GradientStop Gradient::removeStop(int id)
{
    auto it = std::find_if(stops_.begin(), stops_.end(), [id](const GradientStop& s) { return s.id == id; });
    if (it == stops_.end())
        return {};
    GradientStop removed = *it;
    stops_.erase(it);
    return removed;
}

void Gradient::generate(int count)
{
    dropTable();
    if (count < 1)
        return;
    colourCount_ = count;
    step_ = 1.0 / (count - 1);
    // Without stops the table is white: callers rely on colourCount valid colours.
    red_.assign(count, 1.0);
    green_.assign(count, 1.0);
    blue_.assign(count, 1.0);
    if (!stops_.empty())
        interpolate();
}

// Deliberately incremental, so that tables match those made before: the
// running colour is never reset to a stop's, at most one stop is passed per
// entry, and x is summed rather than multiplied.
void Gradient::interpolate()
{
    auto end = stops_.begin();
    double r = end->red, g = end->green, b = end->blue;
    double dr = 0.0, dg = 0.0, db = 0.0;
    double x = 0.0;
    for (int i = 0; i < colourCount_; ++i) {
        red_[i] = clampUnit(r);
        green_[i] = clampUnit(g);
        blue_[i] = clampUnit(b);
        x += step_;
        if (x >= end->position) {
            auto next = std::next(end);
            dr = dg = db = 0.0;
            if (next != stops_.end()) {
                double d = (next->position - end->position) / step_;
                if (d == 0.0) {
                    // Coincident stops: a hard edge. Dividing by d would give
                    // infinite or NaN increments that poison the rest.
                    r = next->red;
                    g = next->green;
                    b = next->blue;
                } else {
                    dr = (next->red - end->red) / d;
                    dg = (next->green - end->green) / d;
                    db = (next->blue - end->blue) / d;
                }
                end = next;
            }
        }
        r += dr;
        g += dg;
        b += db;
    }
}

Vec3 Gradient::lookup(double value) const
{
    // No table yet: white, as an empty gradient generates.
    if (colourCount_ == 0)
        return {1.0f, 1.0f, 1.0f};
    // Bounded in double: a huge or NaN value must not reach the int conversion.
    double scaled = value / step_;
    int index = 0;
    if (scaled >= colourCount_ - 1)
        index = colourCount_ - 1;
    else if (scaled > 0.0)
        index = static_cast<int>(scaled);
    return {static_cast<float>(red_[index]), static_cast<float>(green_[index]), static_cast<float>(blue_[index])};
}

void Gradient::setPreset(GradientPreset preset)
{
    clear();
    for (const PresetStop& s : presetStops(preset))
        addStop(s.position, s.red, s.green, s.blue);
    generate(kPresetColours);
    frameCacheValid = false;
}

void Gradient::ensureTable()
{
    if (colourCount_ > 0)
        return;
    // Stops read from a file but not yet generated stay: adding Spectrum's
    // to them would mix the two gradients.
    if (stops_.empty()) {
        for (const PresetStop& s : kSpectrum)
            addStop(s.position, s.red, s.green, s.blue);
    }
    generate(kPresetColours);
}

std::string Gradient::toText() const
{
    std::ostringstream out;
    out.imbue(std::locale::classic());
    out << stops_.size() << ' ';
    for (const GradientStop& s : stops_)
        out << s.position << ' ' << s.red << ' ' << s.green << ' ' << s.blue << ' ';
    return out.str();
}

bool Gradient::fromText(const std::string& text)
{
    clear();
    std::istringstream in(text.substr(0, text.find('\n')));
    in.imbue(std::locale::classic());
    int count = 0;
    in >> count;
    double position, red, green, blue;
    for (int i = 0; i < count && in >> position >> red >> green >> blue; ++i)
        appendStop(position, red, green, blue);
    return true;
}

Gradient& currentGradient()
{
    // Spectrum from the start, whatever uses it first (the Gradient
    // Creator before any data, a test volume drawn without particles).
    static Gradient gradient = [] {
        Gradient spectrum;
        spectrum.ensureTable();
        return spectrum;
    }();
    return gradient;
}

/*
 * Applies one extra input to a loaded ParticleSystem and prints what was stored as a result.
 * Descriptors and surface maps go through reader objects, which are waited for until they are
 * finished before their results are read; colour maps and vector files are loaded by direct calls.
 * Results go to the given stream and reasons for failure to stderr, so the caller can place the
 * results where it likes.
 */
#include "Extras.h"

#include "data/ColorMap.h"
#include "data/DataMaxima.h"
#include "data/ParticleSystem.h"
#include "data/SurfaceMap.h"
#include "data/VectorFile.h"
#include "render/ShapeLibrary.h"
#include "scene/DescriptorReader.h"
#include "scene/SceneControls.h"

#include <chrono>
#include <iostream>
#include <sstream>
#include <thread>

namespace {

// What a descriptor asked of the camera and the view, as text.
struct PrintedControls : SceneControls {
    // Each call appends a fragment ending in a semicolon, so the text also shows the order in
    // which the controls were called.
    std::ostringstream text;
    // The axis indexes the letters "xyz" and so must be 0, 1 or 2. The second argument is not
    // printed.
    void viewAlongAxis(int axis, int) override
    {
        text << " view along "
             << "xyz"[axis] << ";";
    }
    void setProjection(int p) override { text << (p ? " orthographic;" : " perspective;"); }
    void setDrawAxes(bool on) override { text << (on ? " axes on;" : " axes off;"); }
    void addMarkedParticle(int n) override { text << " mark " << n << ";"; }
};

std::string colorText(const ParticleRecord& r)
{
    // Without a pattern colour the stored currentColor is left out.
    if (!r.hasPatternColor)
        return "no colour";
    std::ostringstream s;
    s << "colour (" << r.currentColor.x << ", " << r.currentColor.y << ", " << r.currentColor.z << ")";
    return s.str();
}

// printAssignment() compares this text to find its runs, so a field added here also splits runs
// that differ in it.
std::string shapeText(const ParticleRecord& r)
{
    std::ostringstream s;
    s << "lists " << r.shapeLists << ", radius " << r.radius << ", " << colorText(r)
      << (r.allowTransparency ? ", may be translucent" : ", opaque")
      << (r.sphereLike ? ", sphere-like" : ", not sphere-like");
    return s.str();
}

// One line per run of particles that took the same shape.
void printAssignment(const ParticleSystem& system, std::ostream& out)
{
    int n = system.particleCount();
    // Each pass prints one run and continues after its end. Shapes A A B give "particles 0-1" and
    // "particles 2-2"; with no particles nothing is printed.
    for (int first = 0; first < n;) {
        std::string shape = shapeText(system.record(first));
        int last = first;
        // The bound is tested first, so no record past the last particle is read.
        while (last + 1 < n && shapeText(system.record(last + 1)) == shape)
            ++last;
        out << "  particles " << first << "-" << last << ": " << shape << "\n";
        first = last + 1;
    }
}

// Blocks until the reader sets finished; there is no time limit. The short sleep keeps the wait
// from taking up a processor core.
void waitFor(const ParticleDataReader& job)
{
    while (!job.finished)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

void printSurfaceMaps(const ParticleSystem& system, std::ostream& out)
{
    // Particles may hold different numbers of maps, so the largest number is reported, or 0 when
    // there are none.
    std::size_t frames = 0;
    for (int i = 0; i < system.particleCount(); ++i)
        frames = std::max(frames, system.record(i).surfaceMaps.size());
    out << "Surface maps: " << surfaceMapResolution << " x " << surfaceMapResolution << " cells, " << frames
        << " frames, maximum " << surfaceMapMaximum << "\n";
}

}  // namespace

bool inspectDescriptor(ParticleSystem& system, DataLock& lock, const std::string& name, std::ostream& out)
{
    // Declared before the library, which is given its address: locals are destroyed in reverse
    // order, so the backend outlives it.
    CountingListBackend lists;
    ShapeLibrary library(&lists);
    PrintedControls controls;
    DescriptorReader reader(lock);
    bool ok = reader.parseDescriptor(system, controls, &library, name);
    // The wait comes before ok is tested, so the type count and the failure text are read from a
    // finished reader on both paths.
    waitFor(reader);
    out << "Descriptor: " << reader.typesBuilt() << " types built";
    if (!ok) {
        // Ends the line begun above, so the number of types built is still shown for a descriptor
        // that failed.
        out << "\n";
        std::cerr << "granulux-inspect: " << reader.failure() << "\n";
        return false;
    }
    out << ", " << library.rows() << " rows\n";
    printAssignment(system, out);
    const ParticleRecord& s = system.staticObject();
    // Lists and colour are printed only for a static object that is not hidden.
    out << "Static object: "
        << (s.markState == kHidden ? "hidden" : "shown, lists " + std::to_string(s.shapeLists) + ", " + colorText(s))
        << "\n";
    out << "Scene:" << (reader.sceneSeen() ? controls.text.str() : " none") << "\n";
    // The descriptor named a surface-map file. A failure in it is reported, yet the maps that were
    // stored are still printed.
    if (!reader.mapFileName().empty()) {
        if (!reader.failure().empty())
            std::cerr << "granulux-inspect: " << reader.failure() << "\n";
        printSurfaceMaps(system, out);
    }
    // ok was true to get here, but the reader can still hold a failure, so that decides the
    // result.
    return reader.failure().empty();
}

bool inspectColorMap(ParticleSystem& system, const std::string& name, bool persistent, std::ostream& out)
{
    // The result is kept for the end, so that the keys stored before a failure are printed too.
    bool ok = loadColorMap(system, name, persistent);
    std::size_t keys = 0;
    int coloured = 0;
    for (int i = 0; i < system.particleCount(); ++i) {
        keys += system.record(i).colorKeys.size();
        // The comparison adds 1 for a particle that has at least one key.
        coloured += !system.record(i).colorKeys.empty();
    }
    out << "Colour map (" << (persistent ? "persistent" : "not persistent") << "): " << keys << " keys, " << coloured
        << " particles with keys\n";
    // Only the first ten particles are listed; the totals above cover them all.
    const int shown = std::min(system.particleCount(), 10);
    for (int i = 0; i < shown; ++i) {
        out << "  particle " << i << ":";
        for (const Vec3& c : system.record(i).colorKeys)
            out << " (" << c.x << " " << c.y << " " << c.z << ")";
        out << "\n";
    }
    if (!ok)
        std::cerr << "granulux-inspect: the colour map \"" << name
                  << "\" could not be read to its end (missing file, or a particle number out of range)\n";
    return ok;
}

bool inspectVectors(ParticleSystem& system, const std::string& name, std::ostream& out)
{
    // Nothing is printed to the result stream when the load fails.
    if (!loadVectorFile(system.vectorField, name)) {
        std::cerr << "granulux-inspect: cannot open the vector file \"" << name << "\"\n";
        return false;
    }
    out << "Vector frames: " << system.vectorField.frameCount() << " (points:";
    for (int k = 0; k < system.vectorField.frameCount(); ++k)
        out << " " << system.vectorField.frame(k).positions.size();
    out << "), largest vector " << dataMaxFieldVector << "\n";
    return true;
}

bool inspectSurfaceMap(ParticleSystem& system, DataLock& lock, const std::string& name, int resolution,
                       std::ostream& out)
{
    ParticleDataReader job(lock);
    // A job that did not start is not waited for, since finished might then never be set.
    if (!job.startSurfaceMapJob(system, name, resolution)) {
        std::cerr << "granulux-inspect: cannot start the surface-map load\n";
        return false;
    }
    waitFor(job);
    // Printed before the failure is looked at, so a partly loaded file still shows what it stored.
    printSurfaceMaps(system, out);
    if (!job.failure().empty())
        std::cerr << "granulux-inspect: " << job.failure() << "\n";
    return job.failure().empty();
}

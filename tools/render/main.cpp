// granulux-render: draws one frame of a run with the program's own renderer
// on a headless GL surface and writes it as a PNG, without any window.

#include "analysis/VolumeData.h"
#include "data/DataMaxima.h"
#include "data/GzParticleDataReader.h"
#include "data/ParticleSystem.h"
#include "output/PngFile.h"
#include "platform/ProgramFolder.h"
#include "platform/headless/HeadlessSurface.h"
#include "render/BmpTexture.h"
#include "render/GLListBackend.h"
#include "render/MarkerCrossLists.h"
#include "render/RenderSettings.h"
#include "render/SceneRenderer.h"
#include "render/ShapeLibrary.h"
#include "render/SphereShaders.h"
#include "render/gl/GLCapabilities.h"
#include "render/gl/GLObjects.h"
#include "scene/DescriptorReader.h"
#include "scene/SceneControls.h"
#include "viewer/OrbitCamera.h"
#include "viewer/RunBox.h"

#include <chrono>
#include <cstdlib>
#include <iostream>
#include <optional>
#include <string>
#include <thread>
#include <utility>

namespace {

// Holds the defaults that parseOptions overwrites. A repeated option keeps its last value, except
// --pick, which adds an entry each time. An empty descriptor, surfaceMap or volume means the
// option was not given, and main skips that step.
struct Options {
    std::string file;
    std::string descriptor;
    std::string out = "frame.png";
    int frame = 0;
    int width = 1280;
    int height = 1024;
    int quality = 1;
    int scheme = 0;
    int samples = 0;
    // Empty means no shader was asked for, which lets applyDrawingMode leave the system's present
    // choice alone.
    std::optional<SphereShader> shader;
    bool points = false;
    // --pick X Y: the particle drawn at that pixel (y down from the top row).
    std::vector<std::pair<int, int>> picks;
    bool visible = false;
    std::string surfaceMap;
    // Only read when surfaceMap is set; on its own it has no effect.
    int resolution = 10;
    std::string volume;
    bool testVolume = false;
};

const char* kUsage = "usage: granulux-render FILE [options]   (-h, --help, -?: this text)\n"
                     "  Draws one frame of FILE (plain or gzip) headlessly and writes a PNG.\n"
                     "  --descriptor XML   applies a particle descriptor first\n"
                     "  --frame K          the frame to draw (default 0; -1 draws no particles)\n"
                     "  --size WxH         picture size in pixels (default 1280x1024)\n"
                     "  --quality Q        geometry quality 0 (low) to 4 (ultra-high), default 1\n"
                     "  --scheme S         colour scheme: 0 white, 2 velocity, 3 rotational velocity, 4 position\n"
                     "  --samples N        multisampling: N samples per pixel for smooth edges (default 0)\n"
                     "  --shader NAME      draws sphere-like particles as shaded sprites: phong, phong-outlines,\n"
                     "                     basic, cartoon, radial-sprite, perspective-correct, velocity-glyph,\n"
                     "                     velocity-glyph-scaled, velocity-motion-blur\n"
                     "  --points           draws every particle as a plain point\n"
                     "  --surfacemap FILE  colours the particles that have a map over their surface\n"
                     "  --resolution M     the map's grid size, M x M values per particle (default 10)\n"
                     "  --volume FILE.raw  draws the volume of a .raw file as a translucent cloud\n"
                     "  --test-volume      draws the built-in test ball as a volume\n"
                     "  --out FILE.png     where to write the picture (default frame.png)\n"
                     "  --pick X Y         prints \"pick X Y: INDEX\", the particle drawn at pixel (X, Y) of the\n"
                     "                     picture (0 0 is the top left), or \"pick X Y: none\"; may be repeated\n"
                     "  --visible          prints \"visible: N occluded: M\", how many particles show at least\n"
                     "                     one pixel and how many are drawn in the view but wholly hidden\n";

// Accepts text only if all of it is a decimal number within low to high, both included; out is
// written only on success.
bool toInt(const std::string& text, int& out, int low, int high)
{
    char* end = nullptr;
    long v = std::strtol(text.c_str(), &end, 10);
    // The empty test is needed because strtol on "" stops at the terminator, which would otherwise
    // pass as a clean 0. For "12x" the end pointer rests on the x, so the text is refused.
    if (text.empty() || *end != '\0' || v < low || v > high)
        return false;
    out = static_cast<int>(v);
    return true;
}

bool toShader(const std::string& name, std::optional<SphereShader>& out)
{
    out = sphereShaderNamed(name);
    return out.has_value();
}

// Splits at the first x: "1280x1024" has it at index 4, giving "1280" and "1024". Each side must
// be 1 to 16384. When only the height is bad, w has already been changed, so callers must drop
// both on false.
bool toSize(const std::string& text, int& w, int& h)
{
    auto x = text.find('x');
    return x != std::string::npos && toInt(text.substr(0, x), w, 1, 16384) && toInt(text.substr(x + 1), h, 1, 16384);
}

// 0 when the options were read; otherwise the exit code (-1: help shown).
int parseOptions(int argc, char** argv, Options& o)
{
    // Each branch that takes a value moves i past it, so the loop's own ++i lands on the next
    // option.
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        // Only a look ahead: the value is not consumed here, and it is "" when the option comes
        // last. The numeric options then fail in toInt, while the path options fail their
        // !value.empty() test and fall through to the final else.
        std::string value = i + 1 < argc ? argv[i + 1] : "";
        bool ok = true;
        // The comma operator prints first and then yields the exit code; the same form is used for
        // the errors in this program.
        if (a == "-h" || a == "--help" || a == "-?")
            return std::cout << kUsage, -1;
        if (a == "--descriptor" && !value.empty())
            o.descriptor = argv[++i];
        else if (a == "--out" && !value.empty())
            o.out = argv[++i];
        else if (a == "--frame")
            ok = toInt(value, o.frame, -1, 2147483647), ++i;
        else if (a == "--size")
            ok = toSize(value, o.width, o.height), ++i;
        else if (a == "--quality")
            ok = toInt(value, o.quality, 0, 4), ++i;
        else if (a == "--scheme")
            ok = toInt(value, o.scheme, 0, 4), ++i;
        else if (a == "--samples")
            ok = toInt(value, o.samples, 0, 64), ++i;
        else if (a == "--shader" && !toShader(value, o.shader))
            return std::cerr << "granulux-render: unknown shader \"" << value << "\"\n" << kUsage, 2;
        else if (a == "--shader")
            ++i;
        else if (a == "--surfacemap" && !value.empty())
            o.surfaceMap = argv[++i];
        else if (a == "--resolution")
            ok = toInt(value, o.resolution, 1, 1000), ++i;
        else if (a == "--volume" && !value.empty())
            o.volume = argv[++i];
        else if (a == "--test-volume")
            o.testVolume = true;
        else if (a == "--points")
            o.points = true;
        else if (a == "--pick") {
            // The only option with two values, so y is fetched separately and i moves by 2. The
            // pair is stored before ok is tested, which does no harm because a failed parse ends
            // the program.
            std::pair<int, int> p;
            std::string y = i + 2 < argc ? argv[i + 2] : "";
            ok = toInt(value, p.first, -2147483647, 2147483647) && toInt(y, p.second, -2147483647, 2147483647);
            o.picks.push_back(p);
            i += 2;
        } else if (a == "--visible")
            o.visible = true;
        else if (a[0] != '-' && o.file.empty())
            o.file = a;
        else
            ok = false;
        // Also reached by a second plain file name, since only the first one fills o.file.
        if (!ok)
            return std::cerr << "granulux-render: bad or incomplete option " << a << "\n" << kUsage, 2;
    }
    if (o.file.empty())
        return std::cerr << kUsage, 2;
    return 0;
}

// A descriptor's scene settings go straight to the camera; a still picture
// flies to the asked axis at once.
struct CameraControls : SceneControls {
    explicit CameraControls(OrbitCamera& c) : camera(c) {}
    // Passes 0 in place of the duration-like second argument, which is ignored, because there are
    // no later frames in which a flight could finish.
    void viewAlongAxis(int axis, int) override { camera.StartViewAlongAxis(axis, 0); }
    void setProjection(int p) override { camera.projection = p; }
    // Unlike the two settings above, this goes to the global renderSettings and not to the camera.
    void setDrawAxes(bool on) override { renderSettings.drawAxes = on; }
    void addMarkedParticle(int) override {}
    // Not owned; the camera must outlive this object, as it does in main.
    OrbitCamera& camera;
};

// Starts the load and blocks until it ends, so the caller may ask for frameCount() right after.
// False means a message has already been printed.
bool load(ParticleSystem& system, DataLock& lock, const std::string& name)
{
    auto reader = makeDataReader(lock, name);
    if (!reader->startFreshLoad(system, name))
        return std::cerr << "granulux-render: cannot start loading \"" << name << "\"\n", false;
    // The reader is local to this function, so returning before finished is set would destroy it
    // during the load. The failure text is read only after that.
    while (!reader->finished)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    if (!reader->failure().empty())
        return std::cerr << "granulux-render: " << reader->failure() << "\n", false;
    return true;
}

// Same start, wait and check pattern as load, but it adds to a system whose particles are already
// loaded, so it must run after load.
bool loadSurfaceMap(ParticleSystem& system, DataLock& lock, const Options& o)
{
    ParticleDataReader reader(lock);
    if (!reader.startSurfaceMapJob(system, o.surfaceMap, o.resolution))
        return std::cerr << "granulux-render: cannot start loading \"" << o.surfaceMap << "\"\n", false;
    while (!reader.finished)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    if (!reader.failure().empty())
        return std::cerr << "granulux-render: " << reader.failure() << "\n", false;
    return true;
}

// Runs after the descriptor has been read. The shader is replaced only if one was named, whereas
// kUsePoints is written every time, so leaving out --points switches it off.
void applyDrawingMode(ParticleSystem& system, const Options& o)
{
    if (o.shader)
        chooseSphereShader(system, *o.shader);
    system.setOption(kUsePoints, o.points);
}

}  // namespace

int main(int argc, char** argv)
{
    Options o;
    // Help comes back as -1 and becomes exit code 0; a bad command line keeps its 2.
    if (int code = parseOptions(argc, argv, o))
        return code < 0 ? 0 : code;

    std::string error;
    // Created first because the drawing objects below depend on it, and so destroyed last, after
    // the renderer, the texture and the lists. The sample count has to be known here.
    auto surface = HeadlessSurface::create(o.width, o.height, o.samples, error);
    if (!surface)
        return std::cerr << "granulux-render: " << error << "\n", 1;
    GLListBackend lists(*surface);
    ShapeLibrary library(&lists);
    MarkerCrossLists crosses;
    geometryQuality = o.quality;

    DataLock lock;
    ParticleSystem system(lock);
    g_particleSystem = &system;
    if (!load(system, lock, o.file))
        return 1;
    // Valid frames end at frameCount() - 1: with 3 frames, --frame 3 stops here. A run without
    // frames is refused even for the default frame 0.
    if (o.frame >= system.frameCount())
        return std::cerr << "granulux-render: frame " << o.frame << " is not loaded (" << system.frameCount()
                         << " frames)\n",
               1;

    OrbitCamera camera;
    camera.SetViewDefaults();
    // The cast avoids integer division: 1280 / 1024 must give 1.25, not 1.
    camera.aspect = static_cast<double>(o.width) / o.height;
    // Without a box the view defaults stay in force. Framing comes before the descriptor, so that
    // camera settings in the descriptor are applied on top of it.
    if (std::optional<RunBox> box = firstRunBox(system)) {
        system.autoSetVectors(renderSettings.vectors, box->extent());
        camera.dataReach = runReach(system, box->margin);
        camera.FrameBox(box->low, box->high, box->margin, 0.85);
    }
    if (!o.descriptor.empty()) {
        CameraControls controls(camera);
        DescriptorReader reader(lock);
        if (!reader.parseDescriptor(system, controls, &library, o.descriptor))
            return std::cerr << "granulux-render: " << reader.failure() << "\n", 1;
        // controls and reader live in this block, so the wait keeps both alive until the reader is
        // done.
        while (!reader.finished)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }

    if (!o.surfaceMap.empty() && !loadSurfaceMap(system, lock, o))
        return 1;
    if (!o.volume.empty() || o.testVolume) {
        VolumeData& volume = currentVolume();
        // A load that fails with a message ends the program; a message from a load that succeeded
        // is only printed as a warning below. With --test-volume alone nothing is loaded and
        // currentVolume() is drawn as it stands.
        if (!o.volume.empty() && !loadRawVolume(o.volume, volume, error) && !error.empty())
            return std::cerr << "granulux-render: " << error << "\n", 1;
        if (!error.empty())
            std::cerr << "granulux-render: " << error << "\n";
        volume.enabled = true;
    }

    SceneRenderer renderer(system);
    renderer.initGLState();
    // The colour band that surface maps and textures are coloured from.
    Texture band = makeTexture();
    // A missing band only gives a warning, and the picture is still drawn.
    if (!loadBmpTexture(resourcePath("band.bmp").string(), band.get(), GLCapabilities::query().maxTextureSize, error))
        std::cerr << "granulux-render: " << error << "\n";
    // Set after the descriptor, so these values and the command line's colour scheme, even its
    // default 0, replace whatever was set before.
    system.setOption(kUseLighting, 1);
    system.setOption(kUseTextures, 0);
    system.setColorScheme(o.scheme);
    applyDrawingMode(system, o);
    // This one view serves the drawing, the picks and the visibility count, so pixel positions
    // refer to the picture that was written.
    const CameraView view = camera.PrepareView();
    renderer.drawFrame(o.frame, true, view);
    // A volume that could not be drawn is reported, but the PNG is still written and the exit code
    // is unaffected.
    if (std::string failure = renderer.volume().takeFailure(); !failure.empty())
        std::cerr << "granulux-render: " << failure << "\n";
    surface->swapBuffers();
    std::vector<unsigned char> pixels = surface->readPixels();
    if (!writePng(o.out, o.width, o.height, pixels.data(), error))
        return std::cerr << "granulux-render: " << error << "\n", 1;
    std::cout << "Wrote " << o.out << " (" << o.width << "x" << o.height << ", frame " << o.frame << ")\n";
    renderer.selection().setShapeLibrary(&library);
    // Runs once the PNG is on disk, so picking cannot alter it. Answers come in command line
    // order, and a negative index prints as none.
    for (auto [x, y] : o.picks) {
        int index = renderer.selection().pick(system, o.frame, view.matrices, x, y, o.width, o.height, 1);
        std::cout << "pick " << x << " " << y << ": " << (index < 0 ? std::string("none") : std::to_string(index))
                  << "\n";
    }
    if (o.visible) {
        VisibilityOptions count;
        // Only the two totals are wanted here, so marking is turned off.
        count.marks = false;
        VisibilityCounts c = renderer.selection().select(system, o.frame, view.matrices, o.width, o.height, {}, count,
                                                         GLCapabilities::query());
        // Ends with code 1 although the picture and any pick answers have already been delivered.
        if (!c.supported)
            return std::cerr << "granulux-render: visibility selection unsupported: no frame buffer objects\n", 1;
        std::cout << "visible: " << c.visible << " occluded: " << c.occluded << "\n";
    }
    return 0;
}

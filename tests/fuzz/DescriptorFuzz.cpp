// Particle descriptors (XML) parsed onto a small loaded run, their types built
// by the renderer's shape library as the program builds them (without GL),
// and a surface map they name read by its job.

#include "FuzzSupport.h"

#include "render/ShapeLibrary.h"
#include "scene/DescriptorReader.h"
#include "scene/SceneControls.h"

namespace {

struct NoControls : SceneControls {
    void viewAlongAxis(int, int) override {}
    void setProjection(int) override {}
    void setDrawAxes(bool) override {}
    void addMarkedParticle(int) override {}
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string path = writeInput("input.xml", inputText(data, size));
    FuzzRun run;
    loadSmallRun(run);
    ShapeLibrary library;
    NoControls controls;
    DescriptorReader reader(run.lock);
    reader.parseDescriptor(run.system, controls, &library, path);
    waitForJob(reader);
    return 0;
}

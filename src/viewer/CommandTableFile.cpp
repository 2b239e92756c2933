/*
 * Supplies the File menu's commands and their handlers. Most handlers ask for a path, do nothing
 * when the user cancels, and pass the path to the view or to a loader. Data files and descriptors
 * are started as jobs of the view, while vector files and colour maps are read before the handler
 * returns. Handlers that change what is drawn without such a job clear frameCacheValid themselves.
 */
#include "data/ColorMap.h"
#include "data/VectorFile.h"
#include "render/SetAllToSpheres.h"
#include "scene/Walls.h"
#include "viewer/CommandTable.h"
#include "viewer/SceneView.h"

namespace {

// Linux names are case-sensitive, so each pattern comes in both cases.
const std::vector<FileFilter> kDataFilters = {{"All Files", "*"},
                                              {".dat Files", "*.dat;*.DAT"},
                                              {"Gzipped datafile", "*.gz;*.GZ;*.gzip;*.GZIP"},
                                              {"LAMMPS/LIGGGHTS dumps", "*dump*;*DUMP*;*.liggghts;*.lammpstrj;*.lmp"}};
const std::vector<FileFilter> kDescriptorFilters = {{"XML Files", "*.xml;*.XML"}, {"All Files", "*"}};
// Shared by the vector file and colour map prompts.
const std::vector<FileFilter> kAuxiliaryFilters = {{"All Files", "*"}, {".dat Files", "*.dat;*.DAT"}};

void openDatafile(SceneView& view)
{
    std::string path;
    // The false flag is what separates this from openAdditionalDatafile, which passes true to add
    // frames to those loaded.
    if (view.AskOpenDataFileName("Open Input File", kDataFilters, path))
        view.StartLoad(path, false);
}

// Frames of a file of the same particles after those loaded.
void openAdditionalDatafile(SceneView& view)
{
    std::string path;
    if (view.AskOpenDataFileName("Open Additional Input File", kDataFilters, path))
        view.StartLoad(path, true);
}

void openDescriptor(SceneView& view)
{
    // Tested before the file prompt, so that nobody chooses a file that could not be parsed yet.
    if (view.jobs.descriptorParser) {
        view.ShowMessage("Parsing already in progress.  Please wait for process to complete.");
        return;
    }
    std::string path;
    if (view.AskOpenFileName("Open XML Particle Descriptor", kDescriptorFilters, path))
        view.StartDescriptor(path);
}

void openVectorFile(SceneView& view)
{
    std::string path;
    if (!view.AskOpenFileName("Open Vector Input File", kAuxiliaryFilters, path))
        return;
    if (!loadVectorFile(view.particleSystem.vectorField, path))
        view.ShowMessage("The vector file could not be read.");
    // Cleared after a failed read as well, because the loader was given the field itself and may
    // have changed part of it.
    frameCacheValid = false;
}

// A file of a series written step by step opens the whole series.
void openWallMeshes(SceneView& view)
{
    static const std::vector<FileFilter> kWallFilters = {
        {"Wall Meshes (STL, VTK, OBJ)", "*.stl;*.STL;*.vtk;*.VTK;*.obj;*.OBJ"},
        {"All Files", "*"}};
    std::string path;
    // Picking drum_2000.stl with drum_4000.stl beside it opens "drum_*.stl". A file with no others
    // like it comes back unchanged and opens as a single wall, drawn at every step.
    if (view.AskOpenFileName("Open Wall Meshes", kWallFilters, path))
        view.OpenWalls(seriesPatternOf(path));
}

// Both colour map commands come here and differ only in the persistent flag, which is handed on to
// the loader.
void loadColorMapFile(SceneView& view, bool persistent)
{
    std::string path;
    if (!view.AskOpenFileName("Open Colormap File", kAuxiliaryFilters, path))
        return;
    // A failure is reported but does not end the command: the map may have been read in part, so
    // the view still goes back to the first frame and is redrawn.
    if (!loadColorMap(view.particleSystem, path, persistent))
        view.ShowMessage("The colour map could not be read completely.");
    view.playback.currentFrame = 0;
    view.RequestRedraw();
    frameCacheValid = false;
}

void loadTextureMap(SceneView& view)
{
    std::string path;
    if (view.AskOpenFileName("Load New Texture", {{"Bitmaps", "*.bmp;*.BMP"}}, path))
        view.LoadTextureMap(path);
}

void generateBenchmarkFrame(SceneView& view)
{
    // The loader is checked before the dialog opens, so a generated frame is not requested while a
    // file is still loading.
    if (view.jobs.dataLoader) {
        view.ShowMessage("Cannot generate frame: file loading already in progress.");
        return;
    }
    view.platform.showDialog(DialogId::RandomFrame, true);
}

void setSpheres(SceneView& view)
{
    // The library comes with the renderer; before that nothing is drawn.
    if (!view.shapeLibrary)
        return;
    double radius = 0;
    view.platform.askNumber("Input Sphere Radius", radius);
    setAllToSpheres(*view.shapeLibrary, view.particleSystem, radius);
}

}  // namespace

std::vector<Command> fileCommands()
{
    const Menu m = Menu::File;
    // Entries without a check rule are never shown checked; those with an accelerator pass an
    // empty rule to reach the last field. "Last File..." has no handler, so it is shown disabled.
    return {
        {130, m, "&Open Datafile", openDatafile, {}, "Ctrl+O"},
        {131, m, "Open A&dditional Datafile", openAdditionalDatafile},
        {32811, m, "Open &Particle Descriptor", openDescriptor, {}, "Ctrl+X"},
        {32851, m, "Open &Vector File", openVectorFile},
        {32940, m, "Open &Wall Meshes", openWallMeshes},
        {175, m, "&Terminate All File Processes", [](SceneView& v) { v.TerminateFileProcesses(); }},
        {32831, m, "Suspend Drawing &Processes",
         [](SceneView& v) { v.options.suspendDrawing = !v.options.suspendDrawing; },
         [](const SceneView& v) { return v.options.suspendDrawing; }},
        {32794, m, "Load &Color Map", [](SceneView& v) { loadColorMapFile(v, true); }},
        {32856, m, "Load Non-Persistent Color Map", [](SceneView& v) { loadColorMapFile(v, false); }},
        {32796, m, "&Load Texture Map", loadTextureMap},
        {172, m, "&Generate Benchmark Frame", generateBenchmarkFrame},
        {32919, m, "&Report current loaded data",
         [](SceneView& v) { v.platform.messageBox("Loaded Data", v.particleSystem.buildDataReport()); }},
        {32915, m, "Set all to &Spheres", setSpheres},
        {57665, m, "E&xit", [](SceneView& v) { v.platform.requestExit(); }},
        {57616, m, "Last File..."},
    };
}

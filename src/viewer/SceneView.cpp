#include "viewer/SceneView.h"
#include "render/ShapeLibrary.h"

#include "viewer/CommandTable.h"
#include "data/GzParticleDataReader.h"
#include "render/RenderSettings.h"
#include "viewer/PlaybackPanel.h"
#include "viewer/Settings.h"
#include "viewer/ViewController.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <utility>

SceneView::SceneView(PlatformServices& platformServices) : platform(platformServices)
{
    g_particleSystem = &particleSystem;
    renderSettings.drawAxes = false;
    renderSettings.drawCameraCone = false;
    renderSettings.conePosition = Vec3{-0.12760909f, -0.05758404f, 0.0f};
    renderSettings.coneTarget = Vec3{0.3170309f, -0.7646911f, 0.0f};
    normalise(renderSettings.coneTarget);
    imageSaver.setBaseName("temp");
    defaultLights(lights);
    viewController = std::make_unique<ViewController>(*this, lights);
}

SceneView::~SceneView()
{
    // The jobs stop before the particles they fill go away.
    dataLoader.reset();
    descriptorParser.reset();
    if (g_particleSystem == &particleSystem)
        g_particleSystem = nullptr;
}

void SceneView::ShowMessage(const std::string& text, int milliseconds)
{
    statusMessage = text;
    platform.startTimer(kMessageTimer, milliseconds);
}

void SceneView::OnTimer(int id)
{
    if (id == kMessageTimer) {
        statusMessage.clear();
        platform.stopTimer(kMessageTimer);
        platform.stopTimer(kBlinkOnTimer);
        platform.stopTimer(kBlinkOffTimer);
    } else if (id == kBlinkOnTimer) {
        statusMessage = "TABLET CAM";
        platform.startTimer(kBlinkOffTimer, kBlinkTime);
        platform.stopTimer(kBlinkOnTimer);
    } else if (id == kBlinkOffTimer) {
        statusMessage.clear();
        platform.startTimer(kBlinkOnTimer, kBlinkTime);
        platform.stopTimer(kBlinkOffTimer);
    }
}

void SceneView::StartLoad(const std::string& path, bool append)
{
    if (dataLoader) {
        ShowMessage("File loading already in progress.  Please wait for process to complete.");
        return;
    }
    followIndex = -1;
    dataLoader = makeDataReader(dataLock, path);
    lastTickTime = Clock::now();
    bool started = append ? dataLoader->startAdditionalLoad(particleSystem, path)
                          : dataLoader->startFreshLoad(particleSystem, path);
    if (!started) {
        // Nothing runs, so nothing is left to report completion of.
        loadFailure = dataLoader->failure();
        dataLoader.reset();
        // It was meant for this run's particles, not for the next run's.
        descriptorAfterLoad.clear();
        ShowMessage("File loading failed.", kLoadStartTime);
        return;
    }
    loadStartTime = Clock::now();
    currentFrame = 0;
    RequestRedraw();
    rememberFile(path);
    ShowMessage(append ? "Started additional file load." : "Started file loading.", kLoadStartTime);
}

// Kept whole, so that a recent file opens from any working folder.
void SceneView::rememberFile(const std::string& name)
{
    std::error_code failed;
    std::string path = std::filesystem::absolute(name, failed).lexically_normal().string();
    if (failed)
        path = name;
    lastLoad = path;
    std::erase(recentFiles, path);
    recentFiles.insert(recentFiles.begin(), path);
    if (recentFiles.size() > kRecentFiles)
        recentFiles.resize(kRecentFiles);
    if (settingsStore) {
        writeLastLoad(*settingsStore, path);
        writeRecentFiles(*settingsStore, recentFiles);
        settingsStore->flush();
    }
}

void SceneView::StartDescriptor(const std::string& path)
{
    descriptorParser = std::make_unique<DescriptorReader>(dataLock);
    if (!descriptorParser->parseDescriptor(particleSystem, *this, shapeLibrary, path)) {
        std::string text = "Descriptor not applied: ";
        text += descriptorParser->failure();
        descriptorParser.reset();
        ShowMessage(text);
    }
    RequestRedraw();
}

void SceneView::PollJobs(Clock::time_point now)
{
    pollLoad(now);
    pollDescriptor();
}

// The first tick that sees the job done says so; the next one reports it.
void SceneView::pollLoad(Clock::time_point now)
{
    if (!dataLoader || !dataLoader->finished)
        return;
    ShowMessage("Reticulating splines...");
    if (!loadFinishPending) {
        loadFinishPending = true;
        return;
    }
    loadFinishPending = false;
    std::string failure = dataLoader->failure();
    // A file that could not be read at all left the old particles in place.
    bool particlesAreThisRuns = failure.empty() || dataLoader->bytesRead() > 0;
    dataLoader.reset();
    if (!failure.empty()) {
        std::string text = "File loading failed: ";
        text += failure;
        ShowMessage(text);
    } else {
        double seconds = std::chrono::duration<double>(now - loadStartTime).count();
        char text[160];
        std::snprintf(text, sizeof text, "File load completed in %.1f seconds.  Loaded %d particles, %d frames.",
                      seconds, particleSystem.particleCount(), particleSystem.frameCount());
        ShowMessage(text);
    }
    std::string descriptor = std::exchange(descriptorAfterLoad, {});
    if (!descriptor.empty() && particlesAreThisRuns && particleSystem.particleCount() > 0)
        StartDescriptor(descriptor);
}

void SceneView::pollDescriptor()
{
    if (!descriptorParser || !descriptorParser->finished)
        return;
    ShowMessage("XML Parsing complete.");
    descriptorParser.reset();
}

void SceneView::TerminateFileProcesses()
{
    if (dataLoader) {
        dataLoader->requestCancel();
        ShowMessage("File loading terminated.");
    }
    if (descriptorParser) {
        descriptorParser->requestCancel();
        ShowMessage("Parser file processes terminated.");
    }
}

bool SceneView::OnCommand(int id)
{
    const Command* command = findCommand(id);
    if (!command || !command->available())
        return false;
    command->handler(*this);
    SyncMenuChecks();
    return true;
}

void SceneView::SyncMenuChecks()
{
    for (const Command& command : commandTable())
        if (command.checked)
            platform.setMenuCheck(command.id, command.checked(*this));
    RequestRedraw();
    frameCacheValid = false;
}

bool SceneView::AskOpenFileName(const std::string& title, const std::vector<FileFilter>& filters, std::string& path)
{
    return platform.askOpenFile(title, filters, dialogFolder(lastLoad), path);
}

void SceneView::RequestRedraw()
{
    redrawRequested = true;
}

void SceneView::viewAlongAxis(int axis, int rate)
{
    camera.StartViewAlongAxis(axis, rate);
}

void SceneView::setProjection(int projection)
{
    camera.projection = projection;
}

void SceneView::setDrawAxes(bool on)
{
    renderSettings.drawAxes = on;
}

void SceneView::addMarkedParticle(int particle)
{
    markedParticles.push_back(particle);
}

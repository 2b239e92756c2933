/*
 * Runs the view's background jobs and reports on them through the message line. StartLoad and
 * StartDescriptor set a job going on the shared particles, and PollJobs, called once per tick,
 * notices that it has finished, takes its results and destroys it. A job pointer that is not null
 * therefore means running or not yet reported. A descriptor that waits for a load is started from
 * the load's own report. Commands and setters change state here and leave the drawing to a later
 * picture.
 */
#include "viewer/SceneView.h"
#include "render/ShapeLibrary.h"

#include "data/DataMaxima.h"
#include "data/DumpReader.h"
#include "data/GzParticleDataReader.h"
#include "data/MemoryBudget.h"
#include "render/RenderSettings.h"
#include "viewer/CommandTable.h"
#include "viewer/PlaybackPanel.h"
#include "viewer/Settings.h"
#include "viewer/ViewController.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iostream>
#include <utility>

SceneView::SceneView(PlatformServices& platformServices) : platform(platformServices)
{
    // Other code reaches the particles through this global, so the destructor clears it, but only
    // while it still points at this view's own.
    g_particleSystem = &particleSystem;
    renderSettings.drawAxes = false;
    renderSettings.drawCameraCone = false;
    renderSettings.conePosition = Vec3{-0.12760909f, -0.05758404f, 0.0f};
    renderSettings.coneTarget = Vec3{0.3170309f, -0.7646911f, 0.0f};
    // Used as a unit vector: the values above have a length of about 0.83 and become about (0.383,
    // -0.924, 0).
    normalise(renderSettings.coneTarget);
    imageSaver.setBaseName("temp");
    aviWriter.setCodecChooser([this](const std::string& fileName, FilmCodecChoice& choice) {
        return platform.chooseFilmCodec(fileName, choice.codec, choice.quality);
    });
    defaultLights(lights);
    // Comes last because the controller is handed this view and the lights, which have their
    // defaults by now.
    viewController = std::make_unique<ViewController>(*this, lights);
}

SceneView::~SceneView()
{
    // The jobs stop before the particles they fill or read go away.
    jobs.passes.clear();
    jobs.dataLoader.reset();
    jobs.descriptorParser.reset();
    if (g_particleSystem == &particleSystem)
        g_particleSystem = nullptr;
    // The film is finished here at the latest; a failure to finish it is
    // said, as there is no message line left to show it.
    if (aviWriter.isOpen() && !aviWriter.close())
        std::cerr << "granulux: " << aviWriter.error() << "\n";
}

void SceneView::ShowMessage(const std::string& text, int milliseconds)
{
    status.show(text, milliseconds);
}

void SceneView::ShowSaveFailure(const std::string& text)
{
    ShowMessage(text);
    // Compares with the last failure only: A, A, B, A is written as A, B, A.
    if (text != lastSaveFailure_)
        std::cerr << "granulux: " << text << "\n";
    lastSaveFailure_ = text;
}

void SceneView::OnTimer(int id)
{
    status.onTimer(id);
}

void SceneView::StartLoad(const std::string& path, bool append)
{
    // The reader stays until pollLoad has reported it, so a load that is finished but unreported
    // also turns a new one away.
    if (jobs.dataLoader) {
        ShowMessage("File loading already in progress.  Please wait for process to complete.");
        return;
    }
    marks.followIndex = -1;
    DropPasses();
    jobs.dataLoader = makeDataReader(dataLock, path);
    // The timestep has to be in the reader before the load starts below.
    if (auto* dump = dynamic_cast<DumpReader*>(jobs.dataLoader.get()))
        dump->timestepSize = jobs.dumpTimestepSize;
    // These flags are reset before the start, since the progress hook may set firstFrameStored as
    // soon as the loader runs. An appended load is not framed and keeps the up axis.
    jobs.framingDue = !append;
    jobs.framedByLoad = false;
    if (!append)
        chooseUpAxis(dynamic_cast<DumpReader*>(jobs.dataLoader.get()) != nullptr);
    jobs.firstFrameStored = false;
    jobs.streamingSaid = false;
    jobs.readBackFailure.clear();
    // The hook holds references into jobs, so the reader must not outlive it.
    jobs.dataLoader->progressHook = [&stored = jobs.firstFrameStored, &hook = jobs.frameStoredHook](LoadPhase phase,
                                                                                                    int frames) {
        if (phase != LoadPhase::FrameCommitted)
            return;
        // Release order lets a thread that reads the flag with acquire see the stored frame too.
        // It is set before the other hook runs, which may hold the loader up.
        stored.store(true, std::memory_order_release);
        if (hook)
            hook(frames);
    };
    playback.lastTickTime = Clock::now();
    bool started = append ? jobs.dataLoader->startAdditionalLoad(particleSystem, path)
                          : jobs.dataLoader->startFreshLoad(particleSystem, path);
    if (!started) {
        // Nothing runs, so nothing is left to report completion of.
        jobs.loadFailure = jobs.dataLoader->failure();
        jobs.dataLoader.reset();
        // It was meant for this run's particles, not for the next run's.
        jobs.descriptorAfterLoad.clear();
        ShowMessage("File loading failed.", StatusLine::kLoadStartTime);
        return;
    }
    jobs.loadStartTime = Clock::now();
    // A note about the last run's framing would now be about this one.
    status.next.clear();
    playback.currentFrame = 0;
    RequestRedraw();
    recent.remember(path, settingsStore);
    ShowMessage(append ? "Started additional file load." : "Started file loading.", StatusLine::kLoadStartTime);
}

std::string SceneView::streamingNoteOfRun()
{
    // The loader may be changing the frame store on its own thread.
    std::lock_guard<DataLock> hold(dataLock);
    return streamingNote(particleSystem.frameStore());
}

void SceneView::StartDescriptor(const std::string& path)
{
    jobs.descriptorParser = std::make_unique<DescriptorReader>(dataLock);
    if (!jobs.descriptorParser->parseDescriptor(particleSystem, *this, shapeLibrary, path)) {
        std::string text = "Descriptor not applied: ";
        text += jobs.descriptorParser->failure();
        jobs.descriptorParser.reset();
        ShowMessage(text);
    }
    RequestRedraw();
}

void SceneView::PollJobs(Clock::time_point now)
{
    // The load goes first, so a descriptor it starts is already looked at in the same tick.
    pollLoad(now);
    pollDescriptor();
    pollPasses(now);
}

// The first tick that sees the job done says so; the next one reports it.
void SceneView::pollLoad(Clock::time_point now)
{
    if (!jobs.dataLoader)
        return;
    // Runs before the finished test so that a fresh run can be framed while its later frames are
    // still being read.
    frameFreshRun();
    if (!jobs.dataLoader->finished)
        return;
    // A framing note that the report would cut short comes back after it.
    if (status.text == kFramedRun)
        status.next = kFramedRun;
    ShowMessage("Reticulating splines...");
    if (!jobs.loadFinishPending) {
        jobs.loadFinishPending = true;
        return;
    }
    jobs.loadFinishPending = false;
    // Failure and notice are copied, and bytesRead is asked, before the reset below destroys the
    // reader.
    std::string failure = jobs.dataLoader->failure();
    const std::string notice = jobs.dataLoader->notice();
    // A file that could not be read at all left the old particles in place.
    bool particlesAreThisRuns = failure.empty() || jobs.dataLoader->bytesRead() > 0;
    jobs.dataLoader.reset();
    // The maxima grew while the frames came in.
    if (particlesAreThisRuns && !maximaFixed)
        takeRunMaxima(runBox());
    if (!failure.empty()) {
        std::string text = "File loading failed: ";
        text += failure;
        ShowMessage(text);
    } else {
        double seconds = std::chrono::duration<double>(now - jobs.loadStartTime).count();
        char text[160];
        std::snprintf(text, sizeof text, "File load completed in %.1f seconds.  Loaded %d particles, %d frames.",
                      seconds, particleSystem.particleCount(), particleSystem.frameCount());
        std::string message = text;
        for (const std::string& more : {notice, streamingNoteOfRun()})
            if (!more.empty())
                message += "  " + more;
        ShowMessage(message);
    }
    // The request is emptied whether or not it is used, so one meant for a failed or empty load
    // cannot reach the next run.
    std::string descriptor = std::exchange(jobs.descriptorAfterLoad, {});
    if (!descriptor.empty() && particlesAreThisRuns && particleSystem.particleCount() > 0)
        StartDescriptor(descriptor);
}

void SceneView::pollDescriptor()
{
    if (!jobs.descriptorParser || !jobs.descriptorParser->finished)
        return;
    ShowMessage("XML Parsing complete.");
    // Read before the reset, as the parser holds the failure text.
    const bool applied = jobs.descriptorParser->failure().empty();
    jobs.descriptorParser.reset();
    // The drum or hopper it shows belongs in the picture the load framed.
    if (applied && jobs.framedByLoad)
        if (const std::optional<RunBox> box = runBox())
            frameBox(*box);
}

void SceneView::TerminateFileProcesses()
{
    // The load and the parser are only asked to stop. They stay in place until PollJobs sees them
    // finished, so a new load is refused until then.
    CancelPasses();
    if (jobs.dataLoader) {
        jobs.dataLoader->requestCancel();
        ShowMessage("File loading terminated.");
    }
    if (jobs.descriptorParser) {
        jobs.descriptorParser->requestCancel();
        ShowMessage("Parser file processes terminated.");
    }
}

bool SceneView::OnCommand(int id)
{
    const Command* command = findCommand(id);
    if (!command || !command->available())
        return false;
    // The checks are synced afterwards because a handler may change any state they show.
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
    return platform.askOpenFile(title, filters, dialogFolder(recent.lastLoad), path);
}

bool SceneView::AskOpenDataFileName(const std::string& title, const std::vector<FileFilter>& filters, std::string& path)
{
    // The size goes straight into jobs, where StartLoad picks it up for the next dump.
    return platform.askOpenDataFile(title, filters, dialogFolder(recent.lastLoad), path, jobs.dumpTimestepSize);
}

void SceneView::RequestRedraw()
{
    // Only sets a flag, so several requests before a picture cost one redraw.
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
    marks.markedParticles.push_back(particle);
}

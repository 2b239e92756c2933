// Passes over many frames of a run streamed from disk: started for a command
// or a picture, followed on the message line, cancelled by Esc.
#include "viewer/SceneView.h"

#include "render/RenderSettings.h"

#include <algorithm>
#include <iostream>
#include <mutex>

namespace {

// A pass's progress is said once it has run this long.
constexpr auto kQuietTime = std::chrono::milliseconds(500);

// The most the paths' positions may take beside the memory budget.
constexpr double kMostPathBytes = 64.0 * (1 << 20);

// The frames a pass gathered for the paths and the tick has not taken yet.
struct PathHarvest {
    std::mutex mutex;
    std::vector<std::pair<int, PathFrames::Points>> frames;
};

}  // namespace

PassJob* SceneView::RunPass(const std::string& what, std::unique_ptr<FramePass> pass,
                            std::function<void(const PassJob&)> end, std::function<void()> step, bool quiet)
{
    if (!FramePass::streamed(particleSystem)) {
        PassJob job{what, std::move(pass), {}, std::move(end), quiet};
        job.pass->run();
        job.end(job);
        return nullptr;
    }
    // The frames of a load still running may not be whole yet.
    if (jobs.dataLoader) {
        ShowMessage(what + " needs the whole run: try again once the file is loaded.");
        return nullptr;
    }
    for (const auto& job : jobs.passes)
        if (job->what == what) {
            ShowMessage(what + " is being made already; Esc cancels it.");
            return nullptr;
        }
    auto job = std::make_unique<PassJob>();
    job->what = what;
    job->pass = std::move(pass);
    job->end = std::move(end);
    job->step = std::move(step);
    job->quiet = quiet;
    job->pass->start();
    PassJob& started = *job;
    jobs.passes.push_back(std::move(job));
    if (!quiet)
        ShowMessage(what + ": reading " + std::to_string(started.pass->frameCount()) +
                    " frames from disk; Esc cancels.");
    if (!waitForPass)
        return &started;
    waitForPass(what, *started.pass);
    pollPasses(Clock::now());
    return nullptr;
}

void SceneView::CancelPasses()
{
    for (const auto& job : jobs.passes)
        job->pass->requestCancel();
}

void SceneView::DropPasses()
{
    jobs.passes.clear();
    pathGathering = {};
    pathFrames.clear();
}

void SceneView::pollPasses(Clock::time_point now)
{
    bool said = false;
    for (std::size_t k = 0; k < jobs.passes.size();) {
        PassJob& job = *jobs.passes[k];
        if (!job.pass->finished()) {
            if (job.step)
                job.step();
            if (!said)
                showPassProgress(job, now);
            said = true;
            ++k;
            continue;
        }
        std::unique_ptr<PassJob> done = std::move(jobs.passes[k]);
        jobs.passes.erase(jobs.passes.begin() + static_cast<std::ptrdiff_t>(k));
        endPass(*done);
    }
}

void SceneView::showPassProgress(PassJob& job, Clock::time_point now)
{
    if (job.quiet && now - job.started < kQuietTime)
        return;
    const int total = std::max(job.pass->frameCount(), 1);
    const int percent = static_cast<int>(100LL * job.pass->framesDone() / total);
    if (percent == job.shownPercent)
        return;
    job.shownPercent = percent;
    ShowMessage(job.what + ": " + std::to_string(job.pass->framesDone()) + " of " +
                std::to_string(job.pass->frameCount()) + " frames read (" + std::to_string(percent) +
                "%); Esc cancels.");
}

void SceneView::endPass(PassJob& job)
{
    if (pathGathering.job == &job)
        pathGathering.job = nullptr;
    job.end(job);
    RequestRedraw();
    const FramePass& pass = *job.pass;
    const std::string failure = pass.failure();
    if (job.superseded)
        return;
    if (!failure.empty()) {
        ShowMessage(job.what + " stopped: " + failure);
        std::cerr << "granulux: " << job.what << " stopped: " << failure << "\n";
    } else if (pass.cancelled()) {
        ShowMessage(job.what + " cancelled; the view is as it was.");
    } else if (!job.quiet || job.shownPercent >= 0) {
        ShowMessage(job.what + ": done, " + std::to_string(pass.frameCount()) + " frames read.");
    }
}

// ---- paths ----

std::vector<int> SceneView::markedParticles()
{
    std::vector<int> marked;
    std::lock_guard<DataLock> hold(dataLock);
    for (int i = 0; i < particleSystem.particleCount(); ++i)
        if (particleSystem.record(i).markState == kMarked)
            marked.push_back(i);
    return marked;
}

// The frame shown is read for the picture anyway; playing on, the paths take
// each new frame from it and need no pass.
bool SceneView::gatherShownFrame(int frame)
{
    std::lock_guard<DataLock> hold(dataLock);
    if (frame >= particleSystem.frameCount())
        return false;
    pathFrames.add(frame, PathFrames::pointsOf(pathFrames.particles(), particleSystem.frameStore()->arrays(frame)));
    return true;
}

// Before each picture of a run streamed from disk: the paths' older frames
// are gathered by a pass, the shown one from the picture's own frame.
void SceneView::followPaths()
{
    const int length = renderSettings.pathLength;
    const int frame = playback.currentFrame;
    if (!FramePass::streamed(particleSystem) || length <= 0 || frame < 0) {
        pathFrames.clear();
        return;
    }
    const bool otherParticles = pathFrames.follow(markedParticles());
    if (otherParticles && pathGathering.job) {
        pathGathering.job->superseded = true;
        pathGathering.job->pass->requestCancel();
    }
    if (otherParticles || length != pathGathering.length) {
        pathGathering.length = length;
        pathGathering.cancelled = false;
    }
    if (pathFrames.particles().empty() || !pathsFit(length))
        return;
    pathFrames.keep(frame - length, frame);
    if (!pathFrames.has(frame) && !gatherShownFrame(frame))
        return;
    gatherPaths(frame, length);
}

// Paths of very many particles (a region marked) would hold many frames'
// worth of positions: they are not drawn, which is said once.
bool SceneView::pathsFit(int length)
{
    const int frames = std::min(length, particleSystem.frameCount() - 1) + 1;
    const double bytes = double(pathFrames.particles().size()) * frames * double(sizeof(PathFrames::Point));
    if (bytes <= kMostPathBytes)
        return true;
    pathFrames.keep(0, -1);
    if (!pathGathering.cancelled)
        ShowMessage("Paths of " + std::to_string(pathFrames.particles().size()) + " particles over " +
                    std::to_string(length) + " frames of a run streamed from disk would take " +
                    std::to_string(static_cast<long long>(bytes / (1 << 20))) +
                    " MB beside the memory budget: not drawn; mark fewer or shorten the paths.");
    pathGathering.cancelled = true;
    return false;
}

void SceneView::gatherPaths(int frame, int length)
{
    if (PassJob* job = pathGathering.job) {
        // A jump away from every frame it reads makes it useless.
        const std::vector<int>& f = pathGathering.frames;
        if (f.front() < frame - length || f.back() >= frame) {
            job->superseded = true;
            job->pass->requestCancel();
        }
        return;
    }
    const std::vector<int> missing = pathFrames.missing(frame - length, frame);
    if (missing.empty() || pathGathering.cancelled || jobs.dataLoader)
        return;
    auto harvest = std::make_shared<PathHarvest>();
    const std::vector<int> particles = pathFrames.particles();
    auto pass = std::make_unique<FramePass>(particleSystem, missing, [harvest, particles](int f, const FrameArrays& a) {
        PathFrames::Points points = PathFrames::pointsOf(particles, a);
        std::lock_guard<std::mutex> hold(harvest->mutex);
        harvest->frames.emplace_back(f, std::move(points));
    });
    auto take = [this, harvest, particles] {
        std::vector<std::pair<int, PathFrames::Points>> frames;
        {
            std::lock_guard<std::mutex> hold(harvest->mutex);
            frames.swap(harvest->frames);
        }
        if (frames.empty() || particles != pathFrames.particles())
            return;
        for (auto& [f, points] : frames)
            pathFrames.add(f, std::move(points));
        frameCacheValid = false;
        RequestRedraw();
    };
    // Cancelled by the user, or a file that cannot be read: no new pass
    // until the paths change.
    auto end = [this, take](const PassJob& job) {
        take();
        if (!job.pass->complete() && !job.superseded)
            pathGathering.cancelled = true;
    };
    pathGathering.frames = missing;
    pathGathering.job = RunPass("Path lines", std::move(pass), end, take, true);
}

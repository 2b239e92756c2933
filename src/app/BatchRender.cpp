#include <GL/glew.h>

#include "app/BatchRender.h"
#include "render/ShapeLibrary.h"

#include "app/BatchProgress.h"
#include "app/CommandLineApply.h"
#include "app/FileSettingsStore.h"
#include "app/FrameShare.h"
#include "data/FrameCache.h"
#include "output/FilmEncoder.h"
#include "output/FilmRecorder.h"
#include "output/FilmSegments.h"
#include "output/FrameCapture.h"
#include "output/PngWriteQueue.h"
#include "platform/headless/ConsolePlatform.h"
#include "platform/headless/HeadlessSurface.h"
#include "render/GLWindow.h"
#include "render/RenderSettings.h"
#include "scene/DescriptorReader.h"
#include "viewer/SceneView.h"
#include "viewer/Settings.h"

#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kAutoSetSceneOptions = 32852;

double secondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// The folder that the images' base name (or the film) points into, checked
// before a long load rather than at the first image.
bool outputFolderWritable(const std::string& baseName, std::ostream& log, const char* what = "images")
{
    std::filesystem::path folder = std::filesystem::path(baseName).parent_path();
    if (folder.empty())
        folder = ".";
    std::error_code failed;
    std::string reason;
    if (!std::filesystem::exists(folder, failed))
        reason = "No such folder";
    else if (!std::filesystem::is_directory(folder, failed))
        reason = "Not a folder";
    else if (access(folder.c_str(), W_OK) != 0)
        reason = std::strerror(errno);
    else
        return true;
    log << "granulux: cannot write " << what << " to \"" << folder.string() << "/\": " << reason << ".\n";
    return false;
}

class BatchRun {
public:
    BatchRun(const RunBatch& batch, const CommandLineRequest& request, std::ostream& log, const BatchOptions& options)
        : batch_(batch), request_(request), log_(log), options_(options), platform_(log)
    {
    }

    int run()
    {
        Clock::time_point start = Clock::now();
        std::string base = batch_.outputFile.value_or("temp");
        if (!chooseShard())
            return 2;
        if (batch_.writePng && !outputFolderWritable(base, log_))
            return 1;
        if (filmFile_ && !outputFolderWritable(*filmFile_, log_, "the film"))
            return 1;
        if (!makeView())
            return 1;
        view_->imageSaver.setBaseName(base);
        view_->imageSaver.setAsciiDump(batch_.writeAscii);
        Clock::time_point loadStart = Clock::now();
        bool complete = load();
        timing_.loading = secondsSince(loadStart);
        if (view_->particleSystem.frameCount() == 0 || !applyDescriptor())
            return 1;
        chooseOptions();
        bool written = renderFrames();
        noteFramesRead();
        timing_.total = secondsSince(start);
        if (options_.timing)
            *options_.timing = timing_;
        return written && complete ? 0 : 1;
    }

private:
    // The shard asked for, else the SLURM job array's; a sharded film is
    // one segment of the whole, named after its shard.
    bool chooseShard()
    {
        shard_ = batch_.shard;
        filmFile_ = batch_.videoFile;
        if (!shard_) {
            SlurmShard slurm = shardFromSlurm(std::getenv);
            if (!slurm.error.empty()) {
                log_ << "granulux: cannot tell this task's frames: " << slurm.error << "\n";
                return false;
            }
            shard_ = slurm.shard;
            shardSource_ = slurm.why;
        }
        if (shard_ && filmFile_)
            filmFile_ = segmentFileName(*filmFile_, shard_->index, shard_->count);
        return true;
    }

    bool makeView()
    {
        std::string error;
        surface_ = HeadlessSurface::create(batch_.width, batch_.height, 0, error);
        if (!surface_) {
            log_ << "granulux: cannot draw without a window: " << error << "\n";
            return false;
        }
        window_ = std::make_unique<GLWindow>(*surface_);
        window_->showMessage = [this](const std::string& text) { log_ << "granulux: " << text << "\n"; };
        if (!window_->InitGL())
            return false;
        window_->Resize(batch_.width, batch_.height);
        view_ = std::make_unique<SceneView>(platform_);
        // No picture is saved with paths half gathered.
        view_->waitForPass = [this](const std::string& what, const FramePass& pass) {
            BatchProgress progress(log_);
            while (!pass.finished()) {
                progress.pass(what, pass.framesDone(), pass.frameCount());
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            }
            if (!pass.failure().empty())
                passFailure_ = what + " stopped: " + pass.failure();
        };
        // A batch picture depends on its command line alone, unless it
        // names a settings file to start from; it never changes one.
        std::optional<FileSettingsStore> settings;
        if (request_.settingsFile) {
            std::error_code failed;
            if (!std::filesystem::is_regular_file(*request_.settingsFile, failed)) {
                log_ << "granulux: -settings: \"" << *request_.settingsFile << "\" is not a settings file.\n";
                return false;
            }
            settings.emplace(FileSettingsStore::ofFile(*request_.settingsFile));
            view_->settingsStore = &*settings;
        }
        view_->InitGL(*window_, *surface_);
        view_->settingsStore = nullptr;
        log_ << unusableSettingsMessage(view_->unusableSettings);
        applyImmediateOptions(*view_, request_);
        openRequestedWalls(*view_, request_, &log_);
        setUpBatchGL();
        return true;
    }

    // A white background, two fixed lights and the finest shapes unless
    // the command line says otherwise.
    void setUpBatchGL()
    {
        renderSettings.backgroundColor = {1, 1, 1};
        view_->lights[0] = {true, {2, 2, 10}, 1.0, false};
        view_->lights[1] = {true, {-60, 40, -20}, 0.5, false};
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glHint(GL_PERSPECTIVE_CORRECTION_HINT, GL_NICEST);
        geometryQuality = request_.quality.value_or(4);
    }

    // False when the file could not be read to its end; the frames read
    // before the fault are still rendered.
    bool load()
    {
        SceneView& view = *view_;
        view.jobs.dumpTimestepSize = batch_.timestepSize;
        view.StartLoad(batch_.inputFile, false);
        if (!view.jobs.dataLoader) {
            log_ << "granulux: cannot load \"" << batch_.inputFile << "\": " << view.jobs.loadFailure << "\n";
            return false;
        }
        BatchProgress progress(log_);
        while (!view.jobs.dataLoader->finished) {
            progress.loading(batch_.inputFile, view.particleSystem.frameCount(), view.jobs.dataLoader->progressBytes(),
                             view.jobs.dataLoader->progressSize());
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        std::string failure = view.jobs.dataLoader->failure();
        if (!view.jobs.dataLoader->notice().empty())
            log_ << "granulux: \"" << batch_.inputFile << "\": " << view.jobs.dataLoader->notice() << "\n";
        view.jobs.dataLoader.reset();
        const std::string streaming = view.streamingNoteOfRun();
        if (!streaming.empty())
            log_ << "granulux: \"" << batch_.inputFile << "\": " << streaming << "\n";
        int frames = view.particleSystem.frameCount();
        if (failure.empty() && frames > 0)
            return true;
        log_ << "granulux: \"" << batch_.inputFile << "\": " << (failure.empty() ? "no frames" : failure);
        if (frames > 0)
            log_ << " Rendering the " << frames << " frames read.";
        log_ << "\n";
        return false;
    }

    bool applyDescriptor()
    {
        if (!batch_.descriptorFile)
            return true;
        SceneView& view = *view_;
        DescriptorReader reader(view.dataLock);
        bool applied = reader.parseDescriptor(view.particleSystem, view, view.shapeLibrary, *batch_.descriptorFile);
        // A surface map it names loads in the background; the frames need it whole.
        while (applied && !reader.finished)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        std::string failure = reader.failure();
        if (applied && failure.empty())
            return true;
        log_ << "granulux: descriptor \"" << *batch_.descriptorFile << "\" not applied: " << failure << "\n";
        return false;
    }

    // Velocity colours and vectors unless the command line chose others;
    // textures only for films of several frames. The camera frames the run
    // unless the command line placed it; the maxima and the depth range
    // come from the run either way.
    void chooseOptions()
    {
        SceneView& view = *view_;
        ParticleSystem& system = view.particleSystem;
        view.OnCommand(kAutoSetSceneOptions);
        if (request_.camera)
            view.camera.SetFree(request_.camera->eye, request_.camera->target);
        view.showOverlay = false;
        system.setOption(kUseTextures, 0);
        system.setOption(kUseLighting, request_.lightsOff ? 0 : 1);
        chooseVectors(system);
        if (request_.color == ColorRequest::None)
            system.setColorScheme(2);
        int maximum = batch_.maxFrames > 0 ? batch_.maxFrames : system.frameCount();
        chooseFrames(std::min(maximum, system.frameCount()));
        // Decided by the whole run, so that every shard draws alike.
        if (maximum > 1 && !request_.noTextures)
            system.setOption(kUseTextures, 1);
        if (request_.textureFile && view.LoadTextureMap(*request_.textureFile) && !request_.noTextures)
            system.setOption(kUseTextures, 1);
        // As the menu entry would, after lighting is settled.
        if (batch_.shader)
            chooseSphereShader(system, *batch_.shader);
        if (batch_.points)
            system.setOption(kUsePoints, 1);
        renderSettings.drawAxes = false;
        renderSettings.drawLegend = request_.legend;
        renderSettings.drawTimeLabel = request_.timeLabel;
        frameCacheValid = false;
        // A descriptor's view along an axis is a flight over several
        // pictures; a film starts where the flight ends.
        while (view.camera.stepsLeft > 0)
            view.camera.Prepare();
    }

    // Velocity arrows, or exactly the kinds the command line asked for.
    void chooseVectors(ParticleSystem& system)
    {
        const VectorToggles& v = request_.vectors;
        system.setOption(kDrawTransVectors, v.given ? v.translational : 1);
        system.setOption(kDrawRotVectors, v.given && v.rotational);
        renderSettings.drawNormals = v.given && v.normals;
    }

    // The part of the run's `total` frames this run renders; the images keep
    // the whole run's numbers.
    void chooseFrames(int total)
    {
        share_ = FrameShare{0, total, total, 0, total, {}};
        if (batch_.frames || shard_) {
            share_ = shareOfFrames(total, batch_.frames, shard_, shardSource_);
            log_ << "granulux: " << share_.description << "\n";
        }
        view_->imageSaver.setFileNumber(share_.first + 1);
        // A part streamed from disk reads no frame of another part.
        std::lock_guard<DataLock> hold(view_->dataLock);
        view_->particleSystem.frameStore()->limitReadingAhead(share_.first, share_.end);
    }

    // A part of a run says which, for the joiner.
    std::string filmComment() const
    {
        if (!batch_.frames && !shard_)
            return {};
        return segmentComment({share_.first + 1, share_.end, share_.rangeFirst + 1, share_.rangeEnd,
                               runIdentity(batch_.inputFile, share_.total)});
    }

    // The film's encoder, opened once the frames are known to draw. A part
    // without frames writes none: the joiner knows it by the others' frames.
    bool openFilm()
    {
        if (!filmFile_ || share_.empty())
            return true;
        std::string error;
        if (!filmEncoder_.open(*filmFile_, batch_.width, batch_.height, batch_.videoFrameRate,
                               defaultFilmCodec(*filmFile_), error, filmComment())) {
            log_ << "granulux: " << error << "\n";
            return false;
        }
        film_.emplace(filmEncoder_);
        return true;
    }

    // Closes the film after the last picture, whatever stopped the frames.
    bool finishFilm(bool report)
    {
        if (!film_)
            return true;
        std::string error;
        bool finished = film_->finish(error);
        if (!finished && report)
            log_ << "granulux: " << error << "\n";
        film_.reset();
        return finished;
    }

    bool renderFrames()
    {
        if (!openFilm())
            return false;
        std::optional<PngWriteQueue> queue;
        if (options_.overlapWrites) {
            std::size_t writers = PngWriteQueue::writersFor(std::size_t(3) * batch_.width * batch_.height);
            queue.emplace(writers, writers);
        }
        view_->imageSaver.setQueue(queue ? &*queue : nullptr);
        bool drawn = renderAll();
        Clock::time_point finish = Clock::now();
        std::string error;
        bool written = !queue || queue->finish(error);
        // A failure that stopped the frames has been reported already.
        if (drawn && !written)
            log_ << "granulux: " << error << "\n";
        bool filmed = finishFilm(drawn);
        timing_.finishing = secondsSince(finish);
        view_->imageSaver.setQueue(nullptr);
        return drawn && written && filmed;
    }

    bool renderAll()
    {
        BatchProgress progress(log_);
        Clock::time_point start = Clock::now();
        const int count = share_.end - share_.first;
        for (int i = 0; i < count; ++i) {
            if (!renderFrame(share_.first + i))
                return false;
            progress.frame(i + 1, count, secondsSince(start));
        }
        return true;
    }

    bool renderFrame(int frame)
    {
        SceneView& view = *view_;
        Clock::time_point start = Clock::now();
        view.playback.currentFrame = frame;
        view.RequestRedraw();
        view.DrawScene();
        // The picture is saved without the wall.
        if (!view.wallFailure.empty())
            log_ << "granulux: frame " << frame + 1 << ": " << std::exchange(view.wallFailure, {}) << "\n";
        // Its paths stop short: not saved, and the run stops.
        if (!passFailure_.empty()) {
            log_ << "granulux: frame " << frame + 1 << " not saved: " << passFailure_ << "\n";
            return false;
        }
        glFinish();
        Clock::time_point drawn = Clock::now();
        int width = 0;
        int height = 0;
        std::vector<unsigned char> rgb;
        bool read = readViewport(width, height, rgb);
        Clock::time_point readBack = Clock::now();
        bool saved = read && save(frame, width, height, std::move(rgb));
        timing_.drawing += std::chrono::duration<double>(drawn - start).count();
        timing_.readingBack += std::chrono::duration<double>(readBack - drawn).count();
        timing_.saving += secondsSince(readBack);
        ++timing_.frames;
        if (!saved && !read)
            log_ << "granulux: frame " << frame + 1 << " not saved: the picture could not be read back\n";
        return saved && frameReadBack(frame);
    }

    // What reading a run streamed from disk back took.
    void noteFramesRead()
    {
        std::lock_guard<DataLock> hold(view_->dataLock);
        if (FrameCache* cache = view_->particleSystem.frameStore()->streaming()) {
            timing_.readingFrames = cache->readSeconds();
            timing_.framesRead = cache->framesRead();
        }
    }

    // A run streamed from disk whose file changed draws blank frames: the
    // run stops at the first, which is said.
    bool frameReadBack(int frame)
    {
        const std::string failure = view_->frameReadFailure();
        if (!failure.empty())
            log_ << "granulux: frame " << frame + 1 << ": " << failure << "\n";
        return failure.empty();
    }

    // To the film, then to the PNG writer, as the command line asked.
    bool save(int frame, int width, int height, std::vector<unsigned char> rgb)
    {
        std::string error;
        if (film_ && !film_->push(batch_.writePng ? rgb : std::move(rgb), width, height, error)) {
            log_ << "granulux: " << error << "\n";
            return false;
        }
        if (batch_.writePng && !view_->imageSaver.saveImage(width, height, std::move(rgb))) {
            reportUnsaved(frame);
            return false;
        }
        return true;
    }

    // A writer thread's failure belongs to an earlier picture, which its
    // message names; this frame was never tried.
    void reportUnsaved(int frame)
    {
        if (options_.overlapWrites)
            log_ << "granulux: " << view_->imageSaver.error() << "\n";
        else
            log_ << "granulux: frame " << frame + 1 << " not saved: " << view_->imageSaver.error() << "\n";
    }

    const RunBatch& batch_;
    const CommandLineRequest& request_;
    std::ostream& log_;
    BatchOptions options_;
    ConsolePlatform platform_;
    std::unique_ptr<HeadlessSurface> surface_;
    std::unique_ptr<GLWindow> window_;
    std::unique_ptr<SceneView> view_;
    FilmEncoder filmEncoder_;
    std::optional<FilmRecorder> film_;
    std::optional<Shard> shard_;
    std::string shardSource_;
    std::optional<std::string> filmFile_;
    FrameShare share_;
    BatchTiming timing_;
    // Why a pass a picture needed stopped; empty while none did.
    std::string passFailure_;
};

}  // namespace

int runBatchRender(const RunBatch& batch, const CommandLineRequest& request, std::ostream& log,
                   const BatchOptions& options)
{
    return BatchRun(batch, request, log, options).run();
}

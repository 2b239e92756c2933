#pragma once

#include "data/DataLock.h"
#include "data/DumpReader.h"
#include "data/GzParticleDataReader.h"
#include "data/ParticleSystem.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <unistd.h>
#include <zlib.h>

#include <gtest/gtest.h>

// A fresh folder per test, removed afterwards.
class TempDir {
public:
    TempDir()
    {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name = std::string("granulux-") + (info ? info->name() : "test") + "-" + std::to_string(::getpid());
        for (char& c : name)
            if (c == '/')
                c = '_';
        path_ = std::filesystem::temp_directory_path() / name;
        std::filesystem::remove_all(path_);
        std::filesystem::create_directories(path_);
    }
    ~TempDir() { std::filesystem::remove_all(path_); }

    std::string file(const std::string& name) const { return (path_ / name).string(); }

    std::string write(const std::string& name, const std::string& text) const
    {
        std::string p = file(name);
        std::ofstream(p, std::ios::binary) << text;
        return p;
    }

    std::string writeGz(const std::string& name, const std::string& text) const
    {
        std::string p = file(name);
        gzFile gz = gzopen(p.c_str(), "wb");
        gzwrite(gz, text.data(), static_cast<unsigned>(text.size()));
        gzclose(gz);
        return p;
    }

private:
    std::filesystem::path path_;
};

// One loaded system with its lock.
struct Loaded {
    DataLock lock;
    ParticleSystem system{lock};
    std::string failure;
    std::string notice;                       // the reader's, once it finished
    std::string inflaters;                    // what the gzip reader went through
    std::shared_ptr<const FrameIndex> index;  // the load's, when it could stream
    // A dump load's index, when it could stream.
    std::shared_ptr<const DumpIndex> dumpIndex;
};

// Runs a fresh or additional load to its end (fails the test after a minute).
// `configure` chooses the reader's ways (inflater, parse) before it starts.
inline bool runLoad(Loaded& l, const std::string& name, bool fresh = true,
                    std::function<void(ParticleDataReader&, LoadPhase, int)> hook = {},
                    std::function<void(ParticleDataReader&)> configure = {})
{
    auto reader = makeDataReader(l.lock, name);
    if (configure)
        configure(*reader);
    if (hook) {
        ParticleDataReader* r = reader.get();
        reader->progressHook = [r, hook](LoadPhase phase, int n) { hook(*r, phase, n); };
    }
    bool started = fresh ? reader->startFreshLoad(l.system, name) : reader->startAdditionalLoad(l.system, name);
    if (!started)
        return false;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    while (!reader->finished) {
        if (std::chrono::steady_clock::now() > deadline) {
            ADD_FAILURE() << "load of " << name << " did not finish";
            reader->requestCancel();
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    l.failure = reader->failure();
    l.notice = reader->notice();
    l.index = reader->frameIndex();
    if (auto* gz = dynamic_cast<GzParticleDataReader*>(reader.get()))
        l.inflaters = gz->inflatersUsed();
    if (auto* dump = dynamic_cast<DumpReader*>(reader.get()))
        l.dumpIndex = dump->dumpIndex();
    return l.failure.empty();
}

// A frame header and n particle lines in the 13-column layout: particle i at
// (i, frame, 0), no rotation, velocity (1, 0, 0), body spin (0, 0, 1).
inline std::string frameText(int frame, int n, double time)
{
    std::string s = "* " + std::to_string(time) + "\n";
    for (int i = 0; i < n; ++i)
        s += std::to_string(i) + " " + std::to_string(frame) + " 0 1 0 0 0 1 0 0 0 0 1\n";
    return s;
}

inline std::string runText(int frames, int n)
{
    std::string s = "# made by a test\n";
    for (int f = 0; f < frames; ++f)
        s += frameText(f, n, f * 0.5);
    return s;
}

// A side x side x layers lattice of spacing s about the origin, in the
// 13-column layout, every frame spread by (1 + frame) from the first and
// every particle turned 30 degrees about z.
inline std::string latticeRun(double s, int side, int layers, int frames)
{
    std::ostringstream text;
    text.precision(9);
    const double middle = (side - 1) / 2.0;
    for (int f = 0; f < frames; ++f) {
        text << "* " << f << "\n";
        const double step = s * (1 + f);
        for (int k = 0; k < layers; ++k)
            for (int j = 0; j < side; ++j)
                for (int i = 0; i < side; ++i)
                    text << (i - middle) * step << ' ' << (j - middle) * step << ' ' << k * step
                         << " 0.965925826 0 0 0.258819045 0 0 0 0 0 0\n";
    }
    return text.str();
}

#pragma once

#include "MemoryBudgetOf.h"
#include "ScriptedPlatform.h"
#include "data/TestFiles.h"
#include "render/RenderSettings.h"
#include "viewer/SceneView.h"

#include <chrono>
#include <cstdio>
#include <thread>

#include <gtest/gtest.h>

// A run of n particles over some frames in the 13-column layout. Built with
// += because GCC 12 warns falsely on chains of + where this is inlined.
inline std::string particleRun(int frames, int n)
{
    std::string s = "# made by a test\n";
    for (int f = 0; f < frames; ++f) {
        s += "* ";
        s += std::to_string(f * 0.5);
        s += "\n";
        for (int i = 0; i < n; ++i) {
            s += std::to_string(i);
            s += " ";
            s += std::to_string(f);
            s += " 0 1 0 0 0 1 0 0 0 0 1\n";
        }
    }
    return s;
}

// One frame of n x n x n particles standing still on a grid that fills the
// cube of side `size` from `low` upwards on every axis, headed "* time".
inline std::string particleCube(int n, double size, double low, double time = 0)
{
    std::string s = "* " + std::to_string(time) + "\n";
    char line[160];
    for (int i = 0; i < n * n * n; ++i) {
        double step = n > 1 ? size / (n - 1) : 0;
        std::snprintf(line, sizeof line, "%.9g %.9g %.9g 1 0 0 0 0 0 0 0 0 0\n", low + step * (i % n),
                      low + step * (i / n % n), low + step * (i / (n * n)));
        s += line;
    }
    return s;
}

// Process-wide display state back at its defaults, before the view sets
// its part of it.
struct DisplayDefaults {
    DisplayDefaults()
    {
        geometryQuality = 1;
        renderSettings = RenderSettings{};
    }
};

// A view on a scripted platform.
class SceneViewTest : public ::testing::Test {
protected:
    // Until the running load is done (fails the test after a minute).
    void waitForLoad()
    {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
        while (view.jobs.dataLoader && !view.jobs.dataLoader->finished) {
            if (std::chrono::steady_clock::now() > deadline) {
                ADD_FAILURE() << "the load did not finish";
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }

    // Until the view's passes over many frames are over (fails the test
    // after a minute), and the tick that ends them.
    void waitForPasses()
    {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
        for (const auto& job : view.jobs.passes)
            while (!job->pass->finished()) {
                if (std::chrono::steady_clock::now() > deadline) {
                    ADD_FAILURE() << job->what << " did not finish";
                    return;
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        view.PollJobs();
    }

    // A load run to its end and both completion ticks.
    void loadToEnd(const std::string& path)
    {
        view.StartLoad(path, false);
        waitForLoad();
        view.PollJobs();
        view.PollJobs();
    }

    DisplayDefaults defaults;
    ScriptedPlatform platform;
    SceneView view{platform};
    TempDir dir;
};

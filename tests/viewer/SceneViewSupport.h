#pragma once

#include "GeometryQuality.h"
#include "RenderSettings.h"
#include "SceneView.h"
#include "ScriptedPlatform.h"
#include "data/TestFiles.h"

#include <chrono>
#include <thread>

#include <gtest/gtest.h>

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
        while (view.dataLoader && !view.dataLoader->finished) {
            if (std::chrono::steady_clock::now() > deadline) {
                ADD_FAILURE() << "the load did not finish";
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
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

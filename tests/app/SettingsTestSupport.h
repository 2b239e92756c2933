/*
 * Gives the settings tests a folder on disk, a store in memory and a set of live objects bundled
 * as settings owners. The store appends each write to a log and answers reads by searching that
 * log backwards. A test can therefore check the value that comes back as well as the section, form
 * and bytes that were written.
 */
#pragma once

#include "platform/SettingsStore.h"
#include "render/RenderSettings.h"
#include "render/SceneLight.h"
#include "viewer/OrbitCamera.h"
#include "viewer/Settings.h"

#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

// A fresh folder under the system's temporary folder, removed afterwards.
class TempFolder {
public:
    TempFolder()
    {
        // mkdtemp replaces the X characters inside the string itself, so it needs a writable
        // buffer, and path_ is taken only afterwards.
        std::string pattern = (std::filesystem::temp_directory_path() / "granulux-settings-XXXXXX").string();
        if (!::mkdtemp(pattern.data()))
            throw std::runtime_error("mkdtemp failed");
        path_ = pattern;
    }
    ~TempFolder() { std::filesystem::remove_all(path_); }
    // A copy would name the same folder, and the first of the two to go would delete it under the
    // other.
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

// Keeps every write, in order, and answers reads from the last one.
class RecordingStore : public SettingsStore {
public:
    struct Write {
        std::string section, key;
        bool binary;
        Bytes bytes;
    };
    std::vector<Write> writes;

    std::optional<Bytes> readBinary(const std::string& section, const std::string& key) const override
    {
        // Only the newest write counts: a text written after a binary value under the same key
        // hides it, and this read finds nothing.
        const Write* w = last(section, key);
        if (!w || !w->binary)
            return std::nullopt;
        return w->bytes;
    }
    std::optional<std::string> readText(const std::string& section, const std::string& key) const override
    {
        const Write* w = last(section, key);
        if (!w || w->binary)
            return std::nullopt;
        return std::string(w->bytes.begin(), w->bytes.end());
    }
    bool writeBinary(const std::string& section, const std::string& key, const Bytes& value) override
    {
        writes.push_back({section, key, true, value});
        return true;
    }
    bool writeText(const std::string& section, const std::string& key, const std::string& value) override
    {
        writes.push_back({section, key, false, Bytes(value.begin(), value.end())});
        return true;
    }

private:
    // The pointer leads into writes and holds only until the next write, which may move the
    // elements; both readers copy the value out at once.
    const Write* last(const std::string& section, const std::string& key) const
    {
        for (auto w = writes.rbegin(); w != writes.rend(); ++w) {
            if (w->section == section && w->key == key)
                return &*w;
        }
        return nullptr;
    }
};

// The owners with the values the program starts with.
struct TestOwners {
    OrbitCamera camera;
    RenderSettings render;
    SceneLight light1{true, {0.25f, 0.25f, 0.1f}, 1.0, false};
    SceneLight light2{true, {-0.3f, -0.2f, 0.075f}, 0.5, false};
    bool showFps = false;
    double memoryBudgetMB = 0;
    bool keepIndex = false;
    int chosenUpAxis = -1;
    bool maximaFixed = false;
    // Members are initialised in the order they are declared, so this one stands after all those
    // it is built from.
    SettingsOwners owners{camera,         render,    light1,       light2,     showFps,
                          memoryBudgetMB, keepIndex, chosenUpAxis, maximaFixed};

    TestOwners() { camera.SetViewDefaults(); }
    TestOwners(const TestOwners&) = delete;
    TestOwners& operator=(const TestOwners&) = delete;
};

#pragma once

#include "app/SettingsStore.h"

class OrbitCamera;
struct RenderSettings;
struct SceneLight;

// Where the stored settings live while the program runs.
struct SettingsOwners {
    OrbitCamera& camera;
    RenderSettings& render;
    // Stored as "light1" and "light2".
    SceneLight& light1;
    SceneLight& light2;
    bool& showFps;
};

// Applies every stored value that is present with its right size; anything
// else keeps its current value.
void loadSettings(const SettingsStore& store, const SettingsOwners& owners);
// Writes every setting, floats widened to double.
void saveSettings(SettingsStore& store, const SettingsOwners& owners);

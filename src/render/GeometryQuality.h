#pragma once

// Geometry quality 0..4 (Low .. Ultra-high): which of a type's five lists is drawn.
extern int geometryQuality;

// Slices (around an axis) and stacks (along it, or rings of a cap) of
// tessellation levels 0..6.
constexpr int kTessellationLevels = 7;
extern const int kQualitySlices[kTessellationLevels];
extern const int kQualityStacks[kTessellationLevels];

#pragma once

#include "data/Vec3.h"

#include <string>

class ParticleSystem;
class ParticleRecord;

// Colour maps: a colour per particle and frame, read from a text file of
// lines "particle frame red green blue" (colours 0..255).
//
// Persistent: a particle keeps its colour until its next key, and to the
// last loaded frame. Not persistent: only the listed frames are coloured,
// the others are white. False when the file cannot be read or a particle
// number is out of range (the keys read before it stay).
bool loadColorMap(ParticleSystem& system, const std::string& name, bool persistent);

// Drops every particle's colour keys and pattern colour; takes the data lock.
void clearColorMaps(ParticleSystem& system);

// The colour-map colour of a particle in a frame; white past its keys.
Vec3 colorMapColor(const ParticleRecord& record, int frame);

void addColorKey(ParticleRecord& record, int frame, const Vec3& color, bool persistent);

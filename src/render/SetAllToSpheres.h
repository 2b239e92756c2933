#pragma once

class ParticleSystem;
class ShapeLibrary;

// Replaces every particle type by one sphere of the given radius (radius 0:
// every particle a single point). Takes the data lock while it reassigns.
void setAllToSpheres(ShapeLibrary& library, ParticleSystem& system, double radius);

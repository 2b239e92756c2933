#pragma once

class ParticleSystem;

// Replaces the loaded data with one frame of n particles at random places:
// normally distributed about the origin (sigma 0.25), or uniform in the cube
// [-0.5, 0.5]^3. Each particle's velocity is its position, so velocity
// colouring shows the distance from the origin. Takes the data lock.
void generateRandomFrame(ParticleSystem& system, int n, bool normal);

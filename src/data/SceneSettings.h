#pragma once

// Settings that the data's magnitudes tune: the camera's reach and the colour
// and length scales of vectors. The camera and the renderer read them; the
// settings store saves them.
struct CameraSettings {
    double distance = 600.0;
    double minZ = 0.1;
    double maxZ = 750.0;
};

struct VectorSettings {
    // Magnitudes that map to the top of the colour gradient.
    double maxVelocity = 0.0;
    double maxRVelocity = 0.0;
    double maxFieldVector = 0.0;
    // Length factors of the vector glyphs.
    float transVelocityLength = 0.01f;
    float rotVelocityLength = 1.0f;
    float fieldVelocityLength = 1.0f;
};

struct SceneSettings {
    CameraSettings camera;
    VectorSettings vectors;
};

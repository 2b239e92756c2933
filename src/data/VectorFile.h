#pragma once

#include <string>

class VectorField;

// Reads a vector file: frames starting with a "*" header, each a list of
// "x y z vx vy vz" lines (frames may differ in length). Sets
// dataMaxFieldVector. False (the field unchanged) when it cannot be opened.
bool loadVectorFile(VectorField& field, const std::string& name);

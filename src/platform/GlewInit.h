#pragma once

#include <string>

// Loads the GL entry points with GLEW for the context that is current.
// Needs a current context; false with a message when loading failed.
bool initGlew(std::string& error);

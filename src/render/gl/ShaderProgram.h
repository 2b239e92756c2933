#pragma once

#include <string>

// A GLSL program object with its vertex and fragment shaders, deleted
// together when it goes.
class ShaderProgram {
public:
    ShaderProgram() = default;
    ~ShaderProgram() { reset(); }
    ShaderProgram(const ShaderProgram&) = delete;
    ShaderProgram& operator=(const ShaderProgram&) = delete;
    ShaderProgram(ShaderProgram&& other) noexcept;
    ShaderProgram& operator=(ShaderProgram&& other) noexcept;

    // The step of the last build that failed, so that a message can name
    // the file at fault.
    enum class Stage { none, vertex, fragment, link };

    // Compiles both shaders and links them in the current context, which
    // must offer GLSL (GLCapabilities::glsl), replacing any program held. False with GL's info log in `log` (the
    // failing shader's, or the link's), holding nothing.
    bool build(const std::string& vertexSource, const std::string& fragmentSource, std::string& log);
    Stage failedStage() const { return failed_; }
    void reset();

    unsigned name() const { return program_; }
    explicit operator bool() const { return program_ != 0; }

private:
    unsigned program_ = 0;
    Stage failed_ = Stage::none;
};

/*
 * Compiles a vertex and a fragment shader and links them into one owned GLSL program. build()
 * drops the old program first, and each failing step records its stage, copies GL's log and leaves
 * the object empty. The recorded stage outlives the program, so failedStage() still answers after
 * a failed build.
 */
#include <GL/glew.h>

#include "render/gl/ShaderProgram.h"

#include <algorithm>
#include <utility>

namespace {

// A shader's or a program's info log, without the terminating zero.
std::string infoLog(GLuint object, PFNGLGETSHADERIVPROC parameter, PFNGLGETSHADERINFOLOGPROC read)
{
    GLint length = 0;
    parameter(object, GL_INFO_LOG_LENGTH, &length);
    // GL's length counts the terminating zero, and is 0 without a log; at least one character
    // keeps the buffer valid. For the log "bad" the length is 4, `written` is 3, and the resize
    // below drops the zero.
    std::string log(static_cast<std::size_t>(std::max(length, 1)), '\0');
    GLsizei written = 0;
    read(object, static_cast<GLsizei>(log.size()), &written, log.data());
    log.resize(static_cast<std::size_t>(written));
    return log;
}

// Compiles and attaches a shader; the program then keeps it, and deleting
// the program deletes it.
bool attachShader(GLuint program, GLenum kind, const std::string& source, std::string& log)
{
    GLuint shader = glCreateShader(kind);
    const char* text = source.c_str();
    glShaderSource(shader, 1, &text, nullptr);
    glCompileShader(shader);
    GLint compiled = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &compiled);
    if (compiled != GL_TRUE)
        log = infoLog(shader, glGetShaderiv, glGetShaderInfoLog);
    else
        glAttachShader(program, shader);
    // An attached shader is merely marked here and lives on until the program lets go of it; one
    // that did not compile is deleted now.
    glDeleteShader(shader);
    return compiled == GL_TRUE;
}

}  // namespace

ShaderProgram::ShaderProgram(ShaderProgram&& other) noexcept
    : program_(std::exchange(other.program_, 0)), failed_(other.failed_)
{
}

ShaderProgram& ShaderProgram::operator=(ShaderProgram&& other) noexcept
{
    if (this != &other) {
        reset();
        program_ = std::exchange(other.program_, 0);
        failed_ = other.failed_;
    }
    return *this;
}

bool ShaderProgram::build(const std::string& vertexSource, const std::string& fragmentSource, std::string& log)
{
    reset();
    // Set ahead, so that both a program that cannot be created and a failed link are reported as
    // the link stage.
    failed_ = Stage::link;
    program_ = glCreateProgram();
    if (program_ == 0) {
        log = "No GLSL program could be made";
        return false;
    }
    if (!attachShader(program_, GL_VERTEX_SHADER, vertexSource, log)) {
        // reset() leaves failed_ alone, so the stage set here survives it.
        failed_ = Stage::vertex;
        reset();
        return false;
    }
    if (!attachShader(program_, GL_FRAGMENT_SHADER, fragmentSource, log)) {
        failed_ = Stage::fragment;
        reset();
        return false;
    }
    glLinkProgram(program_);
    GLint linked = GL_FALSE;
    glGetProgramiv(program_, GL_LINK_STATUS, &linked);
    if (linked == GL_TRUE) {
        failed_ = Stage::none;
        return true;
    }
    // The log belongs to the program and must be read before reset() deletes it.
    log = infoLog(program_, glGetProgramiv, glGetProgramInfoLog);
    reset();
    return false;
}

void ShaderProgram::reset()
{
    if (program_ != 0)
        glDeleteProgram(program_);
    program_ = 0;
}

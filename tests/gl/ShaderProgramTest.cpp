// GLSL programs: built from source they draw; a failure says why in GL's
// own words; the shaders go with the program.

#include "GLTest.h"

#include "render/gl/ShaderProgram.h"

namespace {

const char* const kVertex = "void main() { gl_Position = ftransform(); }";
const char* const kGreen = "void main() { gl_FragColor = vec4(0.0, 1.0, 0.0, 1.0); }";

// With both matrices at identity, ftransform() leaves the corners at -1 and 1, so the rectangle
// covers the whole viewport.
void fillViewport()
{
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    // Fixed-function drawing would come out red, so a green centre shows that the fragment shader
    // ran.
    glColor3f(1, 0, 0);
    glRectf(-1, -1, 1, 1);
}

}  // namespace

using ShaderProgramTest = GLTest;

TEST_F(ShaderProgramTest, BuiltProgramDraws)
{
    ShaderProgram program;
    std::string log;
    ASSERT_TRUE(program.build(kVertex, kGreen, log)) << log;
    glUseProgram(program.name());
    fillViewport();
    glUseProgram(0);
    grab();
    EXPECT_EQ(at(kSize / 2, kSize / 2), (Rgb{0, 255, 0}));
}

TEST_F(ShaderProgramTest, FailuresReturnTheInfoLog)
{
    struct Case {
        const char* what;
        const char* vertex;
        const char* fragment;
    };
    // The first two fail at compiling; the third has valid syntax but no vertex main, which is an
    // error at linking, so both stages must hand over their log.
    const Case cases[] = {
        {"vertex syntax", "void main() { gl_Position = ; }", kGreen},
        {"fragment syntax", kVertex, "void main() { gl_FragColor = vec4(; }"},
        {"no main to link", "void notMain() {}", kGreen},
    };
    for (const Case& c : cases) {
        ShaderProgram program;
        std::string log;
        EXPECT_FALSE(program.build(c.vertex, c.fragment, log)) << c.what;
        EXPECT_NE(log.find("error"), std::string::npos) << c.what << ": " << log;
        // GL counts the terminating null in a log's length, so a string sized by that count would
        // end in one.
        EXPECT_EQ(log.find('\0'), std::string::npos) << c.what;
        EXPECT_FALSE(program) << c.what;
    }
}

TEST_F(ShaderProgramTest, ShadersGoWithTheProgram)
{
    ShaderProgram program;
    std::string log;
    ASSERT_TRUE(program.build(kVertex, kGreen, log)) << log;
    const GLuint name = program.name();
    GLuint shaders[2] = {};
    GLsizei count = 0;
    // The shader names are read while the program lives, as GL cannot list them once it is
    // deleted.
    glGetAttachedShaders(name, 2, &count, shaders);
    ASSERT_EQ(count, 2);

    // A moved-from program deletes nothing.
    ShaderProgram moved = std::move(program);
    program.reset();
    EXPECT_TRUE(glIsProgram(name));

    // Built again, the old program and its shaders go.
    ASSERT_TRUE(moved.build(kVertex, kGreen, log)) << log;
    EXPECT_FALSE(glIsProgram(name));
    // GL keeps a shader marked for deletion while a program still holds it, so these names go only
    // when the old program does.
    for (GLuint shader : shaders)
        EXPECT_FALSE(glIsShader(shader)) << shader;
    const GLuint rebuilt = moved.name();
    moved.reset();
    EXPECT_FALSE(glIsProgram(rebuilt));
}

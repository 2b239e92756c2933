// The frame buffer that the headless surface and off-screen pictures share:
// drawn with or without samples it holds the same picture after resolve,
// and its frame buffers go with it.

#include "GLTest.h"

#include "render/gl/Framebuffer.h"

namespace {

constexpr int kSide = 32;

// Draws the red and blue halves into the frame buffer and reads the
// resolved picture back, bottom row first.
std::vector<unsigned char> drawHalvesInto(const Framebuffer& framebuffer)
{
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer.drawName());
    glViewport(0, 0, framebuffer.width(), framebuffer.height());
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    drawHalves();
    framebuffer.resolve();
    std::vector<unsigned char> rgb(static_cast<std::size_t>(framebuffer.width()) * framebuffer.height() * 3);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer.readName());
    glReadPixels(0, 0, framebuffer.width(), framebuffer.height(), GL_RGB, GL_UNSIGNED_BYTE, rgb.data());
    return rgb;
}

// The render buffers attached to a frame buffer, colour and depth (0 for
// none).
std::vector<GLuint> attachedTo(GLuint framebuffer)
{
    std::vector<GLuint> names;
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    for (GLenum attachment : {GL_COLOR_ATTACHMENT0, GL_DEPTH_ATTACHMENT}) {
        GLint name = 0;
        glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, attachment, GL_FRAMEBUFFER_ATTACHMENT_OBJECT_NAME, &name);
        if (name != 0)
            names.push_back(static_cast<GLuint>(name));
    }
    return names;
}

// Whether GL still knows any of the frame buffers or their render buffers.
bool anyKnown(const std::vector<GLuint>& framebuffers, const std::vector<GLuint>& renderbuffers)
{
    for (GLuint name : framebuffers)
        if (glIsFramebuffer(name))
            return true;
    for (GLuint name : renderbuffers)
        if (glIsRenderbuffer(name))
            return true;
    return false;
}

}  // namespace

using FramebufferTest = GLTest;

TEST_F(FramebufferTest, SamplesResolveToTheSamePicture)
{
    Framebuffer single;
    Framebuffer multi;
    ASSERT_TRUE(single.create(kSide, kSide, 0));
    ASSERT_TRUE(multi.create(kSide, kSide, 4));
    EXPECT_EQ(single.readName(), single.drawName());
    EXPECT_NE(multi.readName(), multi.drawName());
    std::vector<unsigned char> plain = drawHalvesInto(single);
    std::vector<unsigned char> resolved = drawHalvesInto(multi);
    // Blue at the bottom left, red at the top right.
    EXPECT_EQ(plain[2], 255);
    EXPECT_EQ(plain[plain.size() - 3], 255);
    EXPECT_EQ(resolved, plain);
}

TEST_F(FramebufferTest, ItsBuffersGoWithIt)
{
    for (int samples : {0, 4}) {
        SCOPED_TRACE(samples);
        Framebuffer framebuffer;
        ASSERT_TRUE(framebuffer.create(kSide, kSide, samples));
        const std::vector<GLuint> framebuffers{framebuffer.drawName(), framebuffer.readName()};
        std::vector<GLuint> renderbuffers = attachedTo(framebuffer.drawName());
        for (GLuint name : attachedTo(framebuffer.readName()))
            renderbuffers.push_back(name);
        ASSERT_EQ(renderbuffers.size(), samples > 0 ? 3u : 4u);

        // A moved-from one deletes nothing.
        Framebuffer moved = std::move(framebuffer);
        framebuffer.reset();
        for (GLuint name : framebuffers)
            EXPECT_TRUE(glIsFramebuffer(name));
        for (GLuint name : renderbuffers)
            EXPECT_TRUE(glIsRenderbuffer(name));
        EXPECT_EQ(moved.drawName(), framebuffers[0]);

        // Made again, the old buffers go; then the new ones with it.
        ASSERT_TRUE(moved.create(kSide / 2, kSide / 2, samples));
        EXPECT_FALSE(anyKnown(framebuffers, renderbuffers));
        const std::vector<GLuint> remade{moved.drawName(), moved.readName()};
        const std::vector<GLuint> remadeAttached = attachedTo(moved.readName());
        moved.reset();
        EXPECT_FALSE(moved);
        EXPECT_FALSE(anyKnown(remade, remadeAttached));
    }
}

TEST_F(FramebufferTest, ForgottenFrameBuffersAreLeftToTheContext)
{
    Framebuffer framebuffer;
    ASSERT_TRUE(framebuffer.create(kSide, kSide, 4));
    const GLuint draw = framebuffer.drawName();
    framebuffer.forget();
    EXPECT_FALSE(framebuffer);
    EXPECT_TRUE(glIsFramebuffer(draw));
}

TEST_F(FramebufferTest, WhatGLCannotMakeLeavesNothing)
{
    GLint largest = 0;
    GLint mostSamples = 0;
    glGetIntegerv(GL_MAX_RENDERBUFFER_SIZE, &largest);
    glGetIntegerv(GL_MAX_SAMPLES, &mostSamples);
    struct Case {
        const char* what;
        int width, height, samples;
    };
    const Case cases[] = {
        {"no width", 0, kSide, 0},
        {"wider than a render buffer", largest + 1, kSide, 0},
        {"more samples than offered", kSide, kSide, mostSamples + 1},
    };
    for (const Case& c : cases) {
        Framebuffer framebuffer;
        ASSERT_TRUE(framebuffer.create(kSide, kSide, 0));
        const GLuint held = framebuffer.drawName();
        EXPECT_FALSE(framebuffer.create(c.width, c.height, c.samples)) << c.what;
        EXPECT_FALSE(framebuffer) << c.what;
        EXPECT_EQ(framebuffer.drawName(), 0u) << c.what;
        EXPECT_FALSE(glIsFramebuffer(held)) << c.what;
        // The attempt's error is not left for the next caller.
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR)) << c.what;
    }
}

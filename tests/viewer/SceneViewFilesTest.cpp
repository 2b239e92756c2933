/*
 * Checks the commands that read files besides the particle data: scene descriptors, vector files
 * and colour maps. Each test loads a small run where particles are needed, queues a file name in
 * the platform and issues the command. The outcome is read from the view's status text and state.
 * A descriptor takes effect at once, but its parser is kept until the next PollJobs reports it,
 * whereas the other files are dealt with inside the command.
 */
#include "SceneViewSupport.h"

TEST_F(SceneViewTest, DescriptorAppliesToTheViewAndIsReportedOnTheNextTick)
{
    loadToEnd(dir.write("run.dat", particleRun(1, 3)));
    platform.fileAnswers = {
        dir.write("scene.xml", "<scene><ortho>true</ortho><axes>true</axes><mark>1</mark></scene>")};
    ASSERT_TRUE(view.OnCommand(32811));
    EXPECT_EQ(platform.filePrompts.back().title, "Open XML Particle Descriptor");
    EXPECT_EQ(view.camera.projection, 1);
    EXPECT_TRUE(renderSettings.drawAxes);
    EXPECT_EQ(view.marks.markedParticles, std::vector<int>{1});
    ASSERT_TRUE(view.jobs.descriptorParser);

    // Until that tick a second descriptor is refused without a prompt.
    std::size_t prompts = platform.filePrompts.size();
    ASSERT_TRUE(view.OnCommand(32811));
    EXPECT_EQ(view.status.text, "Parsing already in progress.  Please wait for process to complete.");
    EXPECT_EQ(platform.filePrompts.size(), prompts);

    // This tick only reports the result and releases the parser; the scene was already changed
    // when the command returned.
    view.PollJobs();
    EXPECT_EQ(view.status.text, "XML Parsing complete.");
    EXPECT_FALSE(view.jobs.descriptorParser);
}

// The order of the cases matters: the first needs a view without particles, and the second loads
// them. Its mark element is never closed, so the XML is malformed.
TEST_F(SceneViewTest, DescriptorThatCannotApplySaysWhy)
{
    struct Case {
        bool loaded;
        const char* xml;
        const char* why;
    } cases[] = {
        {false, "<scene/>", "No particles are loaded"},
        {true, "<scene><mark>1</scene>", "is not a valid descriptor"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.xml);
        if (c.loaded)
            loadToEnd(dir.write("run.dat", particleRun(1, 3)));
        view.StartDescriptor(dir.write("scene.xml", c.xml));
        EXPECT_EQ(view.status.text.rfind("Descriptor not applied: ", 0), 0u) << view.status.text;
        EXPECT_NE(view.status.text.find(c.why), std::string::npos) << view.status.text;
        // A descriptor that failed leaves no parser behind, so the next one is not refused.
        EXPECT_FALSE(view.jobs.descriptorParser);
    }
}

TEST_F(SceneViewTest, UnreadableAuxiliaryFilesAreReported)
{
    loadToEnd(dir.write("run.dat", particleRun(1, 3)));
    struct Case {
        int id;
        const char* message;
    } cases[] = {{32851, "The vector file could not be read."},
                 {32794, "The colour map could not be read completely."},
                 {32856, "The colour map could not be read completely."}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        // dir.file only names a path; nothing is written there.
        platform.fileAnswers = {dir.file("missing.dat")};
        ASSERT_TRUE(view.OnCommand(c.id));
        EXPECT_EQ(view.status.text, c.message);
    }
}

TEST_F(SceneViewTest, ColourMapRestartsAtTheFirstFrame)
{
    loadToEnd(dir.write("run.dat", particleRun(2, 3)));
    view.playback.currentFrame = 1;
    // Loading the run left its report in the status line. Once that is cleared, an empty text
    // after the command means that no failure was reported.
    view.status.text.clear();
    platform.fileAnswers = {dir.write("colours.dat", "0 0 255 0 0\n2 1 0 0 255\n")};
    ASSERT_TRUE(view.OnCommand(32794));
    EXPECT_EQ(platform.filePrompts.back().title, "Open Colormap File");
    EXPECT_EQ(view.status.text, "");
    EXPECT_EQ(view.playback.currentFrame, 0);
    EXPECT_TRUE(view.particleSystem.colorMapLoaded);

    ASSERT_TRUE(view.OnCommand(179));
    EXPECT_FALSE(view.particleSystem.colorMapLoaded);
}

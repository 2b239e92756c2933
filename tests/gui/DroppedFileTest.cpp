/*
 * Checks that a dropped file counts as a descriptor by its last three characters alone: no dot is
 * needed, case matters, and an empty path is refused.
 */
#include "DroppedFile.h"

#include <gtest/gtest.h>

namespace {

TEST(DroppedFile, OnlyANameEndingInLowerCaseXmlIsADescriptor)
{
    const struct {
        const char* path;
        bool descriptor;
    } cases[] = {
        {"/runs/scene.xml", true},
        {"/runs/scenexml", true},
        {"/runs/scene.XML", false},
        {"/runs/run.dat.gz", false},
        {"/runs/xml/run.dat", false},
        {"xml", true},
        {"", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(isDescriptorName(c.path), c.descriptor) << c.path;
}

}  // namespace

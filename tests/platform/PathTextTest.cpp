/*
 * Tests the string-only path helpers: splitting a name at its last dot, finding leaf and parent,
 * swapping extensions, joining, completing relative paths and testing containment at component
 * boundaries.
 */
#include "platform/PathText.h"

#include <gtest/gtest.h>

using vtx::PathText;

TEST(PathTextTest, SplitsNamesAtTheLastDot)
{
    struct Case { const char* path; const char* stem; const char* ext; const char* leaf; const char* parent; };
    // A trailing slash is ignored, a leading dot starts the extension so ".evt" has an empty stem,
    // ".." gets no extension, and the root and a bare name both have an empty parent.
    const Case cases[] = {
        {"/data/run.1.dat", "run.1", ".dat", "run.1.dat", "/data"},
        {"/data/my.logs/", "my", ".logs", "my.logs", "/data"},
        {"/noext", "noext", "", "noext", "/"},
        {"rel/x.set", "x", ".set", "x.set", "rel"},
        {"/data/.evt", "", ".evt", ".evt", "/data"},
        {"/", "", "", "", ""},
        {"..", "..", "", "..", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(PathText::Stem(c.path), c.stem);
        EXPECT_EQ(PathText::Extension(c.path), c.ext);
        EXPECT_EQ(PathText::Leaf(c.path), c.leaf);
        EXPECT_EQ(PathText::Parent(c.path), c.parent);
    }
}

TEST(PathTextTest, ReplacesTheExtensionOfTheLastComponent)
{
    EXPECT_EQ(PathText::ReplaceExtension("/data/run.1.dat", "evt"), "/data/run.1.evt");
    EXPECT_EQ(PathText::ReplaceExtension("/data/run.1.dat", ".csv"), "/data/run.1.csv");
    // Only the last component is searched for a dot, so the dot in "my.logs" is kept and the new
    // extension is appended.
    EXPECT_EQ(PathText::ReplaceExtension("/my.logs/noext", "csv"), "/my.logs/noext.csv");
    // An empty extension drops the old one along with its dot; the .csv case shows that a leading
    // dot on the new one is optional.
    EXPECT_EQ(PathText::ReplaceExtension("rel/x.set", ""), "rel/x");
    EXPECT_EQ(PathText::ReplaceExtension("x.dat", "evt"), "x.evt");
}

TEST(PathTextTest, JoinsAndCompletesWithoutDoubledSeparators)
{
    EXPECT_EQ(PathText::Join("/data/", "/a.csv"), "/data/a.csv");
    EXPECT_EQ(PathText::Join("/data", "a/b.csv"), "/data/a/b.csv");
    EXPECT_EQ(PathText::Join("", "a.csv"), "a.csv");
    EXPECT_EQ(PathText::Join("/data", ""), "/data");
    EXPECT_EQ(PathText::Join("/", "x"), "/x");
    EXPECT_EQ(PathText::Complete("sub/x.dat", "/media/CARD"), "/media/CARD/sub/x.dat");
    EXPECT_EQ(PathText::Complete("/abs/x.dat", "/media/CARD"), "/abs/x.dat");
}

TEST(PathTextTest, InsideNeedsAComponentBoundary)
{
    EXPECT_TRUE(PathText::IsInside("/data/x.dat", "/data"));
    EXPECT_TRUE(PathText::IsInside("/data/x.dat", "/data/"));
    EXPECT_TRUE(PathText::IsInside("/data", "/data"));
    EXPECT_TRUE(PathText::IsInside("/x", "/"));
    // A shared prefix is not enough: the base must end at a slash or at the end of the path, match
    // case exactly, and be non-empty.
    EXPECT_FALSE(PathText::IsInside("/data2/x.dat", "/data"));
    EXPECT_FALSE(PathText::IsInside("/Data/x.dat", "/data"));
    EXPECT_FALSE(PathText::IsInside("/da", "/data"));
    EXPECT_FALSE(PathText::IsInside("/x", ""));
}

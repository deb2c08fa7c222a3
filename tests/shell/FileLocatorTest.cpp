/*
 * Checks how FileLocator::ShowItem and ShowFolder fall back when no file manager service answers:
 * an item opens its containing folder, a folder opens itself, and with nothing to open local
 * files, a "Locate on Disk" box names the path.
 */
#include "shell/FileLocator.h"

#include "ModalScript.h"
#include "OpenedUrls.h"

#include <gtest/gtest.h>

using Tallix::FileLocator;

namespace {

TEST(FileLocatorTest, WithoutFileManagerServiceAFileShowsItsFolder)
{
    TallixTest::OpenedUrls opened;
    // The file itself is not opened: the expected URL is its parent, "/data/Tank 3", with the
    // space kept.
    FileLocator::ShowItem(QStringLiteral("/data/Tank 3/log00012.dat"), nullptr);
    FileLocator::ShowFolder(QStringLiteral("/media/user/CARD"), nullptr);
    EXPECT_EQ(opened.Urls(), (QList<QUrl>{QUrl::fromLocalFile(QStringLiteral("/data/Tank 3")),
                                            QUrl::fromLocalFile(QStringLiteral("/media/user/CARD"))}));
}

// With no program for local files at all, the user learns where the file is.
TEST(FileLocatorTest, WithoutFileManagerTheUserIsToldWhereToLook)
{
    TallixTest::ModalScript script;
    FileLocator::ShowItem(QStringLiteral("/data/Tank 3/log00012.dat"), nullptr);
    FileLocator::ShowFolder(QStringLiteral("/media/user/CARD"), nullptr);
    // One box per call, in call order, so two calls give two titles.
    EXPECT_EQ(script.titles, (QStringList{"Locate on Disk", "Locate on Disk"}));
    EXPECT_EQ(script.texts, (QStringList{"No file manager was found to show:\n/data/Tank 3/log00012.dat",
                                         "No file manager was found to show:\n/media/user/CARD"}));
}

} // namespace

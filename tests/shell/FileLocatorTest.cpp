#include "shell/FileLocator.h"

#include "OpenedUrls.h"

#include <gtest/gtest.h>

using Tallix::FileLocator;

namespace {

TEST(FileLocatorTest, WithoutFileManagerServiceAFileShowsItsFolder)
{
    TallixTest::OpenedUrls opened;
    FileLocator::ShowItem(QStringLiteral("/data/Tank 3/log00012.dat"));
    FileLocator::ShowFolder(QStringLiteral("/media/user/CARD"));
    EXPECT_EQ(opened.Urls(), (QList<QUrl>{QUrl::fromLocalFile(QStringLiteral("/data/Tank 3")),
                                            QUrl::fromLocalFile(QStringLiteral("/media/user/CARD"))}));
}

} // namespace

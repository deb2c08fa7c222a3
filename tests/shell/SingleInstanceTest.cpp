#include "shell/SingleInstance.h"

#include "../support/TempTree.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QLockFile>
#include <QSignalSpy>
#include <QTest>

using Tallix::SingleInstance;

namespace {

class SingleInstanceTest : public ::testing::Test {
protected:
    QString Folder() const { return QString::fromStdString(m_folder.Root()); }

    vtx::test::TempTree m_folder;
};

TEST_F(SingleInstanceTest, TheFirstStartRunsAndALaterOneHandsOverToIt)
{
    SingleInstance running(Folder(), QStringLiteral("tallix-test"));
    ASSERT_EQ(running.Claim(), SingleInstance::Start::First);
    QSignalSpy activated(&running, &SingleInstance::Activate);

    for (int start = 1; start <= 2; ++start) {
        SingleInstance later(Folder(), QStringLiteral("tallix-test"));
        EXPECT_EQ(later.Claim(), SingleInstance::Start::HandedOver);
        ASSERT_TRUE(QTest::qWaitFor([&] { return activated.count() == start; }, 5000));
    }
    // Another key is another user or display.
    SingleInstance elsewhere(Folder(), QStringLiteral("tallix-other"));
    EXPECT_EQ(elsewhere.Claim(), SingleInstance::Start::First);
}

TEST_F(SingleInstanceTest, ALockHeldByAProgramThatDoesNotAnswerIsUnreachable)
{
    QLockFile held(QDir(Folder()).filePath(QStringLiteral("tallix-test.lock")));
    ASSERT_TRUE(held.tryLock(0));
    SingleInstance later(Folder(), QStringLiteral("tallix-test"));
    EXPECT_EQ(later.Claim(300), SingleInstance::Start::Unreachable);

    // Once it is gone, the next start runs.
    held.unlock();
    SingleInstance next(Folder(), QStringLiteral("tallix-test"));
    EXPECT_EQ(next.Claim(), SingleInstance::Start::First);
}

} // namespace

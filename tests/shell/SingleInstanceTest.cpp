#include "shell/SingleInstance.h"

#include "platform/FileLock.h"

#include "../support/EndedProcess.h"
#include "../support/TempTree.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSignalSpy>
#include <QSysInfo>
#include <QTest>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>


using Tallix::SingleInstance;

namespace {

// A start that must not wait for anybody: far below the time it is given.
constexpr int LongWait = 30000;
constexpr qint64 AtOnce = 10000;

class SingleInstanceTest : public ::testing::Test {
protected:
    std::string LockFile() const { return SingleInstance::LockFileFor(m_folder.Path("locations.xml")); }

    vtx::test::TempTree m_folder;
};

std::string Note(qint64 pid, const QString& host, const QString& display, const QString& socket)
{
    return QStringLiteral("%1\n%2\n%3\n%4\n").arg(pid).arg(host, display, socket).toStdString();
}

TEST_F(SingleInstanceTest, ALaterStartOnTheSameDisplayHandsOverWhateverPathItTakesToTheRegistry)
{
    SingleInstance running(LockFile(), QStringLiteral(":47"));
    ASSERT_EQ(running.Claim(), SingleInstance::Start::First);
    QSignalSpy activated(&running, &SingleInstance::Activate);

    // The same registry through a linked folder is the same registry.
    const std::string linked = m_folder.Path("linked");
    std::filesystem::create_directory_symlink(m_folder.Root(), linked);
    const std::vector<std::string> lockFiles = {LockFile(), SingleInstance::LockFileFor(linked + "/locations.xml")};
    for (std::size_t start = 0; start < lockFiles.size(); ++start) {
        SingleInstance later(lockFiles[start], QStringLiteral(":47"));
        EXPECT_EQ(later.Claim(), SingleInstance::Start::HandedOver);
        ASSERT_TRUE(QTest::qWaitFor([&] { return activated.count() == static_cast<int>(start) + 1; }, 5000));
    }
}

TEST_F(SingleInstanceTest, ALaterStartOnAnotherDisplayIsToldAtOnceWhereTheProgramRuns)
{
    SingleInstance running(LockFile(), QStringLiteral(":47"));
    ASSERT_EQ(running.Claim(), SingleInstance::Start::First);

    SingleInstance later(LockFile(), QStringLiteral(":48"));
    QElapsedTimer took;
    took.start();
    EXPECT_EQ(later.Claim(LongWait), SingleInstance::Start::AlreadyRunning);
    EXPECT_LT(took.elapsed(), AtOnce);
    EXPECT_EQ(later.AlreadyRunningText(), QStringLiteral("Tallix is already running on display :47."));
}

// A held lock keeps every later start out, whatever its holder wrote in it;
// the message says what the note tells.
TEST_F(SingleInstanceTest, AHeldLockKeepsALaterStartOutAndItsNoteNamesTheDisplay)
{
    const qint64 self = QCoreApplication::applicationPid();
    const QString host = QSysInfo::machineHostName();
    struct Case {
        const char* what;
        std::string note;
        QString text;
    };
    const std::vector<Case> cases = {
        {"a program on this display that does not answer", Note(self, host, ":47", "tallix-nobody"),
         "Tallix is already running on display :47."},
        {"one of another host", Note(1, "far-host", ":47", "tallix-far"),
         "Tallix is already running on display :47 of far-host."},
        {"one whose note is not written yet", "", "Tallix is already running."},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.what);
        vtx::FileLock held(LockFile());
        ASSERT_EQ(held.Take(), vtx::FileLock::Result::Taken);
        if (!each.note.empty()) {
            ASSERT_TRUE(held.Write(each.note));
        }
        SingleInstance later(LockFile(), QStringLiteral(":47"));
        EXPECT_EQ(later.Claim(300), SingleInstance::Start::AlreadyRunning);
        EXPECT_EQ(later.AlreadyRunningText(), each.text);
    }
    // Once it is gone, the next start runs.
    SingleInstance next(LockFile(), QStringLiteral(":47"));
    EXPECT_EQ(next.Claim(), SingleInstance::Start::First);
}

// A lock file that nobody holds, whatever it says, is the lock of a program
// that ended: the next start runs at once and holds the lock itself.
TEST_F(SingleInstanceTest, ALockFileNobodyHoldsDoesNotStandInTheWay)
{
    const QString host = QSysInfo::machineHostName();
    struct Case {
        const char* what;
        std::string content;
    };
    const std::vector<Case> cases = {
        {"emptied: killed between making the lock and writing it", ""},
        {"naming another host", Note(4242, "far-host", ":47", "tallix-far")},
        {"naming a process of this host that has ended", Note(vtx::test::EndedProcess(), host, ":47", "tallix-gone")},
        {"naming a live process of this host (an id used again after a power cut)",
         Note(QCoreApplication::applicationPid(), host, ":47", "tallix-gone")},
        {"that is no note at all", std::string("\xff\xfe\0junk\n", 8)},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.what);
        std::ofstream(LockFile(), std::ios::binary | std::ios::trunc) << each.content;

        auto running = std::make_unique<SingleInstance>(LockFile(), QStringLiteral(":48"));
        QElapsedTimer took;
        took.start();
        EXPECT_EQ(running->Claim(LongWait), SingleInstance::Start::First);
        EXPECT_LT(took.elapsed(), AtOnce);

        SingleInstance later(LockFile(), QStringLiteral(":48"));
        EXPECT_EQ(later.Claim(), SingleInstance::Start::HandedOver);
        SingleInstance elsewhere(LockFile(), QStringLiteral(":49"));
        EXPECT_EQ(elsewhere.Claim(), SingleInstance::Start::AlreadyRunning);
        EXPECT_EQ(elsewhere.AlreadyRunningText(), QStringLiteral("Tallix is already running on display :48."));
        running.reset();
    }
}

TEST_F(SingleInstanceTest, WhereNoLockCanBeMadeTheProgramRunsAndSaysWhatThatMeans)
{
    m_folder.Folder("locations.xml.lock");
    SingleInstance unguarded(LockFile(), QStringLiteral(":47"));
    EXPECT_EQ(unguarded.Claim(), SingleInstance::Start::Unguarded);
    EXPECT_EQ(unguarded.UnguardedText(),
              QString::fromStdString("Cannot make the lock file\n" + LockFile() + ":\nIs a directory.\n\n"
                                     "Another start of Tallix could change the same locations while this one runs."));

    // A registry without a folder has no lock file.
    EXPECT_EQ(SingleInstance::LockFileFor("locations.xml"), "");
    SingleInstance nowhere(SingleInstance::LockFileFor("locations.xml"), QStringLiteral(":47"));
    EXPECT_EQ(nowhere.Claim(), SingleInstance::Start::Unguarded);
}

} // namespace

#include "shell/SingleInstance.h"

#include "platform/FileLock.h"

#include "../support/EndedProcess.h"
#include "../support/PlainUser.h"
#include "../support/TempTree.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSignalSpy>
#include <QSysInfo>
#include <QTest>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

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

// X11 names one display several ways: a later start on the display the
// program runs on hands over however it is written; one on another display,
// or on one reached over the network, is told where the program runs.
TEST_F(SingleInstanceTest, ALaterStartHandsOverOnTheSameDisplayWrittenAnotherWay)
{
    struct Case {
        const char* running;
        const char* later;
        bool handsOver;
    };
    const Case cases[] = {
        {":61", ":61.0", true},
        {":61", "unix:61", true},
        {"unix:61.0", ":61", true},
        {":61.1", ":61.0", true},
        {"far-host:61", "FAR-HOST:61.0", true},
        {"wayland-0", "wayland-0", true},
        {":61", "localhost:61", false},
        {":61", ":62", false},
        {":61", ":610", false},
        {":61", "far-host:61", false},
        {":61", "unix::61", false},
        {"wayland-0", ":0", false},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(std::string(each.running) + " and " + each.later);
        SingleInstance running(LockFile(), QString::fromLatin1(each.running));
        ASSERT_EQ(running.Claim(), SingleInstance::Start::First);
        QSignalSpy activated(&running, &SingleInstance::Activate);
        SingleInstance later(LockFile(), QString::fromLatin1(each.later));
        if (each.handsOver) {
            EXPECT_EQ(later.Claim(), SingleInstance::Start::HandedOver);
            EXPECT_TRUE(QTest::qWaitFor([&] { return activated.count() == 1; }, 5000));
        } else {
            EXPECT_EQ(later.Claim(), SingleInstance::Start::AlreadyRunning);
            EXPECT_EQ(later.AlreadyRunningText(),
                      QStringLiteral("Tallix is already running on display %1.").arg(QLatin1String(each.running)));
        }
    }
}

// The lock file in a folder a plain user can reach, made as root's would be
// when the tests run as root (so that plain user may only read it), else
// this user's own, read-only.
class ReadOnlyLockTest : public SingleInstanceTest {
protected:
    void SetUp() override
    {
        m_user = vtx::test::PlainUser::Get();
        ASSERT_TRUE(m_user);
        ASSERT_EQ(::chmod(m_folder.Root().c_str(), 0755), 0);
        std::ofstream(LockFile(), std::ios::binary);
        ASSERT_EQ(::chmod(LockFile().c_str(), vtx::test::PlainUser::TestsRunAsRoot() ? 0644 : 0444), 0);
    }

    // Runs body as the plain user while this process answers hand-overs.
    int AsPlainUser(const std::function<int()>& body) const
    {
        return m_user->Run(body, [] {
            QCoreApplication::processEvents();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        });
    }

    std::optional<vtx::test::PlainUser> m_user;
};

// A lock file the user may only read (one root made, in a run under sudo)
// keeps a second start out all the same, and at once: the running program
// could write no note that would let the second hand over.
TEST_F(ReadOnlyLockTest, KeepsASecondStartOutAtOnce)
{
    const char* const steps[] = {"", "the first start is not the first", "the second start was not kept out",
                                 "the second start waited", "the second start's message", "the next start did not run"};
    const int failed = AsPlainUser([&] {
        auto running = std::make_unique<SingleInstance>(LockFile(), QStringLiteral(":47"));
        if (running->Claim() != SingleInstance::Start::First)
            return 1;
        SingleInstance later(LockFile(), QStringLiteral(":47"));
        QElapsedTimer took;
        took.start();
        if (later.Claim(LongWait) != SingleInstance::Start::AlreadyRunning)
            return 2;
        if (took.elapsed() >= AtOnce)
            return 3;
        if (later.AlreadyRunningText() != QStringLiteral("Tallix is already running."))
            return 4;
        running.reset();
        SingleInstance next(LockFile(), QStringLiteral(":47"));
        return next.Claim() == SingleInstance::Start::First ? 0 : 5;
    });
    ASSERT_GE(failed, 0) << "the plain user could not be taken on";
    EXPECT_EQ(failed, 0) << steps[std::min<std::size_t>(static_cast<std::size_t>(failed), std::size(steps) - 1)];
}

// Anyone on the machine can reach the program's socket. A start of another
// user on the same display (here a plain user's, with the lock file root's
// program holds) is refused: it is told where the program runs, and the
// window does not come forward; a start of the program's own user still
// brings it forward.
TEST_F(ReadOnlyLockTest, AStartOfAnotherUserDoesNotBringTheProgramForward)
{
    if (!vtx::test::PlainUser::TestsRunAsRoot())
        GTEST_SKIP() << "needs a second user: runs as root";
    SingleInstance running(LockFile(), QStringLiteral(":47"));
    ASSERT_EQ(running.Claim(), SingleInstance::Start::First);
    QSignalSpy activated(&running, &SingleInstance::Activate);

    const int failed = AsPlainUser([&] {
        SingleInstance other(LockFile(), QStringLiteral(":47"));
        if (other.Claim(LongWait) != SingleInstance::Start::AlreadyRunning)
            return 1;
        return other.AlreadyRunningText() == QStringLiteral("Tallix is already running on display :47.") ? 0 : 2;
    });
    EXPECT_EQ(failed, 0) << "the other user's start was " << (failed == 1 ? "not refused" : "told something else");

    // The program's own user's start comes after the other's on the socket.
    SingleInstance own(LockFile(), QStringLiteral(":47"));
    EXPECT_EQ(own.Claim(), SingleInstance::Start::HandedOver);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !activated.isEmpty(); }, 5000));
    EXPECT_EQ(activated.count(), 1);
}

} // namespace

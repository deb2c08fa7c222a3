#include "shell/WindowJob.h"

#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QDialog>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <memory>
#include <string>
#include <vector>

// The frame every long command of the window runs in: the window held while
// the body runs on its own thread, and the end in a fixed order on the
// window's thread.
namespace {

using Tallix::WindowJob;

// A body that stays until released or cancelled, as a slow card keeps a command.
struct HeldBody {
    std::atomic<bool> running{false};
    std::atomic<bool> released{false};
    std::atomic<bool> returned{false};

    std::function<void()> Body()
    {
        return [this] {
            running.store(true);
            const QDeadlineTimer deadline(20000);
            while (!released.load() && !deadline.hasExpired())
                QThread::msleep(1);
            returned.store(true);
        };
    }
};

TEST(WindowJobTest, TheWindowDrawsWhileHeldAndIsGivenBackOnlyAfterTheCommandTookItsResultIn)
{
    QWidget window;
    window.show();
    WindowJob job(&window, QStringLiteral("testJob"));
    HeldBody held;
    std::vector<std::string> order;
    QPointer<QDialog> progress = new QDialog(&window);
    WindowJob::Command command;
    command.body = held.Body();
    command.progress = progress;
    command.taken = [&] {
        order.push_back(window.isEnabled() ? "taken, window back" : "taken, window held");
        EXPECT_FALSE(progress);
    };
    QObject::connect(&job, &WindowJob::Completed, [&] {
        order.push_back(window.isEnabled() ? "completed, window back" : "completed, window held");
    });
    QSignalSpy completed(&job, &WindowJob::Completed);

    ASSERT_TRUE(job.Run(std::move(command)));
    EXPECT_FALSE(job.Run({}));
    ASSERT_TRUE(QTest::qWaitFor([&] { return held.running.load(); }, 10000));
    EXPECT_FALSE(window.isEnabled());
    EXPECT_EQ(window.cursor().shape(), Qt::WaitCursor);
    ASSERT_TRUE(progress);
    EXPECT_TRUE(progress->isVisible());
    EXPECT_TRUE(progress->isEnabled());
    int ticks = 0;
    QTimer beat;
    QObject::connect(&beat, &QTimer::timeout, [&] { ++ticks; });
    beat.start(5);
    EXPECT_TRUE(QTest::qWaitFor([&] { return ticks >= 5; }, 5000));

    held.released.store(true);
    ASSERT_TRUE(completed.wait(20000));
    EXPECT_EQ(order, (std::vector<std::string>{"taken, window held", "completed, window back"}));
    EXPECT_FALSE(job.Running());
    EXPECT_NE(window.cursor().shape(), Qt::WaitCursor);
}

TEST(WindowJobTest, AProgressWindowWithADelayShowsOnlyWhenTheCommandLastsThatLong)
{
    QWidget window;
    WindowJob job(&window, QStringLiteral("testJob"));
    // Runs a command whose progress window shows after delay; while it runs,
    // meanwhile gets that window. True when it was seen.
    const auto run = [&](std::chrono::milliseconds delay, std::function<void()> body,
                         const std::function<void(QDialog&)>& meanwhile) {
        QPointer<QDialog> progress = new QDialog(&window);
        WindowJob::Command command;
        command.body = std::move(body);
        command.progress = progress;
        command.showAfter = delay;
        QSignalSpy completed(&job, &WindowJob::Completed);
        EXPECT_TRUE(job.Run(std::move(command)));
        EXPECT_FALSE(progress->isVisible());
        meanwhile(*progress);
        const bool seen = progress->isVisible();
        EXPECT_TRUE(completed.wait(20000));
        EXPECT_FALSE(progress);
        return seen;
    };

    // Over long before its delay: never seen.
    EXPECT_FALSE(run(std::chrono::minutes(1), [] {}, [](QDialog&) {}));

    HeldBody held;
    EXPECT_TRUE(run(std::chrono::milliseconds(1), held.Body(), [&](QDialog& progress) {
        EXPECT_TRUE(QTest::qWaitFor([&] { return progress.isVisible(); }, 10000));
        held.released.store(true);
    }));
}

TEST(WindowJobTest, AJobThatGoesWhileItsCommandRunsCancelsItAndWaitsForIt)
{
    QWidget window;
    auto job = std::make_unique<WindowJob>(&window, QStringLiteral("testJob"));
    HeldBody held;
    WindowJob::Command command;
    command.body = held.Body();
    command.cancel = [&] { held.released.store(true); };
    bool taken = false;
    command.taken = [&] { taken = true; };
    ASSERT_TRUE(job->Run(std::move(command)));
    ASSERT_TRUE(QTest::qWaitFor([&] { return held.running.load(); }, 10000));

    job.reset();
    EXPECT_TRUE(held.returned.load());
    // Nothing is taken in of a command cut off, but the window is given back.
    EXPECT_FALSE(taken);
    EXPECT_TRUE(window.isEnabled());
}

} // namespace

/*
 * Checks the conversion progress dialog against an export worker that is never started. The bar
 * counts a hundred steps per file: FileCount sets the maximum, FilesDone puts the bar at the
 * finished files' share, and PercentDone adds the current file's percent. Cancel only sets the
 * worker's cancellation flag.
 */
#include "shell/conversion/ExportWorker.h"
#include "shell/conversion/ProgressDialog.h"

#include <gtest/gtest.h>

#include <QProgressBar>
#include <QPushButton>

namespace {

TEST(ProgressDialogTest, BarCountsHundredStepsPerFileAndTitleFollowsTheMessage)
{
    Tallix::ExportWorker worker(nullptr, {});
    Tallix::ProgressDialog dialog(QStringLiteral("Data"), &worker);
    auto* bar = dialog.findChild<QProgressBar*>();
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Converting Data..."));
    EXPECT_EQ(dialog.size(), QSize(385, 109));
    EXPECT_FALSE(dialog.isModal());

    dialog.FileCount(3);
    EXPECT_EQ(bar->maximum(), 300);
    dialog.PercentDone(40);
    EXPECT_EQ(bar->value(), 40);
    dialog.FilesDone(2);
    EXPECT_EQ(bar->value(), 200);
    // Two files done plus 100 percent gives 200 + 100 = 300.
    dialog.PercentDone(100);
    EXPECT_EQ(bar->value(), 300);
    dialog.FilesDone(3);
    // Three files done plus 50 would pass the maximum of 300, and the bar stays at 300.
    dialog.PercentDone(50);
    EXPECT_EQ(bar->value(), 300);

    dialog.Message(QStringLiteral("run_007"));
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Converting run_007..."));
}

TEST(ProgressDialogTest, CancelOnlyAsksTheWorkerAndTheWindowStays)
{
    Tallix::ExportWorker worker(nullptr, {});
    Tallix::ProgressDialog dialog(QStringLiteral("Data"), &worker);
    dialog.show();
    auto* cancel = dialog.findChild<QPushButton*>();
    ASSERT_NE(cancel, nullptr);
    EXPECT_EQ(cancel->text(), QStringLiteral("Cancel"));

    cancel->click();
    // The dialog does not close itself; it leaves stopping to the worker and disables Cancel so it
    // is asked only once.
    EXPECT_TRUE(worker.CancellationPending());
    EXPECT_FALSE(cancel->isEnabled());
    EXPECT_TRUE(dialog.isVisible());

    // Escape or the close box cannot take the window away from a running worker either.
    dialog.reject();
    EXPECT_TRUE(dialog.isVisible());
}

} // namespace

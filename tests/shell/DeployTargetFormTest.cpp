/*
 * Tests the dialog that offers deploy targets as a tree: loggers under a "Logger Devices" heading,
 * drives under "SD Drives". The fixture builds the form over two loggers and one drive and finds
 * the tree and the Deploy button by object name. It shows the form so that simulated clicks and
 * keys reach real geometry. The tests check that only a row drawn selected can be deployed to. A
 * heading, whether clicked or reached with the arrow keys, leaves no target, disables Deploy and
 * makes Return do nothing. Return and Deploy accept, while Escape and Cancel reject.
 */
#include "shell/dialogs/DeployTargetForm.h"

#include "locations/Location.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QHeaderView>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

#include <functional>
#include <utility>
#include <vector>

using Tallix::DeployTargetForm;
using vtx::LocationAdapter;
using vtx::LocationAdapterList;

namespace {

// The location's path is "/targets/" followed by the name. The type decides the group:
// LOGGER_DEVICE rows go under "Logger Devices" and SD_DRIVE rows under "SD Drives", as the first
// test checks.
vtx::LocationAdapterPtr Target(const char* name, std::int32_t type)
{
    return std::make_shared<LocationAdapter>(std::make_shared<vtx::Location>(name, std::string("/targets/") + name, type));
}

// Two loggers and a drive, as the explorer offers them.
class DeployTargetFormTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The form must be built from m_choices before its children are looked up. If an object
        // name changes, the ASSERT stops SetUp before any test touches a null pointer.
        m_form = std::make_unique<DeployTargetForm>(m_choices);
        m_view = m_form->findChild<QTreeWidget*>(QStringLiteral("TargetsView"));
        m_deploy = m_form->findChild<QPushButton*>(QStringLiteral("DeployBtn"));
        ASSERT_TRUE(m_view && m_deploy);
        // Showing the form gives items real visual rectangles, which Click and the key presses
        // need.
        m_form->show();
    }

    // The group is the heading's index (0 for loggers, 1 for drives with these choices), and the
    // row is the child index under it.
    QTreeWidgetItem* Row(int group, int row) const { return m_view->topLevelItem(group)->child(row); }

    void Click(QTreeWidgetItem* row) const
    {
        // The click lands on the viewport at the centre of the item's rectangle, so it goes
        // through the view's own mouse handling as a user's click would. Calling setCurrentItem
        // would bypass that handling.
        QTest::mouseClick(m_view->viewport(), Qt::LeftButton, {}, m_view->visualItemRect(row).center());
    }

    // The order matters to the indexes used below: m_choices[0] is alpha, [1] is beta and [2] is
    // the drive CARD.
    LocationAdapterList m_choices{Target("alpha", vtx::LOGGER_DEVICE), Target("beta", vtx::LOGGER_DEVICE),
                                  Target("CARD", vtx::SD_DRIVE)};
    std::unique_ptr<DeployTargetForm> m_form;
    QTreeWidget* m_view = nullptr;
    QPushButton* m_deploy = nullptr;
};

TEST_F(DeployTargetFormTest, ListsLoggersThenDrivesWithTheFirstRowSelected)
{
    EXPECT_EQ(m_form->windowTitle(), QStringLiteral("Select Settings Target"));
    EXPECT_EQ(m_view->headerItem()->text(0), QStringLiteral("Settings Target Choices"));
    ASSERT_EQ(m_view->topLevelItemCount(), 2);
    EXPECT_EQ(m_view->topLevelItem(0)->text(0), QStringLiteral("Logger Devices"));
    EXPECT_EQ(m_view->topLevelItem(1)->text(0), QStringLiteral("SD Drives"));
    ASSERT_EQ(m_view->topLevelItem(0)->childCount(), 2);
    ASSERT_EQ(m_view->topLevelItem(1)->childCount(), 1);
    EXPECT_EQ(Row(0, 0)->text(0), QStringLiteral("alpha"));
    EXPECT_EQ(Row(0, 1)->text(0), QStringLiteral("beta"));
    EXPECT_EQ(Row(1, 0)->text(0), QStringLiteral("CARD"));
    EXPECT_EQ(Row(1, 0)->toolTip(0), m_choices[2]->Hint());
    // Headings lack Qt::ItemIsSelectable, which is how they stay out of the selection.
    EXPECT_FALSE(m_view->topLevelItem(0)->flags() & Qt::ItemIsSelectable);

    // The row drawn selected is the chosen one: Deploy is ready, and Return deploys to it.
    EXPECT_TRUE(Row(0, 0)->isSelected());
    EXPECT_TRUE(m_deploy->isEnabled());
    // Before any click, the first logger is already the target.
    EXPECT_EQ(m_form->DeployTarget(), m_choices[0]);
    // Return on the view accepts the dialog and keeps that target.
    QTest::keyClick(m_view, Qt::Key_Return);
    EXPECT_EQ(m_form->result(), QDialog::Accepted);
    EXPECT_EQ(m_form->DeployTarget(), m_choices[0]);
}

TEST_F(DeployTargetFormTest, TheColumnFillsTheListAtEveryWidth)
{
    // The column is checked at the initial width and again 200 pixels wider. processEvents lets
    // the resize and the header's relayout happen first, and the streamed width tells which pass
    // failed.
    for (const int width : {m_form->width(), m_form->width() + 200}) {
        m_form->resize(width, m_form->height());
        QCoreApplication::processEvents();
        EXPECT_EQ(m_view->header()->sectionSize(0), m_view->viewport()->width()) << width;
    }
}

TEST_F(DeployTargetFormTest, OnlyTheRowDrawnSelectedIsTheTarget)
{
    // Clicking the drive row makes it the target: m_choices[2].
    Click(Row(1, 0));
    EXPECT_TRUE(m_deploy->isEnabled());
    EXPECT_EQ(m_form->DeployTarget(), m_choices[2]);

    // A group heading is never selected: chosen by a click or by the arrow
    // keys, it leaves no row drawn selected, and nothing can be deployed.
    const std::vector<std::pair<const char*, std::function<void()>>> headings{
        {"click on SD Drives", [this] { Click(m_view->topLevelItem(1)); }},
        {"Up onto Logger Devices",
         [this] {
             Click(Row(0, 0));
             QTest::keyClick(m_view, Qt::Key_Up);
         }},
    };
    // Each case starts from the state the one before left. The second case first clicks alpha, so
    // Up moves onto the "Logger Devices" heading.
    for (const auto& [what, choose] : headings) {
        SCOPED_TRACE(what);
        choose();
        EXPECT_TRUE(m_view->selectedItems().isEmpty());
        EXPECT_FALSE(m_deploy->isEnabled());
        EXPECT_FALSE(m_form->DeployTarget());
        // Return on a heading must not accept, so the dialog stays visible.
        QTest::keyClick(m_view, Qt::Key_Return);
        EXPECT_TRUE(m_form->isVisible());
    }

    // Back on a row, that row is the target again.
    QTest::keyClick(m_view, Qt::Key_Down);
    // Down from the "Logger Devices" heading lands on alpha, m_choices[0].
    EXPECT_TRUE(m_deploy->isEnabled());
    EXPECT_EQ(m_form->DeployTarget(), m_choices[0]);
    Click(Row(0, 1));
    // Pressing Deploy accepts with the row last clicked, beta.
    QTest::mouseClick(m_deploy, Qt::LeftButton);
    EXPECT_EQ(m_form->result(), QDialog::Accepted);
    EXPECT_EQ(m_form->DeployTarget(), m_choices[1]);
}

TEST_F(DeployTargetFormTest, CancelAndEscapeReject)
{
    // Escape rejects the dialog and hides it.
    QTest::keyClick(m_view, Qt::Key_Escape);
    EXPECT_EQ(m_form->result(), QDialog::Rejected);
    EXPECT_FALSE(m_form->isVisible());

    // The form is shown again so the Cancel button can be clicked.
    m_form->show();
    QTest::mouseClick(m_form->findChild<QPushButton*>(QStringLiteral("CancelBtn")), Qt::LeftButton);
    EXPECT_EQ(m_form->result(), QDialog::Rejected);
    // A form built from an empty list has no target.
    EXPECT_FALSE(DeployTargetForm({}).DeployTarget());
}

} // namespace

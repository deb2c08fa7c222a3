/*
 * Drives the main window through the multi-channel trigger grid of a freshly saved settings file,
 * to check how threshold entries are checked and kept. The fixture saves a settings record under a
 * temporary home, opens the form, goes to tab 2, picks the multi-channel analog trigger and ticks
 * Apply on row 0, so every test starts with a visible MCTPanel grid and one applied channel. Tests
 * type into a threshold cell's in-place editor, then try to leave it by saving, clicking, arrow
 * keys, Exit or closing. A refused value must keep its editor, text, focus and error line in view,
 * and an accepted one must be committed.
 */
#include "shell/TallixViewForm.h"
#include "shell/explorer/LocationsExplorer.h"

#include "editor/widgets/MCTPanel.h"
#include "logger/SettingsCodes.h"
#include "logger/USB2440QRTConfig.h"
#include "ui/LocationItemAdapter.h"

#include "../editor/widgets/GridEditing.h"
#include "../support/ScriptedPrompter.h"
#include "ExplorerLists.h"
#include "ModalScript.h"
#include "ShownPart.h"
#include "TempHome.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <QToolBar>

#include <filesystem>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

using Tallix::TallixViewForm;
using Tallix::qrt7700::MCTPanel;
using TallixTest::ModalScript;
using TallixTest::WhollyShown;
using vtx::qrt7700::USB2440QRTConfig;

namespace {

// The main window showing a settings file's acquisition page with the
// multi-channel trigger chosen and channel 0 applied.
class MultiChannelTriggerEntryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Save writes into the settings folder under the temporary home, which may not exist yet,
        // so its parents are made first.
        std::filesystem::create_directories(std::filesystem::path(File()).parent_path());
        USB2440QRTConfig record(vtx::QRT_7729);
        record.Name("Run a");
        ASSERT_TRUE(record.Save(File()));
        m_form = std::make_unique<TallixViewForm>(Tallix::CompanyInfoValues{});
        m_form->show();
        m_form->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(m_form.get()));
        // The trigger controls belong to the shown settings, so the form's reads must be in and an
        // item selected before the page is used.
        ASSERT_TRUE(TallixTest::ReadsTakenIn(*m_form));
        ASSERT_TRUE(m_form->Explorer()->CurrentItem());

        m_form->findChild<QTabWidget*>(QStringLiteral("tabControl"))->setCurrentIndex(2);
        auto* triggers = m_form->findChild<QComboBox*>(QStringLiteral("cbTriggerType"));
        ASSERT_TRUE(triggers);
        // The trigger is chosen by the enum value stored as item data, so the choice does not
        // depend on the combo's item order.
        triggers->setCurrentIndex(triggers->findData(static_cast<int>(vtx::eTrigType::MultiChannelAnalog)));
        // Settle lets the panel appear before it is looked up, or findChild could miss it or find
        // it hidden.
        TallixTest::Settle();
        m_panel = m_form->findChild<MCTPanel*>();
        ASSERT_TRUE(m_panel && m_panel->isVisible());
        m_grid = m_panel->Grid();
        // Row 0 is applied here, so tests on row 0 can type at once, while other rows click Apply
        // first.
        Click(0, MCTPanel::Apply);
        ASSERT_EQ(m_grid->item(0, MCTPanel::Apply)->checkState(), Qt::Checked);
    }

    std::string File() const { return m_home.Path("Documents/Veltrix/Tallix/Logger Settings/a.set"); }

    // visualRect is in viewport coordinates, which is why Click sends its mouse events to the
    // viewport.
    QRect CellRect(int row, int column) const { return m_grid->visualRect(m_grid->model()->index(row, column)); }

    void Click(int row, int column, bool twice = false) const
    {
        // Scrolling first keeps the rectangle on screen; for a row below the view it would lie
        // outside the viewport and the click would miss.
        m_grid->scrollTo(m_grid->model()->index(row, column));
        QRect cell = CellRect(row, column);
        // The click is narrowed to a square at the cell's left: an 80 by 20 cell becomes 20 by 20,
        // so the click lands 10 pixels in.
        if (column == MCTPanel::Apply) {
            // The check box sits at the cell's left.
            cell.setWidth(cell.height());
        }
        if (twice)
            QTest::mouseDClick(m_grid->viewport(), Qt::LeftButton, {}, cell.center());
        else
            QTest::mouseClick(m_grid->viewport(), Qt::LeftButton, {}, cell.center());
        // Settle after the click so the grid's reaction has happened before the caller checks
        // anything.
        TallixTest::Settle();
    }

    // Scrolls every scroll bar from the grid outwards back to its top, as a
    // user who looked elsewhere leaves them.
    void ScrollAway() const
    {
        // The walk starts at the grid itself and goes up through every enclosing scroll area, so a
        // later WhollyShown check proves the code under test scrolled back.
        for (QWidget* widget = m_grid; widget; widget = widget->parentWidget()) {
            if (auto* area = qobject_cast<QAbstractScrollArea*>(widget))
                area->verticalScrollBar()->setValue(area->verticalScrollBar()->minimum());
        }
    }

    // Looked up on each call rather than stored, so each check sees the label the panel holds at
    // that moment.
    const QLabel* ErrorLine() const { return m_panel->findChild<QLabel*>(QStringLiteral("lblError")); }

    // Declared before the form, so the form is destroyed before the temporary home goes away.
    TallixTest::TempHome m_home;
    std::unique_ptr<TallixViewForm> m_form;
    // Both point into the form's widget tree, which owns them.
    MCTPanel* m_panel = nullptr;
    QTableWidget* m_grid = nullptr;
};

TEST_F(MultiChannelTriggerEntryTest, ARefusedThresholdIsShownWithItsTextAndKeptByClicks)
{
    struct Case {
        int row;
        const char* typed;
        const char* error;
    };
    // Row 0 gets a non-number, and row 15, a row away from the top, gets 1000, outside the allowed
    // range.
    for (const Case& c : {Case{0, "abc", "Entry requires a valid numeric value."},
                          Case{15, "1e3", "Value must be between -10.0 and +10.0 volts."}}) {
        SCOPED_TRACE(c.typed);
        // Made inside the loop so each case starts with no recorded boxes and a fresh prompter.
        ModalScript boxes;
        vtx::test::ScopedPrompter prompter;
        if (c.row != 0)
            Click(c.row, MCTPanel::Apply);
        // QPointer turns null if the editor is deleted, so the later checks on it catch an edit
        // that was closed.
        const QPointer<QLineEdit> editor =
            TallixTest::Type(m_grid, m_grid->model()->index(c.row, MCTPanel::Threshold), QString::fromLatin1(c.typed));
        ASSERT_TRUE(editor);
        // Scrolled away so the checks below show that Ctrl+S itself brought the cell and the error
        // text back into view.
        ScrollAway();

        QTest::keyClick(editor, Qt::Key_S, Qt::ControlModifier);
        TallixTest::Settle();
        ASSERT_TRUE(editor) << "the entry is still in edit";
        EXPECT_EQ(editor->text(), QString::fromLatin1(c.typed));
        EXPECT_TRUE(editor->hasFocus());
        EXPECT_EQ(m_panel->RowErrorText(c.row), QString::fromLatin1(c.error));
        EXPECT_EQ(ErrorLine()->text(), m_panel->RowErrorText(c.row));
        EXPECT_TRUE(WhollyShown(*m_grid->viewport(), CellRect(c.row, MCTPanel::Threshold)));
        EXPECT_TRUE(WhollyShown(*ErrorLine()));
        // The text is next to the row: nothing but rows of the grid between them.
        EXPECT_LE(ErrorLine()->mapTo(m_form.get(), QPoint()).y()
                      - m_grid->viewport()->mapTo(m_form.get(), CellRect(c.row, 0).bottomLeft()).y(),
                  m_grid->height());
        EXPECT_TRUE(boxes.titles.isEmpty()) << boxes.titles.join('|').toStdString();
        // A refused entry still counts as an unsaved change to the settings.
        EXPECT_TRUE(m_form->Explorer()->CurrentItem()->Dirty());

        // No click on another cell, nor a key that moves to one, puts the old value back.
        const int other = c.row == 0 ? 1 : c.row - 1;
        const std::vector<std::pair<const char*, std::function<void()>>> leaves{
            {"click", [&] { Click(other, MCTPanel::Hysteresis); }},
            {"double click", [&] { Click(other, MCTPanel::Hysteresis, true); }},
            {"Up", [&] { QTest::keyClick(editor, Qt::Key_Up); }},
            {"Down", [&] { QTest::keyClick(editor, Qt::Key_Down); }},
        };
        for (const auto& [what, leave] : leaves) {
            SCOPED_TRACE(what);
            leave();
            TallixTest::Settle();
            ASSERT_TRUE(editor);
            // The one line edit in the viewport must still be this editor, so no second editor was
            // opened on another cell.
            EXPECT_EQ(m_grid->viewport()->findChild<QLineEdit*>(), editor);
            EXPECT_EQ(editor->text(), QString::fromLatin1(c.typed));
            EXPECT_EQ(m_grid->currentIndex(), m_grid->model()->index(c.row, MCTPanel::Threshold));
            EXPECT_FALSE(m_panel->RowErrorText(c.row).isEmpty());
            EXPECT_TRUE(ErrorLine()->isVisible());
        }

        // Escape is the user's own way back to the stored value.
        QTest::keyClick(editor, Qt::Key_Escape);
        TallixTest::Settle();
        // Stored values show with four decimals, so the stored 0 reads "0.0000".
        EXPECT_EQ(m_grid->item(c.row, MCTPanel::Threshold)->text(), QStringLiteral("0.0000"));
        EXPECT_TRUE(m_panel->RowErrorText(c.row).isEmpty());
    }
}

TEST_F(MultiChannelTriggerEntryTest, EveryWayOutStopsAtARefusedThresholdInView)
{
    struct Way {
        const char* what;
        std::function<void(QLineEdit*)> take;
    };
    // Each way is a save or a close of the window; only Ctrl+S needs the editor it is handed.
    const std::vector<Way> ways{
        {"Ctrl+S", [](QLineEdit* editor) { QTest::keyClick(editor, Qt::Key_S, Qt::ControlModifier); }},
        {"Save button",
         [this](QLineEdit*) {
             auto* toolbar = m_form->findChild<QToolBar*>(QStringLiteral("toolStrip1"));
             auto* save = m_form->findChild<QAction*>(QStringLiteral("saveToolStripButton"));
             QTest::mouseClick(toolbar->widgetForAction(save), Qt::LeftButton);
         }},
        {"Exit",
         [this](QLineEdit*) { m_form->findChild<QAction*>(QStringLiteral("exitToolStripMenuItem"))->trigger(); }},
        {"close box", [this](QLineEdit*) { m_form->close(); }},
    };
    for (const Way& way : ways) {
        SCOPED_TRACE(way.what);
        ModalScript boxes;
        vtx::test::ScopedPrompter prompter;
        const QPointer<QLineEdit> editor =
            TallixTest::Type(m_grid, m_grid->model()->index(12, MCTPanel::Threshold), QStringLiteral("abc"));
        ASSERT_TRUE(editor);
        ScrollAway();

        way.take(editor);
        TallixTest::Settle();
        // Even Exit and the close box must leave the window open while the entry is refused.
        EXPECT_TRUE(m_form->isVisible());
        ASSERT_TRUE(editor);
        EXPECT_EQ(m_panel->RowErrorText(12), QStringLiteral("Entry requires a valid numeric value."));
        EXPECT_TRUE(WhollyShown(*m_grid->viewport(), CellRect(12, MCTPanel::Threshold)));
        EXPECT_TRUE(WhollyShown(*ErrorLine()));
        EXPECT_TRUE(boxes.titles.isEmpty()) << boxes.titles.join('|').toStdString();
        // Escape cancels the refused entry, so the next way starts on row 12 with its stored
        // value.
        QTest::keyClick(editor, Qt::Key_Escape);
        TallixTest::Settle();
    }
}

TEST_F(MultiChannelTriggerEntryTest, AnAcceptedEntryIsCommittedByAClickOnAnotherCell)
{
    QLineEdit* editor = TallixTest::Type(m_grid, m_grid->model()->index(0, MCTPanel::Threshold), QStringLiteral("2.5"));
    ASSERT_TRUE(editor);
    Click(1, MCTPanel::Hysteresis);
    // The accepted 2.5 is stored and shown with four decimals.
    EXPECT_EQ(m_grid->item(0, MCTPanel::Threshold)->text(), QStringLiteral("2.5000"));
    EXPECT_EQ(m_grid->currentIndex(), m_grid->model()->index(1, MCTPanel::Hysteresis));
}

} // namespace

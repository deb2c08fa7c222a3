/*
 * Checks three things with the main window at its own size: every trigger panel on a record's
 * acquisition tab fits its scroll area, a refused analog level shows its error text and its cell,
 * and the time-stamp list is wide enough for its longest entry. The fixture gives each test its
 * own home. It then opens the window, gives a settings record a settings-folder location, shows
 * it, turns to the third tab and finds the trigger-type list and the trigger scroll area. Choose
 * picks a trigger type and lets events settle before the area's current panel is read.
 */
#include "editor/widgets/AnalogTrigPanel.h"
#include "locations/Location.h"
#include "locations/LocationType.h"
#include "logger/USB2440QRTConfig.h"
#include "shell/TallixViewForm.h"
#include "ui/LocationItemAdapter.h"

#include "../editor/widgets/GridEditing.h"
#include "ShownPart.h"
#include "TempHome.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QTest>

#include <memory>

using Tallix::qrt7700::AnalogTrigPanel;
using TallixTest::WhollyShown;

namespace {

// The main window at its own size showing a record's acquisition tab.
class TriggerPanelsInWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_window.show();
        // The record gets its location before ShowDetails, so the details view sees a located
        // record.
        const auto location = std::make_shared<vtx::Location>("Bench Settings", "/srv/settings", vtx::SETTINGS_FOLDER);
        m_record->Loc(location);
        m_window.ShowDetails(std::make_shared<vtx::LocationItemAdapter>(m_record));
        // Index 2 is the acquisition tab; it is made current before the trigger controls are
        // looked up.
        m_window.findChild<QTabWidget*>(QStringLiteral("tabControl"))->setCurrentIndex(2);
        m_triggers = m_window.findChild<QComboBox*>(QStringLiteral("cbTriggerType"));
        m_area = m_window.findChild<QScrollArea*>(QStringLiteral("TriggerArea"));
        ASSERT_TRUE(m_triggers && m_area);
    }
    // Clears the details before members go; in reverse declaration order the record is destroyed
    // before the window.
    void TearDown() override { m_window.ShowDetails(nullptr); }

    QWidget* Choose(int index) const
    {
        m_triggers->setCurrentIndex(index);
        // Three rounds, since a trigger change may queue further events that only a later round
        // handles.
        for (int round = 0; round < 3; ++round)
            TallixTest::Settle();
        return m_area->widget();
    }

    // Declared first, so the test home is in place before the window is built and is restored only
    // after the window is destroyed.
    TallixTest::TempHome m_home;
    Tallix::TallixViewForm m_window;
    std::shared_ptr<vtx::qrt7700::USB2440QRTConfig> m_record =
        std::make_shared<vtx::qrt7700::USB2440QRTConfig>(vtx::QRT_7729);
    QComboBox* m_triggers = nullptr;
    QScrollArea* m_area = nullptr;
};

TEST_F(TriggerPanelsInWindowTest, EveryTriggerPanelShowsWholeWithoutScrolling)
{
    // The layout checks below are only meaningful at the window's own size of 833 by 508.
    ASSERT_EQ(m_window.size(), QSize(833, 508));
    // Starts at 1, so entry 0 of the trigger list gets no panel check.
    for (int index = 1; index < m_triggers->count(); ++index) {
        QWidget* panel = Choose(index);
        ASSERT_TRUE(panel);
        SCOPED_TRACE(panel->objectName().toStdString());
        // A maximum of 0 means the panel fits the area with no vertical scrolling.
        EXPECT_EQ(m_area->verticalScrollBar()->maximum(), 0);
        for (const QWidget* control : panel->findChildren<QWidget*>()) {
            // Only buttons and tables that are visible are checked; hidden ones may lie outside
            // the area.
            if ((qobject_cast<const QAbstractButton*>(control) || qobject_cast<const QTableView*>(control))
                && control->isVisible()) {
                EXPECT_TRUE(WhollyShown(*control)) << control->objectName().toStdString();
            }
        }
    }
}

TEST_F(TriggerPanelsInWindowTest, ARefusedAnalogLevelIsShownWithItsText)
{
    auto* panel = qobject_cast<AnalogTrigPanel*>(Choose(m_triggers->findText(QStringLiteral("Analog Trigger"))));
    ASSERT_TRUE(panel);
    QTableWidget* grid = panel->Grid();
    for (int row : {AnalogTrigPanel::Threshold, AnalogTrigPanel::Hysteresis}) {
        SCOPED_TRACE(row);
        // Types the non-numeric text x into the row's first cell and keeps the open line editor
        // for the Escape below.
        QLineEdit* line = TallixTest::Enter(grid, row, 0, QStringLiteral("x"));
        ASSERT_TRUE(line);
        for (int round = 0; round < 3; ++round)
            TallixTest::Settle();
        const auto* error = panel->findChild<QLabel*>(QStringLiteral("lblError"));
        ASSERT_TRUE(error);
        EXPECT_EQ(error->text(), QStringLiteral("Entry requires a valid numeric value."));
        EXPECT_TRUE(WhollyShown(*error));
        // The refused cell itself must also lie within the grid's viewport, not only the error
        // label.
        EXPECT_TRUE(WhollyShown(*grid->viewport(), grid->visualRect(grid->model()->index(row, 0))));
        // Escape leaves the open editor, so the next row starts with no edit pending.
        QTest::keyClick(line, Qt::Key_Escape);
        TallixTest::Settle();
    }
}

// The time-stamp list, at the window's own size, is as wide as its longest
// entry, and shows it whole whichever entry is chosen.
TEST_F(TriggerPanelsInWindowTest, TheTimeStampListShowsItsLongestEntryWhole)
{
    auto* list = m_window.findChild<QComboBox*>(QStringLiteral("cbTimeStamps"));
    ASSERT_TRUE(list);
    TallixTest::Settle();
    ASSERT_EQ(list->count(), 5);
    int widest = 0;
    // Widest entry text in pixels, measured in the list's own font.
    for (int entry = 0; entry < list->count(); ++entry)
        widest = std::max(widest, list->fontMetrics().horizontalAdvance(list->itemText(entry)));
    QStyleOptionComboBox option;
    option.initFrom(list);
    // The style's edit-field rectangle is the room the shown text gets, so it must be at least as
    // wide as the widest entry.
    const QRect text = list->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, list);
    EXPECT_GE(text.width(), widest);
    EXPECT_TRUE(WhollyShown(*list));
}

} // namespace

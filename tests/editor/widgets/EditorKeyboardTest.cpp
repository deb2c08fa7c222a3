#include "editor/widgets/DetailsView.h"

#include "editor/MCTAdapter.h"
#include "editor/widgets/MCTPanel.h"
#include "locations/Location.h"
#include "locations/LocationType.h"
#include "logger/USB2440QRTConfig.h"
#include "ui/LocationItemAdapter.h"

#include "GridEditing.h"
#include "KeyWalk.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QTabWidget>
#include <QTableView>
#include <QTest>

#include <functional>
#include <memory>

using TallixTest::FocusName;
using TallixTest::Line;
using vtx::eTrigType;
using vtx::qrt7700::USB2440QRTConfig;

namespace {

QStringList Bits()
{
    QStringList bits;
    for (int bit = 15; bit >= 0; --bit)
        bits << QStringLiteral("bit%1").arg(bit);
    return bits << QStringLiteral("bitAll");
}

// The settings editor over a record, as its own window, by keyboard alone.
class EditorKeyboardTest : public ::testing::Test {
protected:
    // Opens the editor over a record of the 7729 made as setup has it, and
    // shows the tab with the focus on the tab bar.
    void Open(int tab, const std::function<void(USB2440QRTConfig&)>& setup = {})
    {
        m_view.reset();
        m_config = std::make_shared<USB2440QRTConfig>(vtx::QRT_7729);
        m_config->Loc(m_location);
        if (setup)
            setup(*m_config);
        m_view = std::make_unique<Tallix::qrt7700::DetailsView>(std::make_shared<vtx::LocationItemAdapter>(m_config));
        m_view->show();
        m_view->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(m_view.get()));
        m_tabs = m_view->findChild<QTabWidget*>();
        m_tabs->setCurrentIndex(tab);
        m_tabs->tabBar()->setFocus(Qt::TabFocusReason);
        TallixTest::Settle();
    }

    static void SetTrigger(USB2440QRTConfig& config, eTrigType type) { config.DAQTrig()->trigType = type; }

    std::shared_ptr<vtx::Location> m_location =
        std::make_shared<vtx::Location>("Bench Settings", "/srv/tallix/settings", vtx::SETTINGS_FOLDER);
    std::shared_ptr<USB2440QRTConfig> m_config;
    std::unique_ptr<Tallix::qrt7700::DetailsView> m_view;
    QTabWidget* m_tabs = nullptr;
};

// From the tab bar, Tab reaches every control of a page in the order it is
// drawn, walks every cell of a grid and goes on after the last, with no stop
// that shows nothing, and comes back to the tab bar; Shift+Tab goes the same
// way back. A group of radio buttons is one stop, its buttons chosen by the
// arrow keys.
TEST_F(EditorKeyboardTest, EveryPageIsWalkedByTabInTheOrderItIsDrawn)
{
    const QStringList acquisition{"tabs", "ScanGrid[6]", "chkOutputPacer", "chkTimeStamps", "cbTimeStamps",
                                  "cbTriggerType"};
    struct Page {
        const char* what;
        int tab;
        std::function<void(USB2440QRTConfig&)> setup;
        QStringList stops;
    };
    const Page pages[] = {
        {"log setup", 0, {},
         {"tabs", "txtName", "chkAutoOverwrite", "chkHourlyFolders", "chkAutoRestart", "chkStartOnPowerUp",
          "chkUseRelay", "txtNotes"}},
        {"channels", 1, {},
         {"tabs", "AIGrid[96]", "CIModeGrid[24]", "CIIndexGrid[24]", "rbDecimal", "CIDebounceGrid[24]",
          "DIGrid[4]"}},
        {"acquisition without trigger", 2, {}, acquisition},
        {"digital trigger, external clock", 2,
         [](USB2440QRTConfig& config) {
             SetTrigger(config, eTrigType::Digital);
             config.DAQScan()->pacerUnits = vtx::eDAQPacing::External;
         },
         {"tabs", "ScanGrid[6]", "rbClockFalling", "cbTriggerType", "rbRising", "chkEdgeSensitive"}},
        {"analog trigger", 2, [](USB2440QRTConfig& config) { SetTrigger(config, eTrigType::SingleAnalog); },
         acquisition + QStringList{"rbEdge", "rbRising", "ThresholdGrid[2]", "rbRange10"}},
        {"multi-channel trigger", 2,
         [](USB2440QRTConfig& config) { SetTrigger(config, eTrigType::MultiChannelAnalog); },
         acquisition + QStringList{"rbAnd", "MCTGrid[80]"}},
        {"pattern trigger", 2, [](USB2440QRTConfig& config) { SetTrigger(config, eTrigType::DigitalPattern); },
         acquisition + QStringList{"rbEqual"} + Bits()},
        {"events", 3, [](USB2440QRTConfig& config) { config.EventConfig()->onPattern = true; },
         QStringList{"tabs", "chkButtonPress", "chkScanTrigger", "chkDigitalEvent", "rbStateChange"} + Bits()},
    };
    for (const Page& page : pages) {
        SCOPED_TRACE(page.what);
        Open(page.tab, page.setup);
        EXPECT_EQ(Line(TallixTest::WalkForward()), Line(page.stops));
        EXPECT_EQ(m_tabs->currentIndex(), page.tab);

        m_tabs->tabBar()->setFocus(Qt::TabFocusReason);
        QStringList back{"tabs"};
        for (qsizetype stop = page.stops.size() - 1; stop > 0; --stop)
            back << page.stops[stop];
        EXPECT_EQ(Line(TallixTest::WalkBack()), Line(back));
    }
}

// Tab from a grid's last cell and Shift+Tab from its first go on to the
// controls around it, whether or not the cell is being edited; the keys that
// turn pages leave the grid and turn the editor's page, as they do from any
// other control.
TEST_F(EditorKeyboardTest, EveryGridIsLeftByTheKeysThatLeaveAnyControl)
{
    struct Grid {
        const char* name;
        int tab;
        eTrigType trigger;
        const char* before;
        const char* after;
    };
    const Grid grids[] = {
        {"AIGrid", 1, eTrigType::Immediate, "tabs", "CIModeGrid"},
        {"CIModeGrid", 1, eTrigType::Immediate, "AIGrid", "CIIndexGrid"},
        {"CIIndexGrid", 1, eTrigType::Immediate, "CIModeGrid", "rbDecimal"},
        {"CIDebounceGrid", 1, eTrigType::Immediate, "rbDecimal", "DIGrid"},
        {"DIGrid", 1, eTrigType::Immediate, "CIDebounceGrid", "tabs"},
        {"ScanGrid", 2, eTrigType::Immediate, "tabs", "chkOutputPacer"},
        {"ThresholdGrid", 2, eTrigType::SingleAnalog, "rbRising", "rbRange10"},
        {"MCTGrid", 2, eTrigType::MultiChannelAnalog, "rbAnd", "tabs"},
    };
    struct Key {
        const char* what;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        int turn;
    };
    const Key pageKeys[] = {
        {"Ctrl+Tab", Qt::Key_Tab, Qt::ControlModifier, 1},
        {"Ctrl+Shift+Tab", Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier, -1},
        {"Ctrl+PgDn", Qt::Key_PageDown, Qt::ControlModifier, 1},
        {"Ctrl+PgUp", Qt::Key_PageUp, Qt::ControlModifier, -1},
    };
    for (const Grid& grid : grids) {
        SCOPED_TRACE(grid.name);
        Open(grid.tab, [&grid](USB2440QRTConfig& config) { SetTrigger(config, grid.trigger); });
        // Every control before the grid visited once, so that a group of
        // radio buttons has its stop.
        TallixTest::WalkForward(QString::fromLatin1(grid.name));
        auto* view = m_view->findChild<QTableView*>(QLatin1String(grid.name));
        ASSERT_TRUE(view);
        const QAbstractItemModel* model = view->model();
        const QModelIndex first = model->index(0, 0);
        QModelIndex last;
        for (int column = model->columnCount() - 1; !last.isValid() && column >= 0; --column) {
            if (!view->isColumnHidden(column))
                last = model->index(model->rowCount() - 1, column);
        }
        // The cell current, then also being edited where it can be.
        for (bool editing : {false, true}) {
            SCOPED_TRACE(editing ? "cell being edited" : "cell current");
            const auto at = [&](const QModelIndex& cell) {
                view->setFocus();
                view->setCurrentIndex(cell);
                if (editing && (cell.flags() & Qt::ItemIsEditable))
                    view->edit(cell);
                TallixTest::Settle();
                EXPECT_EQ(FocusName(), grid.name);
            };
            at(last);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            EXPECT_EQ(FocusName(), grid.after);
            at(first);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
            EXPECT_EQ(FocusName(), grid.before);

            for (const Key& key : pageKeys) {
                SCOPED_TRACE(key.what);
                at(last);
                QTest::keyClick(QApplication::focusWidget(), key.key, key.modifiers);
                EXPECT_EQ(m_tabs->currentIndex(), grid.tab + key.turn);
                EXPECT_TRUE(m_tabs->currentWidget()->isAncestorOf(QApplication::focusWidget()));
                m_tabs->setCurrentIndex(grid.tab);
            }
        }
    }
}

// Leaving a grid from its last cell takes the entry as leaving the cell
// does: an accepted one is stored, a refused one keeps the cell with its
// error, whichever key would have left it.
TEST_F(EditorKeyboardTest, TheEntryInTheLastCellIsTakenOrKeepsTheGrid)
{
    Open(2, [](USB2440QRTConfig& config) { SetTrigger(config, eTrigType::MultiChannelAnalog); });
    auto* panel = m_view->findChild<Tallix::qrt7700::MCTPanel*>();
    ASSERT_TRUE(panel);
    QTableWidget* grid = panel->Grid();
    const int last = grid->rowCount() - 1;
    const int hysteresis = grid->columnCount() - 1;

    QLineEdit* refused = TallixTest::Open(grid, last, hysteresis);
    ASSERT_TRUE(refused);
    refused->setFocus();
    refused->selectAll();
    QTest::keyClicks(refused, QStringLiteral("x"));
    for (const auto& [key, modifiers] : {std::pair{Qt::Key_Tab, Qt::KeyboardModifiers(Qt::NoModifier)},
                                         std::pair{Qt::Key_Tab, Qt::KeyboardModifiers(Qt::ControlModifier)}}) {
        QTest::keyClick(refused, key, modifiers);
        TallixTest::Settle();
        EXPECT_EQ(grid->findChild<QLineEdit*>(), refused);
        EXPECT_TRUE(refused->hasFocus());
        EXPECT_EQ(m_tabs->currentIndex(), 2);
        EXPECT_EQ(panel->RowErrorText(last), QStringLiteral("Entry requires a valid numeric value."));
    }

    refused->selectAll();
    QTest::keyClicks(refused, QStringLiteral("0.5"));
    QTest::keyClick(refused, Qt::Key_Tab);
    EXPECT_EQ(FocusName(), "tabs");
    EXPECT_NEAR(vtx::qrt7700::MCTAdapter(*m_config, last).Hysteresis(), 0.5, 1e-3);
}

// The keys that turn pages turn them from every control of a page, as Tab
// reaches them, not only from the grids.
TEST_F(EditorKeyboardTest, ThePageKeysTurnThePageFromEveryControl)
{
    Open(2, [](USB2440QRTConfig& config) { SetTrigger(config, eTrigType::SingleAnalog); });
    QStringList stops;
    for (int pressed = 0; pressed < 200; ++pressed) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QWidget* focus = QApplication::focusWidget();
        if (qobject_cast<QTabBar*>(focus))
            break;
        const QString name = TallixTest::StopName(TallixTest::FocusStop());
        if (stops.contains(name))
            continue;
        stops << name;
        SCOPED_TRACE(name.toStdString());
        for (const auto& [key, modifiers] : {std::pair{Qt::Key_Tab, Qt::KeyboardModifiers(Qt::ControlModifier)},
                                             std::pair{Qt::Key_PageDown, Qt::KeyboardModifiers(Qt::ControlModifier)}}) {
            QTest::keyClick(focus, key, modifiers);
            EXPECT_EQ(m_tabs->currentIndex(), 3);
            m_tabs->setCurrentIndex(2);
            focus->setFocus(Qt::TabFocusReason);
        }
    }
    // The scan grid, the check boxes, both lists and the trigger panel's controls.
    EXPECT_GE(stops.size(), 8);
}

} // namespace

/*
 * Drives the editor's trigger panels against a real record through a DAQAdapter, checking what the
 * controls show and what lands in the record. Grid cells are typed through Enter, which here
 * returns a line edit when the entry is refused and nullptr when it is taken; refusals also show
 * in CellErrorText or RowErrorText and in a label named lblError. The tests cover range limits,
 * the error line's place, switching range and sensitivity, the digital and pattern bits, the
 * multi-channel grid and the dirty flag. The last tests check that panels sharing one adapter
 * reread the shared edge, sensitivity and ranges each time they are shown.
 */
#include "GridEditing.h"
#include "editor/widgets/AnalogTrigPanel.h"
#include "editor/widgets/BitButton.h"
#include "editor/widgets/DigPatternTrigPanel.h"
#include "editor/widgets/DigTrigPanel.h"
#include "editor/widgets/MCTPanel.h"
#include "editor/widgets/PatternBitsBox.h"
#include "ui/GridCellDelegate.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTableWidget>
#include <QTest>

using namespace vtx;
using namespace Tallix::qrt7700;
using vtx::qrt7700::DAQAdapter;
using vtx::qrt7700::USB2440QRTConfig;

namespace {

using TallixTest::Enter;

// Gives null when no child has that name; the tests dereference the result directly.
QRadioButton* Radio(QWidget& panel, const char* name)
{
    return panel.findChild<QRadioButton*>(QLatin1String(name));
}

struct AnalogPanel {
    // adapter is declared before panel, so it is built first and exists when the panel takes it;
    // the US English locale fixes the decimal point in the compared texts.
    explicit AnalogPanel(USB2440QRTConfig& record) : adapter(record), panel(adapter, record.DeviceType())
    {
        panel.setLocale(QLocale(QLocale::English, QLocale::UnitedStates));
        panel.show();
    }
    // Text of the given row in the grid's only column; the row constants such as Threshold name
    // the rows.
    QString Text(int row) const { return panel.Grid()->item(row, 0)->text(); }
    DAQAdapter adapter;
    AnalogTrigPanel panel;
};

} // namespace

TEST(AnalogTrigPanelTest, ThresholdEntriesInsideTheRangeOnly)
{
    USB2440QRTConfig record(USB2440QRT);
    AnalogPanel p(record);
    // A new record shows a zero threshold and stays clean until an edit.
    EXPECT_EQ(p.Text(AnalogTrigPanel::Threshold), QStringLiteral("0.000"));
    EXPECT_FALSE(record.IsDirty());

    // 10 V lies outside the default range, so the editor stays open with the range message.
    QLineEdit* open = Enter(p.panel.Grid(), AnalogTrigPanel::Threshold, 0, QStringLiteral("10"));
    ASSERT_NE(open, nullptr);
    EXPECT_EQ(p.panel.CellErrorText(AnalogTrigPanel::Threshold),
              QStringLiteral("Value must be between -10.0 and +10.0 volts."));
    // Seen without hovering: the text stands on a line below the grid.
    auto* error = p.panel.findChild<QLabel*>(QStringLiteral("lblError"));
    ASSERT_NE(error, nullptr);
    EXPECT_TRUE(error->isVisible());
    EXPECT_EQ(error->text(), QStringLiteral("Value must be between -10.0 and +10.0 volts."));
    // A text that is no number gets its own message.
    EXPECT_NE(Enter(p.panel.Grid(), AnalogTrigPanel::Threshold, 0, QStringLiteral("x")), nullptr);
    EXPECT_EQ(p.panel.CellErrorText(AnalogTrigPanel::Threshold), QStringLiteral("Entry requires a valid numeric value."));
    // -9.999 is taken: the editor closes, the error clears and the label hides.
    EXPECT_EQ(Enter(p.panel.Grid(), AnalogTrigPanel::Threshold, 0, QStringLiteral("-9.999")), nullptr);
    EXPECT_TRUE(p.panel.CellErrorText(AnalogTrigPanel::Threshold).isEmpty());
    EXPECT_FALSE(error->isVisible());
    EXPECT_EQ(record.DAQTrig()->satChan.trigB, 0);  // -9.999 V is below the first count step
    EXPECT_TRUE(record.IsDirty());

    // Choosing the 30 V range widens the bounds in the message; 30 still lies outside them.
    Radio(p.panel, "rbRange30")->setChecked(true);
    EXPECT_NE(Enter(p.panel.Grid(), AnalogTrigPanel::Threshold, 0, QStringLiteral("30")), nullptr);
    EXPECT_EQ(p.panel.CellErrorText(AnalogTrigPanel::Threshold),
              QStringLiteral("Value must be between -30.0 and +30.0 volts."));
}

// Sized while no entry is refused, the panel still shows its Range row below the error line.
TEST(AnalogTrigPanelTest, TheErrorLineStandsUnderTheRowsWithTheRangeBesideThem)
{
    USB2440QRTConfig record(USB2440QRT);
    AnalogPanel p(record);
    // The error label is made visible before the panel is sized, the case this test is about.
    ASSERT_NE(Enter(p.panel.Grid(), AnalogTrigPanel::Threshold, 0, QStringLiteral("10")), nullptr);
    QApplication::processEvents();
    auto* error = p.panel.findChild<QLabel*>(QStringLiteral("lblError"));
    ASSERT_TRUE(error->isVisible());
    // The size hint, taken while the label shows, must still leave room for the range buttons.
    p.panel.resize(p.panel.sizeHint());
    QApplication::processEvents();
    // A child's rectangle in the panel's coordinates, so nested widgets can be compared.
    const auto place = [&](const QWidget* widget) {
        return QRect(widget->mapTo(&p.panel, QPoint(0, 0)), widget->size());
    };
    const QRect grid = place(p.panel.Grid());
    EXPECT_GE(place(error).top(), grid.bottom());
    // Each range button must lie wholly inside the panel, right of the grid and no lower than its
    // bottom.
    for (const char* name : {"rbRange10", "rbRange30"}) {
        const QRect range = place(Radio(p.panel, name));
        EXPECT_TRUE(p.panel.rect().contains(range)) << name;
        EXPECT_GE(range.left(), grid.right()) << name;
        EXPECT_LE(range.bottom(), grid.bottom()) << name;
    }
}

TEST(AnalogTrigPanelTest, LevelSensitivityAndRangeSwitch)
{
    USB2440QRTConfig record(USB2440QRT);
    auto trig = record.DAQTrig();
    // With lowV false the panel opens on the 30 V range, as the check below shows.
    trig->satChan.lowV = false;
    trig->satChan.trigB = 3413;  // 20 V on ±30 V
    // trigA differs from trigB so that the switch to level mode has a difference to remove.
    trig->satChan.trigA = 3300;
    AnalogPanel p(record);
    EXPECT_TRUE(Radio(p.panel, "rbRange30")->isChecked());

    // Level mode makes trigA equal to trigB, shows zero hysteresis and makes that cell read-only.
    Radio(p.panel, "rbLevel")->setChecked(true);
    EXPECT_EQ(p.Text(AnalogTrigPanel::Hysteresis), QStringLiteral("0.000"));
    EXPECT_EQ(trig->satChan.trigA, trig->satChan.trigB);
    EXPECT_FALSE(p.panel.Grid()->item(AnalogTrigPanel::Hysteresis, 0)->flags() & Qt::ItemIsEditable);

    // The switch keeps the stored count 3413 and reads it on the new range, so 20 V on ±30 V
    // becomes 6.665 V on ±10 V; lowV turns true.
    Radio(p.panel, "rbRange10")->setChecked(true);
    EXPECT_EQ(trig->satChan.trigB, 3413);
    EXPECT_EQ(p.Text(AnalogTrigPanel::Threshold), QStringLiteral("6.665"));
    EXPECT_TRUE(trig->satChan.lowV);
}

TEST(AnalogTrigPanelTest, TheReducedModelKeepsItsRange)
{
    // On this model both range buttons are disabled.
    USB2440QRTConfig record(QRT_7725);
    AnalogPanel p(record);
    EXPECT_FALSE(Radio(p.panel, "rbRange10")->isEnabled());
    EXPECT_FALSE(Radio(p.panel, "rbRange30")->isEnabled());
}

TEST(DigPatternTrigPanelTest, AllSetsEveryBit)
{
    USB2440QRTConfig record(USB2440QRT);
    auto trig = record.DAQTrig();
    // Bit 0 is set in both values, bit 1 only in 0x0003 and bit 8 only in 0x0101, so they show 1,
    // 0 and X.
    trig->digPattern = {0x0003, 0x0101};
    DAQAdapter adapter(record);
    DigPatternTrigPanel panel(adapter);
    EXPECT_EQ(panel.Bits()->Bit(0)->text(), QStringLiteral("1"));
    EXPECT_EQ(panel.Bits()->Bit(1)->text(), QStringLiteral("0"));
    EXPECT_EQ(panel.Bits()->Bit(8)->text(), QStringLiteral("X"));
    EXPECT_FALSE(record.IsDirty());

    // Checking All sets every one of the sixteen bits in both masks.
    panel.Bits()->All()->SetCheckState(Qt::Checked);
    EXPECT_EQ(trig->digPattern.onMask, 0xFFFF);
    EXPECT_EQ(trig->digPattern.patternMask, 0xFFFF);
    // patternMask is changed by hand to show that the partial state clears only onMask; bit 15
    // then shows X.
    trig->digPattern.patternMask = 0x1234;
    panel.Bits()->All()->SetCheckState(Qt::PartiallyChecked);
    EXPECT_EQ(trig->digPattern.onMask, 0);
    EXPECT_EQ(trig->digPattern.patternMask, 0x1234);
    EXPECT_EQ(panel.Bits()->Bit(15)->text(), QStringLiteral("X"));
    EXPECT_EQ(panel.Bits()->All()->text(), QStringLiteral("All"));

    // Choosing rbDiffer stores the Falling edge.
    Radio(panel, "rbDiffer")->setChecked(true);
    EXPECT_EQ(trig->trigEdge, eTrigEdge::Falling);
}

TEST(MCTPanelTest, RowsEditTheEntriesAndTheLogic)
{
    USB2440QRTConfig record(USB2440QRT);
    DAQAdapter adapter(record);
    MCTPanel panel(adapter, record);
    panel.setLocale(QLocale(QLocale::English, QLocale::UnitedStates));
    panel.show();
    QTableWidget* grid = panel.Grid();
    // One grid row per MCT entry; row 2's channel column shows 2.
    ASSERT_EQ(grid->rowCount(), static_cast<int>(record.MCTList().size()));
    EXPECT_EQ(grid->item(2, MCTPanel::Chan)->text(), QStringLiteral("2"));
    EXPECT_TRUE(Radio(panel, "rbOr")->isChecked());

    EXPECT_FALSE(record.IsDirty());
    Radio(panel, "rbAnd")->setChecked(true);
    EXPECT_EQ(record.DAQTrig()->mctLogic, eMCTLogic::AND);
    EXPECT_TRUE(record.IsDirty());
    // Cleared so the next dirty check sees only the Apply edit.
    record.SetDirty(false);

    // Checking Apply on row 2 enables the MCT entry and also sets mct on analog channel 2.
    grid->item(2, MCTPanel::Apply)->setCheckState(Qt::Checked);
    EXPECT_TRUE(record.MCTList()[2]->enabled);
    EXPECT_TRUE(record.AIList()[2]->mct);
    EXPECT_TRUE(record.IsDirty());

    // Entries outside the channel's ±10 V are refused where they are typed.
    struct Refused {
        int column;
        const char* typed;
        const char* error;
    };
    // Each refused entry is cancelled with Escape: the row error clears and thresh and hyst keep
    // the 0x8000 they had.
    for (const Refused& r : {Refused{MCTPanel::Threshold, "12", "Value must be between -10.0 and +10.0 volts."},
                             Refused{MCTPanel::Threshold, "x", "Entry requires a valid numeric value."},
                             Refused{MCTPanel::Hysteresis, "10.5", "Hysteresis must be at most 10.0000 volts."}}) {
        SCOPED_TRACE(r.typed);
        QLineEdit* open = Enter(grid, 2, r.column, QString::fromLatin1(r.typed));
        ASSERT_NE(open, nullptr);
        EXPECT_EQ(panel.RowErrorText(2), QString::fromLatin1(r.error));
        EXPECT_TRUE(panel.findChild<QLabel*>(QStringLiteral("lblError"))->isVisible());
        QTest::keyClick(open, Qt::Key_Escape);
        TallixTest::Settle();
        EXPECT_TRUE(panel.RowErrorText(2).isEmpty());
        EXPECT_EQ(record.MCTList()[2]->thresh, 0x8000);
        EXPECT_EQ(record.MCTList()[2]->hyst, 0x8000);
    }
    // 10 V is taken, stored as 65535 and shown back as 9.9997, what that count reads as.
    EXPECT_EQ(Enter(grid, 2, MCTPanel::Threshold, QStringLiteral("10")), nullptr);
    EXPECT_EQ(record.MCTList()[2]->thresh, 65535);
    EXPECT_EQ(grid->item(2, MCTPanel::Threshold)->text(), QStringLiteral("9.9997"));

    // The Type cell is committed through the delegate with the enum's int value, standing in for a
    // user's choice.
    auto* delegate = static_cast<GridCellDelegate*>(grid->itemDelegate());
    delegate->commit(grid->model()->index(2, MCTPanel::Type), static_cast<int>(eMCTType::BelowThreshold));
    EXPECT_EQ(record.MCTList()[2]->type, static_cast<std::uint16_t>(eMCTType::BelowThreshold));
    EXPECT_EQ(grid->item(2, MCTPanel::Type)->text(), QStringLiteral("Below Threshold"));
}

TEST(DigTrigPanelTest, EdgeAndSensitivity)
{
    USB2440QRTConfig record(USB2440QRT);
    auto trig = record.DAQTrig();
    // With level true the panel opens with edge sensitivity off.
    trig->trigEdge = eTrigEdge::Falling;
    trig->satChan.level = true;
    DAQAdapter adapter(record);
    DigTrigPanel panel(adapter);
    EXPECT_TRUE(Radio(panel, "rbFalling")->isChecked());
    auto* edgeSensitive = panel.findChild<QCheckBox*>(QStringLiteral("chkEdgeSensitive"));
    EXPECT_FALSE(edgeSensitive->isChecked());
    EXPECT_FALSE(record.IsDirty());

    Radio(panel, "rbRising")->setChecked(true);
    // Checking edge sensitivity clears satChan.level.
    edgeSensitive->setChecked(true);
    EXPECT_EQ(trig->trigEdge, eTrigEdge::Rising);
    EXPECT_FALSE(trig->satChan.level);
    EXPECT_TRUE(record.IsDirty());
}

TEST(AnalogTrigPanelTest, CellsShowWhatIsStoredAfterEveryEdit)
{
    USB2440QRTConfig record(USB2440QRT);
    AnalogPanel p(record);
    Radio(p.panel, "rbFalling")->setChecked(true);
    EXPECT_EQ(Enter(p.panel.Grid(), AnalogTrigPanel::Threshold, 0, QStringLiteral("5")), nullptr);
    // 6 V above a 5 V threshold leaves the range: stored cut.
    EXPECT_EQ(Enter(p.panel.Grid(), AnalogTrigPanel::Hysteresis, 0, QStringLiteral("6")), nullptr);
    // The cut stores trigA as 4095, and the cell shows the stored 4.995 instead of the typed 6.
    EXPECT_EQ(record.DAQTrig()->satChan.trigA, 4095);
    EXPECT_EQ(p.Text(AnalogTrigPanel::Hysteresis), QStringLiteral("4.995"));

    // A higher threshold leaves less room above it: the hysteresis shown follows the cut.
    EXPECT_EQ(Enter(p.panel.Grid(), AnalogTrigPanel::Hysteresis, 0, QStringLiteral("2")), nullptr);
    // Raising the threshold to 9 after a 2 V hysteresis cuts the hysteresis; the cell's UserRole
    // value must equal what the adapter now reports.
    EXPECT_EQ(Enter(p.panel.Grid(), AnalogTrigPanel::Threshold, 0, QStringLiteral("9")), nullptr);
    EXPECT_DOUBLE_EQ(p.panel.Grid()->item(AnalogTrigPanel::Hysteresis, 0)->data(Qt::UserRole).toDouble(),
                     p.adapter.AnalogHysteresis());
    // The cells show the stored 0.996 and 8.999, not the typed 2 and 9.
    EXPECT_EQ(p.Text(AnalogTrigPanel::Hysteresis), QStringLiteral("0.996"));
    EXPECT_EQ(p.Text(AnalogTrigPanel::Threshold), QStringLiteral("8.999"));
}

TEST(TriggerPanelsTest, EachPanelShowsTheSharedEdgeAndSensitivityWhenShown)
{
    USB2440QRTConfig record(USB2440QRT);
    DAQAdapter adapter(record);
    // All three panels share one adapter and so one record.
    DigTrigPanel digital(adapter);
    DigPatternTrigPanel pattern(adapter);
    AnalogTrigPanel analog(adapter, record.DeviceType());
    // Each is shown and hidden once, so the later show is a return rather than a first showing.
    for (QWidget* panel : {static_cast<QWidget*>(&digital), static_cast<QWidget*>(&pattern)}) {
        panel->show();
        panel->hide();
    }
    analog.show();
    // Falling and level are chosen on the analog panel, so the digital panel must later show
    // Falling with edge sensitivity off.
    Radio(analog, "rbFalling")->setChecked(true);
    Radio(analog, "rbLevel")->setChecked(true);
    analog.hide();
    EXPECT_EQ(record.DAQTrig()->trigEdge, eTrigEdge::Falling);

    digital.show();
    EXPECT_TRUE(Radio(digital, "rbFalling")->isChecked());
    EXPECT_FALSE(digital.findChild<QCheckBox*>(QStringLiteral("chkEdgeSensitive"))->isChecked());
    pattern.show();
    // The pattern panel shows the stored Falling edge as rbDiffer.
    EXPECT_TRUE(Radio(pattern, "rbDiffer")->isChecked());

    // The edge shown is the edge stored, so choosing the other one stores it.
    Radio(digital, "rbRising")->setChecked(true);
    EXPECT_EQ(record.DAQTrig()->trigEdge, eTrigEdge::Rising);
    digital.hide();
    analog.show();
    // Shown again, the analog panel shows the Rising edge chosen on the digital panel and keeps
    // level mode.
    EXPECT_TRUE(Radio(analog, "rbRising")->isChecked());
    EXPECT_TRUE(Radio(analog, "rbLevel")->isChecked());
}

TEST(MCTPanelTest, RowsAreDrawnFromTheRecordWhenShown)
{
    USB2440QRTConfig record(USB2440QRT);
    record.AIList()[4]->range = eVRange::Bip10Volts;
    record.MCTList()[4]->thresh = 40960;  // 2.5 V on ±10 V
    DAQAdapter adapter(record);
    MCTPanel panel(adapter, record);
    panel.setLocale(QLocale(QLocale::English, QLocale::UnitedStates));
    panel.show();
    EXPECT_EQ(panel.Grid()->item(4, MCTPanel::Threshold)->text(), QStringLiteral("2.5000"));
    panel.hide();

    // The range changes on the channel page while the panel is away.
    record.AIList()[4]->range = eVRange::Bip1Volts;
    record.DAQTrig()->mctLogic = eMCTLogic::AND;
    panel.show();
    // The same stored count reads as 0.2500 on the 1 V range, and the AND logic shows; redrawing
    // leaves the record clean.
    EXPECT_EQ(panel.Grid()->item(4, MCTPanel::Threshold)->text(), QStringLiteral("0.2500"));
    EXPECT_TRUE(Radio(panel, "rbAnd")->isChecked());
    EXPECT_FALSE(record.IsDirty());
}

/*
 * Exercises the acquisition page against a USB2440QRTConfig record, checking what its grid and
 * controls show and what edits write back. Each test builds a record and wraps it in the local
 * Page helper. Page shows the page in a US English locale and finds the grid, its delegate and the
 * named controls. The test then drives edits by typing into cells, committing values through the
 * delegate or changing controls, and reads back the record's scan, trigger and time stamp fields.
 * The record's dirty flag separates changes that belong in the file from display-only choices.
 * Typed entries past what the file or the rate limit can hold are refused with a per-row error and
 * leave the record as it was.
 */
#include "editor/widgets/DAQPage.h"

#include "../../shell/ModalScript.h"
#include "../../shell/ModalWindow.h"
#include "../../shell/PostedEvents.h"
#include "../../support/TempTree.h"
#include "GridEditing.h"
#include "editor/DAQAdapter.h"
#include "ui/GridCellDelegate.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QMessageBox>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTableWidget>
#include <QTest>
#include <QVBoxLayout>

using namespace vtx;
using Tallix::qrt7700::DAQPage;
using Tallix::qrt7700::GridCellDelegate;
using vtx::qrt7700::USB2440QRTConfig;

namespace {

// Enables every channel whose chan number is below count and disables the rest. The tests that
// enable 16 channels expect a rate limit of 12500 Hz.
void EnableAnalog(USB2440QRTConfig& config, int count)
{
    for (auto& channel : config.AIList())
        channel->enabled = channel->chan < count;
}

// Shows a DAQPage for the record and keeps pointers to its grid, delegate and named controls, all
// children of the page. The locale is set before show, so numbers use comma grouping and a decimal
// point, as the expected strings assume.
struct Page {
    explicit Page(USB2440QRTConfig& record) : page(record)
    {
        page.setLocale(QLocale(QLocale::English, QLocale::UnitedStates));
        page.show();
        grid = page.Grid();
        // The static_cast assumes the grid's delegate is a GridCellDelegate; Commit relies on
        // that.
        delegate = static_cast<GridCellDelegate*>(grid->itemDelegate());
        pacer = page.findChild<QCheckBox*>(QStringLiteral("chkOutputPacer"));
        stamps = page.findChild<QCheckBox*>(QStringLiteral("chkTimeStamps"));
        stampList = page.findChild<QComboBox*>(QStringLiteral("cbTimeStamps"));
        rising = page.findChild<QRadioButton*>(QStringLiteral("rbClockRising"));
        triggers = page.findChild<QComboBox*>(QStringLiteral("cbTriggerType"));
    }
    QString Text(int row, int column) const { return grid->item(row, column)->text(); }
    bool Editable(int row, int column) const { return grid->item(row, column)->flags() & Qt::ItemIsEditable; }
    // Commits a value through the delegate as an accepted editor would, without opening an editor
    // or typing anything.
    void Commit(int row, int column, const QVariant& value) { delegate->commit(grid->model()->index(row, column), value); }
    // As the tests read it, this returns the editor still open when the typed text is refused, and
    // null once the entry was taken and the editor closed.
    QLineEdit* Enter(int row, int column, const QString& typed) { return TallixTest::Enter(grid, row, column, typed); }

    DAQPage page;
    QTableWidget* grid = nullptr;
    GridCellDelegate* delegate = nullptr;
    QCheckBox* pacer = nullptr;
    QCheckBox* stamps = nullptr;
    QComboBox* stampList = nullptr;
    QRadioButton* rising = nullptr;
    QComboBox* triggers = nullptr;
};

} // namespace

// A default record with 16 channels: the post-trigger count of 10000 scans is shown grouped, and
// the immediate trigger keeps the pre-trigger row read-only with no panel shown.
TEST(DAQPageTest, ShowsTheSettingsWithoutWritingThem)
{
    USB2440QRTConfig record(USB2440QRT);
    EnableAnalog(record, 16);
    record.DAQScan()->postPacerRate = 12500.0;
    record.DAQScan()->prePacerRate = 12500.0;
    Page p(record);

    EXPECT_EQ(p.Text(DAQPage::PostTrigger, DAQPage::Duration), QStringLiteral("10,000"));
    EXPECT_EQ(p.Text(DAQPage::PostTrigger, DAQPage::Rate), QStringLiteral("12,500.0"));
    EXPECT_EQ(p.Text(DAQPage::Units, DAQPage::Duration), QStringLiteral("scans"));
    EXPECT_EQ(p.Text(DAQPage::Units, DAQPage::Rate), QStringLiteral("Hz"));
    EXPECT_EQ(p.grid->horizontalHeaderItem(DAQPage::Rate)->text(), QStringLiteral("Scan Rate"));
    EXPECT_EQ(p.triggers->count(), 5);
    EXPECT_EQ(p.triggers->currentText(), QStringLiteral("Immediate Startup (no trigger)"));
    EXPECT_FALSE(p.Editable(DAQPage::PreTrigger, DAQPage::Duration));
    EXPECT_FALSE(p.Editable(DAQPage::PreTrigger, DAQPage::Rate));
    EXPECT_EQ(p.page.ShownPanel(), nullptr);
    EXPECT_TRUE(p.stamps->isChecked());
    EXPECT_EQ(p.stampList->currentData().toInt(), static_cast<int>(eTimeStampType::TimeOfDay));
    EXPECT_TRUE(p.pacer->isEnabled());
    EXPECT_FALSE(p.rising->isEnabled());
    // Only displaying must leave the record clean. Both rates were set to the 12500 Hz limit
    // beforehand, so showing has no rate to pull in.
    EXPECT_FALSE(record.IsDirty());
}

TEST(DAQPageTest, ShowingPullsARateIntoTheChannelsLimitAndKeepsTheLength)
{
    // Pre-trigger is 40000 scans at 20000 Hz, which is 2 s. Pulled down to 12500 Hz, a length kept
    // in seconds becomes 2 × 12500 = 25000 scans, while a length kept in scans stays 40000.
    for (eDAQDuration unit : {eDAQDuration::s, eDAQDuration::scans}) {
        USB2440QRTConfig record(USB2440QRT);
        record.DAQScan()->prePacerRate = 20000.0;
        record.DAQScan()->preScanCount = 40000;
        record.DAQScan()->scanUnits = unit;
        EnableAnalog(record, 16);
        Page p(record);
        EXPECT_DOUBLE_EQ(record.DAQScan()->prePacerRate, 12500.0);
        EXPECT_EQ(record.DAQScan()->preScanCount, unit == eDAQDuration::s ? 25000 : 40000);
        // Pulling the rate in changes the record, so unlike plain showing it marks it dirty.
        EXPECT_TRUE(record.IsDirty());
    }
}

TEST(DAQPageTest, RateEntriesBeyondTheLimitAreRefusedWithTheRowError)
{
    USB2440QRTConfig record(USB2440QRT);
    EnableAnalog(record, 16);
    // With msec pacing the rate column holds a period. The 12500 Hz limit is 1 / 12500 s = 0.08
    // ms, the shortest period accepted, so 0.05 is refused.
    record.DAQScan()->pacerUnits = eDAQPacing::msec;
    Page p(record);

    QLineEdit* open = p.Enter(DAQPage::PostTrigger, DAQPage::Rate, QStringLiteral("0.05"));
    ASSERT_NE(open, nullptr);
    EXPECT_EQ(p.page.RowErrorText(DAQPage::PostTrigger), QStringLiteral("Please enter a period of at least 0.08."));
    // Escape drops the refused editor and clears the row error. The rate stays at 12500 Hz, whose
    // 0.08 ms period is shown rounded to 0.1.
    QTest::keyClick(open, Qt::Key_Escape);
    QApplication::processEvents();
    EXPECT_TRUE(p.page.RowErrorText(DAQPage::PostTrigger).isEmpty());
    EXPECT_EQ(p.Text(DAQPage::PostTrigger, DAQPage::Rate), QStringLiteral("0.1"));

    // Signs and letters never reach the text; a period of 0 becomes the shortest one.
    EXPECT_EQ(p.Enter(DAQPage::PostTrigger, DAQPage::Rate, QStringLiteral("-a0.e")), nullptr);
    // The filtered text is a period of 0, which becomes the shortest period, so the rate stays at
    // the 12500 Hz limit.
    EXPECT_DOUBLE_EQ(record.DAQScan()->postPacerRate, 12500.0);
    // A period of 2.5 ms is 1000 / 2.5 = 400 Hz.
    EXPECT_EQ(p.Enter(DAQPage::PostTrigger, DAQPage::Rate, QStringLiteral("2.5")), nullptr);
    EXPECT_DOUBLE_EQ(record.DAQScan()->postPacerRate, 400.0);
    EXPECT_TRUE(record.IsDirty());
}

// Scan counts are 32-bit in the file, and its pacer counts no rate slower
// than one scan every 85.9 s: other entries are refused where they are typed.
TEST(DAQPageTest, EntriesTheFileCannotHoldAreRefusedAndTheFileKeepsItsValue)
{
    // The file is saved once from a fresh QRT_7729 record. Its post-trigger length of 10000 scans
    // and rate of 10000 Hz must survive every refused case below.
    vtx::test::TempTree tree;
    const std::string path = tree.Folder("settings") + "/pumps.set";
    ASSERT_TRUE(USB2440QRTConfig(QRT_7729).Save(path));
    const auto saved = [&path] { return vtx::Config::Open(path)->DAQScan(); };
    struct Case {
        eDAQPacing unit;
        int column;
        const char* typed;
        const char* error;
    };
    // 4294967295 = 2^32 − 1 is the largest count. The longest period, 85.89934592 s, is
    // 85.89934592 / 60 ≈ 1.43165576533333 min, and as a rate it is 1000 / 85.89934592 ≈ 11.6415
    // mHz, so each case lands just past one of these bounds.
    const Case cases[] = {
        {eDAQPacing::Hz, DAQPage::Duration, "4294967296", "Please enter a length up to 4294967295."},
        {eDAQPacing::Hz, DAQPage::Duration, "5000000000", "Please enter a length up to 4294967295."},
        {eDAQPacing::min, DAQPage::Rate, "5", "Please enter a period up to 1.43165576533333."},
        {eDAQPacing::s, DAQPage::Rate, "1000", "Please enter a period up to 85.89934592."},
        {eDAQPacing::mHz, DAQPage::Rate, "5", "Please enter a rate of at least 11.6415321826935."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        // Each case reopens the file, so an earlier case cannot leak into the record.
        const std::shared_ptr<USB2440QRTConfig> record = vtx::Config::Open(path);
        record->DAQScan()->pacerUnits = c.unit;
        Page p(*record);
        QLineEdit* open = p.Enter(DAQPage::PostTrigger, c.column, QString::fromLatin1(c.typed));
        EXPECT_NE(open, nullptr);
        EXPECT_EQ(p.page.RowErrorText(DAQPage::PostTrigger), QString::fromLatin1(c.error));
        // Escape is sent only if an editor stayed open; when the case passes, that is always so.
        if (open)
            QTest::keyClick(open, Qt::Key_Escape);
        // After settling, the record is saved and the file read back, which shows the refused text
        // reached neither the record nor the file.
        TallixTest::Settle();
        ASSERT_TRUE(record->Save());
        EXPECT_EQ(saved()->postScanCount, 10000);
        EXPECT_DOUBLE_EQ(saved()->postPacerRate, 10000.0);
    }

    // The limits themselves, typed as shown, are taken.
    const std::shared_ptr<USB2440QRTConfig> record = vtx::Config::Open(path);
    record->DAQScan()->pacerUnits = eDAQPacing::s;
    Page p(*record);
    // Both limits are taken exactly as typed, so the bounds are inclusive.
    EXPECT_EQ(p.Enter(DAQPage::PostTrigger, DAQPage::Duration, QStringLiteral("4294967295")), nullptr);
    EXPECT_EQ(p.Enter(DAQPage::PostTrigger, DAQPage::Rate, QStringLiteral("85.89934592")), nullptr);
    ASSERT_TRUE(record->Save());
    EXPECT_EQ(saved()->postScanCount, 4294967295);
    // The longest period is stored as the adapter's lowest rate.
    EXPECT_DOUBLE_EQ(saved()->postPacerRate, vtx::qrt7700::DAQAdapter::MIN_RATE);
}

TEST(DAQPageTest, ARateIsRefusedWhereTheLengthShownWouldCountTooManyScans)
{
    USB2440QRTConfig record(USB2440QRT);
    record.DAQScan()->scanUnits = eDAQDuration::hr;
    record.DAQScan()->postPacerRate = 1.0;
    record.DAQScan()->postScanCount = 3600000;  // 1000 hours
    Page p(record);
    // The length is shown in hours: 3600000 scans at 1 Hz is 1000 h. Keeping 1000 h, the count can
    // reach at most 4294967295, so the rate is capped at 4294967295 / 3600000 ≈ 1193.05 Hz. Then
    // 2000 is refused and the count is kept, while 1000 Hz gives 1000 × 3600 × 1000 = 3600000000
    // scans.
    ASSERT_NE(p.Enter(DAQPage::PostTrigger, DAQPage::Rate, QStringLiteral("2000")), nullptr);
    EXPECT_EQ(p.page.RowErrorText(DAQPage::PostTrigger), QStringLiteral("Please enter a rate up to 1193.04647083333."));
    EXPECT_EQ(record.DAQScan()->postScanCount, 3600000);
    EXPECT_EQ(p.Enter(DAQPage::PostTrigger, DAQPage::Rate, QStringLiteral("1000")), nullptr);
    EXPECT_EQ(record.DAQScan()->postScanCount, 3600000000);
}

// The editor opens on the number without group separators, so that an edit
// in place of "10,000" reads as a number.
TEST(DAQPageTest, AGroupedNumberIsEditedInPlace)
{
    USB2440QRTConfig record(USB2440QRT);
    EnableAnalog(record, 16);
    record.DAQScan()->postPacerRate = 12500.0;
    Page p(record);
    // A refused number would say so in a message box.
    TallixTest::ModalScript boxes;
    EXPECT_EQ(p.Text(DAQPage::PostTrigger, DAQPage::Duration), QStringLiteral("10,000"));
    // The editor opens on 10000, so a 0 typed at the end gives 100000, which is stored and then
    // shown regrouped as 100,000.
    QLineEdit* line = TallixTest::Open(p.grid, DAQPage::PostTrigger, DAQPage::Duration);
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->text(), QStringLiteral("10000"));
    QTest::keyClick(line, Qt::Key_End);
    QTest::keyClick(line, Qt::Key_0);
    QTest::keyClick(line, Qt::Key_Return);
    TallixTest::Settle();
    EXPECT_EQ(record.DAQScan()->postScanCount, 100000);
    EXPECT_EQ(p.Text(DAQPage::PostTrigger, DAQPage::Duration), QStringLiteral("100,000"));

    line = TallixTest::Open(p.grid, DAQPage::PostTrigger, DAQPage::Rate);
    ASSERT_NE(line, nullptr);
    // The rate editor also drops the grouping but keeps its one decimal.
    EXPECT_EQ(line->text(), QStringLiteral("12500.0"));
    // Posted events are drained before checking that no box appeared, since a box could be raised
    // late through a posted event.
    ASSERT_TRUE(TallixTest::PostedEventsHandled());
    EXPECT_TRUE(boxes.titles.isEmpty());
    EXPECT_FALSE(QApplication::activeModalWidget());
}

TEST(DAQPageTest, ExternalClockAndBack)
{
    USB2440QRTConfig record(USB2440QRT);
    record.DAQScan()->sourcePacer = true;
    record.DAQScan()->scanUnits = eDAQDuration::s;
    Page p(record);
    // Choosing External pacing turns the rate column into a divisor and forces the length into
    // scans. It also locks the length unit, turns off the output pacer and time stamps, and
    // enables the clock edge choice.
    p.Commit(DAQPage::Units, DAQPage::Rate, static_cast<int>(eDAQPacing::External));

    EXPECT_EQ(p.grid->horizontalHeaderItem(DAQPage::Rate)->text(), QStringLiteral("ExtClock Divisor"));
    EXPECT_EQ(record.DAQScan()->scanUnits, eDAQDuration::scans);
    EXPECT_FALSE(p.Editable(DAQPage::Units, DAQPage::Duration));
    EXPECT_FALSE(record.DAQScan()->sourcePacer);
    EXPECT_FALSE(p.pacer->isEnabled() || p.stamps->isEnabled() || p.stamps->isChecked());
    EXPECT_EQ(record.TimeStamp(), eTimeStampType::None);
    EXPECT_TRUE(p.rising->isEnabled());

    ASSERT_NE(p.Enter(DAQPage::PostTrigger, DAQPage::Rate, QStringLiteral("70000")), nullptr);
    // The refused entry's error gives 65535 as the largest divisor.
    EXPECT_EQ(p.page.RowErrorText(DAQPage::PostTrigger), QStringLiteral("Please enter a rate up to 65535."));
    // Moving to another cell does not let the refused entry through.
    p.grid->setCurrentCell(DAQPage::PostTrigger, DAQPage::Duration);
    // Leaving the cell drops the refused entry: the divisor keeps its former value of 1 and the
    // row error is cleared.
    EXPECT_EQ(record.DAQScan()->extPacerDivisor, 1);
    EXPECT_TRUE(p.page.RowErrorText(DAQPage::PostTrigger).isEmpty());
    EXPECT_EQ(p.Text(DAQPage::PostTrigger, DAQPage::Rate), QStringLiteral("1"));
    EXPECT_EQ(p.Enter(DAQPage::PostTrigger, DAQPage::Rate, QStringLiteral("250")), nullptr);
    EXPECT_EQ(record.DAQScan()->extPacerDivisor, 250);
    // The pre-trigger row shows the same divisor as the post-trigger row.
    EXPECT_EQ(p.Text(DAQPage::PreTrigger, DAQPage::Rate), QStringLiteral("250"));
    // A divisor that is not whole, committed directly, leaves 250 in place.
    p.Commit(DAQPage::PostTrigger, DAQPage::Rate, QStringLiteral("2.5"));
    EXPECT_EQ(record.DAQScan()->extPacerDivisor, 250);

    // Back on Hz, the pacer is enabled again but unchecked, and time stamps return as TimeOfDay,
    // the value the first test shows.
    p.Commit(DAQPage::Units, DAQPage::Rate, static_cast<int>(eDAQPacing::Hz));
    EXPECT_EQ(p.grid->horizontalHeaderItem(DAQPage::Rate)->text(), QStringLiteral("Scan Rate"));
    EXPECT_TRUE(p.Editable(DAQPage::Units, DAQPage::Duration));
    EXPECT_TRUE(p.pacer->isEnabled());
    EXPECT_FALSE(p.pacer->isChecked());
    EXPECT_TRUE(p.stamps->isChecked());
    EXPECT_EQ(record.TimeStamp(), eTimeStampType::TimeOfDay);
    EXPECT_FALSE(p.rising->isEnabled());
}

TEST(DAQPageTest, DurationUnitChangesTheShownLengthNotTheCount)
{
    USB2440QRTConfig record(USB2440QRT);
    record.DAQScan()->postScanCount = 1000;
    record.DAQScan()->postPacerRate = 100.0;
    Page p(record);
    // 1000 scans at 100 Hz shown in seconds is 1000 / 100 = 10.0 s. Only the display changes, so
    // the record stays clean.
    p.Commit(DAQPage::Units, DAQPage::Duration, static_cast<int>(eDAQDuration::s));
    EXPECT_EQ(p.Text(DAQPage::PostTrigger, DAQPage::Duration), QStringLiteral("10.0"));
    EXPECT_EQ(record.DAQScan()->postScanCount, 1000);
    EXPECT_FALSE(record.IsDirty());

    // A new rate keeps the length in seconds; the count follows.
    p.Commit(DAQPage::PostTrigger, DAQPage::Rate, 50.0);
    // 10 s at 50 Hz is 10 × 50 = 500 scans.
    EXPECT_EQ(record.DAQScan()->postScanCount, 500);
    EXPECT_TRUE(record.IsDirty());
}

TEST(DAQPageTest, TriggerTypesShowTheirPanels)
{
    USB2440QRTConfig record(USB2440QRT);
    Page p(record);
    // findData selects the item by the enum value stored as item data, not by its position in the
    // list. A real trigger makes the pre-trigger rate editable and marks the record dirty.
    p.triggers->setCurrentIndex(p.triggers->findData(static_cast<int>(eTrigType::SingleAnalog)));
    ASSERT_NE(p.page.ShownPanel(), nullptr);
    EXPECT_EQ(p.page.ShownPanel()->objectName(), QStringLiteral("AnalogTrigPanel"));
    EXPECT_EQ(record.DAQTrig()->trigType, eTrigType::SingleAnalog);
    EXPECT_TRUE(p.Editable(DAQPage::PreTrigger, DAQPage::Rate));
    EXPECT_TRUE(record.IsDirty());
    for (auto [type, name] : {std::pair{eTrigType::Digital, "DigTrigPanel"}, {eTrigType::MultiChannelAnalog, "MCTPanel"},
                              {eTrigType::DigitalPattern, "DigPatternTrigPanel"}}) {
        p.triggers->setCurrentIndex(p.triggers->findData(static_cast<int>(type)));
        ASSERT_NE(p.page.ShownPanel(), nullptr);
        EXPECT_EQ(p.page.ShownPanel()->objectName(), QLatin1String(name));
    }
    // Going back to index 0 hides the panel and makes the pre-trigger length read-only again.
    p.triggers->setCurrentIndex(0);
    EXPECT_EQ(p.page.ShownPanel(), nullptr);
    EXPECT_FALSE(p.Editable(DAQPage::PreTrigger, DAQPage::Duration));
}

TEST(DAQPageTest, TheReducedModelOffersNoMultiChannelOrPatternTrigger)
{
    USB2440QRTConfig record(QRT_7725);
    record.DAQTrig()->trigType = eTrigType::MultiChannelAnalog;
    Page p(record);
    // QRT_7725 offers three trigger types. A stored MultiChannelAnalog matches none of them, so no
    // item is current, no panel shows, and the stored value is not rewritten.
    EXPECT_EQ(p.triggers->count(), 3);
    EXPECT_EQ(p.triggers->currentIndex(), -1);
    EXPECT_EQ(p.page.ShownPanel(), nullptr);
    EXPECT_FALSE(record.IsDirty());
}

TEST(DAQPageTest, AnEmptiedLengthStoresNothingAndSaysSo)
{
    USB2440QRTConfig record(USB2440QRT);
    Page p(record);
    QString told;
    // The handler is registered before the entry so that it catches the message box raised by the
    // empty text and captures its title and text.
    TallixTest::OnNextModalWindow([&told](QWidget* box) {
        if (auto* message = qobject_cast<QMessageBox*>(box))
            told = message->windowTitle() + QLatin1Char('|') + message->text();
    });
    EXPECT_EQ(p.Enter(DAQPage::PostTrigger, DAQPage::Duration, QString()), nullptr);
    // qWaitFor runs the event loop until the box has been seen.
    ASSERT_TRUE(QTest::qWaitFor([&told] { return !told.isEmpty(); }));
    EXPECT_EQ(told, QStringLiteral("Invalid Entry|Please enter a valid number."));
    // Nothing is stored: the count stays at 10000, is shown as before, and the record stays clean.
    EXPECT_EQ(record.DAQScan()->postScanCount, 10000);
    EXPECT_EQ(p.Text(DAQPage::PostTrigger, DAQPage::Duration), QStringLiteral("10,000"));
    EXPECT_FALSE(record.IsDirty());
}

TEST(DAQPageTest, NumbersFollowTheUsersDecimalPoint)
{
    USB2440QRTConfig record(USB2440QRT);
    EnableAnalog(record, 16);
    record.DAQScan()->postPacerRate = 12500.0;
    DAQPage page(record);
    // In German, 12500.0 is formatted as 12.500,0, with a point for grouping and a comma for
    // decimals.
    page.setLocale(QLocale(QLocale::German, QLocale::Germany));
    page.show();
    EXPECT_EQ(page.Grid()->item(DAQPage::PostTrigger, DAQPage::Rate)->text(), QStringLiteral("12.500,0"));
    // A point typed here would be a group separator: it never reaches the text.
    EXPECT_EQ(TallixTest::Enter(page.Grid(), DAQPage::PostTrigger, DAQPage::Rate, QStringLiteral("2.,5")), nullptr);
    // With the point dropped, the text is 2,5, which reads as 2.5 Hz.
    EXPECT_DOUBLE_EQ(record.DAQScan()->postPacerRate, 2.5);
}

TEST(DAQPageTest, TimeStampsClockEdgeAndPacerMarkTheSettingsUnitsDoNot)
{
    USB2440QRTConfig record(USB2440QRT);
    record.DAQScan()->pacerUnits = eDAQPacing::External;
    // The record starts on external pacing with a falling edge, so the rising button begins
    // unchecked.
    record.DAQScan()->pacerEdge = eDAQEdge::Falling;
    Page p(record);
    EXPECT_FALSE(p.rising->isChecked());
    p.rising->setChecked(true);
    EXPECT_EQ(record.DAQScan()->pacerEdge, eDAQEdge::Rising);
    EXPECT_TRUE(record.IsDirty());
    record.SetDirty(false);
    // Moving from External to Hz is a change to the file, not only to the display.
    p.Commit(DAQPage::Units, DAQPage::Rate, static_cast<int>(eDAQPacing::Hz));
    EXPECT_TRUE(record.IsDirty()) << "the logger no longer follows the external clock";

    record.SetDirty(false);
    // Switching between own-clock units such as msec and Hz, or changing the length unit, writes
    // nothing.
    p.Commit(DAQPage::Units, DAQPage::Rate, static_cast<int>(eDAQPacing::msec));
    p.Commit(DAQPage::Units, DAQPage::Duration, static_cast<int>(eDAQDuration::min));
    EXPECT_FALSE(record.IsDirty()) << "display units only";

    p.stampList->setCurrentIndex(p.stampList->findData(static_cast<int>(eTimeStampType::DateAndTime)));
    EXPECT_EQ(record.TimeStamp(), eTimeStampType::DateAndTime);
    EXPECT_TRUE(record.IsDirty());
    record.SetDirty(false);
    // Choosing None from the list unchecks and disables time stamps, and it still marks the record
    // dirty.
    p.stampList->setCurrentIndex(p.stampList->findData(static_cast<int>(eTimeStampType::None)));
    EXPECT_FALSE(p.stamps->isChecked());
    EXPECT_FALSE(p.stampList->isEnabled());
    EXPECT_TRUE(record.IsDirty());

    record.SetDirty(false);
    p.pacer->setChecked(true);
    EXPECT_TRUE(record.DAQScan()->sourcePacer);
    EXPECT_TRUE(record.IsDirty());
}

TEST(DAQPageTest, OneClickOpensAUnitList)
{
    USB2440QRTConfig record(USB2440QRT);
    Page p(record);
    const QModelIndex cell = p.grid->model()->index(DAQPage::Units, DAQPage::Rate);
    // One left click on the units cell opens the combo box editor. qWaitFor waits until its
    // drop-down list is visible.
    QTest::mouseClick(p.grid->viewport(), Qt::LeftButton, {}, p.grid->visualRect(cell).center());
    ASSERT_TRUE(QTest::qWaitFor([&p] {
        auto* box = p.grid->viewport()->findChild<QComboBox*>();
        return box && box->view()->isVisible();
    }));
    EXPECT_EQ(p.grid->viewport()->findChild<QComboBox*>()->currentText(), QStringLiteral("Hz"));
    // Opening the list commits nothing, so pacerUnits stays Hz.
    EXPECT_EQ(record.DAQScan()->pacerUnits, eDAQPacing::Hz);
}

TEST(DAQPageTest, TheMultiChannelGridScrollsItsRowsAndTheWindowKeepsItsSize)
{
    USB2440QRTConfig record(USB2440QRT);
    QWidget window;
    // The page is parented to a window with a layout, so any size request from a trigger panel
    // could grow the window. The loop below checks that none does.
    auto* page = new DAQPage(record, &window);
    auto* layout = new QVBoxLayout(&window);
    layout->addWidget(page);
    window.resize(630, 450);
    window.show();
    auto* triggers = page->findChild<QComboBox*>(QStringLiteral("cbTriggerType"));
    auto* area = page->findChild<QScrollArea*>(QStringLiteral("TriggerArea"));
    const auto choose = [&](eTrigType type) {
        triggers->setCurrentIndex(triggers->findData(static_cast<int>(type)));
        // Three rounds of processEvents let deferred layout work settle before the window size is
        // read.
        for (int round = 0; round < 3; ++round)
            QApplication::processEvents();
    };

    for (eTrigType type : {eTrigType::SingleAnalog, eTrigType::Immediate, eTrigType::MultiChannelAnalog}) {
        choose(type);
        EXPECT_EQ(window.size(), QSize(630, 450)) << static_cast<int>(type);
    }
    // The multi-channel grid scrolls its rows within the panel, which the area shows whole.
    const QWidget* panel = page->ShownPanel();
    ASSERT_TRUE(panel);
    // The outer area must not scroll (its maximum is 0), while the MCTGrid inside the panel does
    // have rows to scroll.
    EXPECT_EQ(area->verticalScrollBar()->maximum(), 0);
    auto* grid = panel->findChild<QTableWidget*>(QStringLiteral("MCTGrid"));
    ASSERT_TRUE(grid);
    EXPECT_GT(grid->verticalScrollBar()->maximum(), 0);
}

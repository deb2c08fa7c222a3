/*
 * Tests the view of a recorded data file. It covers the conversion page (device, start time, notes
 * and destination folders), the settings tab listing the recorded channels and acquisition, how
 * choices made there reach a CSV conversion, and walking both tabs by keys. DataLogViewTest builds
 * on ExportFixture, adds an Archive data folder after the fixture's Data folder, and fixes the
 * default locale to US English for the test's length. DataFile makes a record as a folder scan
 * lists it, and Show creates and shows the view for it. Find, Rows and the units helpers read or
 * drive controls by object name.
 */
#include "shell/views/USB2440QRTDataLogView.h"

#include "../datalog/ExportFixture.h"
#include "ExplorerLists.h"
#include "TempHome.h"
#include "datalog/CSVExport.h"
#include "locations/PathBuilder.h"
#include "shell/TallixViewForm.h"
#include "shell/views/SettingsPage.h"
#include "ui/ElidedLabel.h"
#include "ui/LocationAdapter.h"

#include "../editor/widgets/KeyWalk.h"
#include "../support/FakeDeviceMonitor.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>

#include <memory>

using Tallix::qrt7700::USB2440QRTDataLogView;

namespace vtx::test {

// A recording on a card, the data folder "Data" and, after it, "Archive".
class DataLogViewTest : public ExportFixture {
protected:
    void SetUp() override
    {
        ExportFixture::SetUp();
        LocationAdapter::Destroy();
        // Added after the fixture's own folder, so it is listed second, after Data, in the
        // destination list.
        m_archive = std::make_shared<Repository>("Archive", m_tree.Folder("archive"), DATA_FOLDER);
        LocationsManager::instance().Add(m_archive);
        // Month names as the fixture expects them, whatever the machine's language.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    }
    void TearDown() override
    {
        // The locale is reset and the view dropped before the fixture's own teardown runs, so the
        // view is gone before the fixture tears down.
        QLocale::setDefault(QLocale::c());
        m_view.reset();
        LocationAdapter::Destroy();
        ExportFixture::TearDown();
    }

    // A data file as a folder scan lists it.
    std::shared_ptr<qrt7700::USB2440QRTDataLog> DataFile(const std::string& relative, const mkdat::DatDescription& d,
                                                         const std::vector<std::vector<std::uint16_t>>& scans = {})
    {
        auto item = Record(relative, d, scans);
        // Marks the record as a data log, the type a folder scan gives such files.
        item->FileType(DATA_LOG);
        return item;
    }

    USB2440QRTDataLogView& Show(const std::shared_ptr<qrt7700::USB2440QRTDataLog>& item)
    {
        // Replaces any earlier view, so one test can show several files in turn, as the
        // acquisition cases do.
        m_view.reset(USB2440QRTDataLogView::Create(std::make_shared<LocationItemAdapter>(item)));
        EXPECT_TRUE(m_view);
        m_view->show();
        return *m_view;
    }

    template <class Control>
    Control* Find(const char* name) const
    {
        auto* control = m_view->findChild<Control*>(QString::fromLatin1(name));
        // A missing control is reported with its name, and null is still returned to the caller.
        EXPECT_TRUE(control) << name;
        return control;
    }
    QString Text(const char* name) const { return Find<QLabel>(name)->text(); }

    void ShowSettings() { Find<QTabWidget>("dataTabControl")->setCurrentIndex(1); }
    static QStringList Row(const QTableWidget* grid, int row)
    {
        QStringList texts;
        for (int column = 0; column < grid->columnCount(); ++column)
            texts.append(grid->item(row, column) ? grid->item(row, column)->text() : QString());
        return texts;
    }
    QStringList Rows(const char* grid) const
    {
        const auto* table = Find<QTableWidget>(grid);
        QStringList rows;
        for (int row = 0; row < table->rowCount(); ++row)
            rows.append(Row(table, row).join('|'));
        return rows;
    }
    // The open drop-down of a channel's "Units/Format" cell.
    QComboBox* UnitsEditor(int row) const
    {
        auto* grid = Find<QTableWidget>("scanGridView");
        grid->setCurrentCell(row, Tallix::qrt7700::SettingsPage::colUnits);
        // Opens an editor only when the cell has none, so calling this twice for one row reuses
        // the drop-down already open.
        if (!grid->indexWidget(grid->currentIndex()))
            grid->editItem(grid->currentItem());
        // Null if the cell's editor is not a combo box, which UnitChoices turns into an empty
        // list.
        return qobject_cast<QComboBox*>(grid->indexWidget(grid->currentIndex()));
    }
    QStringList UnitChoices(int row) const
    {
        QStringList texts;
        if (QComboBox* box = UnitsEditor(row)) {
            for (int index = 0; index < box->count(); ++index)
                texts.append(box->itemText(index));
        }
        return texts;
    }
    // Picks an entry as a user does; the choice must apply without leaving the cell.
    void ChooseUnits(int row, const QString& choice)
    {
        QComboBox* box = UnitsEditor(row);
        ASSERT_TRUE(box);
        const int index = box->findText(choice);
        ASSERT_GE(index, 0) << choice.toStdString();
        box->setCurrentIndex(index);
        // setCurrentIndex alone does not emit activated, so it is emitted here as a user's pick
        // would emit it.
        emit box->activated(index);
        auto* grid = Find<QTableWidget>("scanGridView");
        EXPECT_EQ(grid->item(row, Tallix::qrt7700::SettingsPage::colUnits)->text(), choice);
        // The cell text takes the choice while the same drop-down is still open in the cell.
        EXPECT_EQ(grid->indexWidget(grid->currentIndex()), box);
    }

    std::shared_ptr<Repository> m_archive;
    std::unique_ptr<USB2440QRTDataLogView> m_view;
};

TEST_F(DataLogViewTest, ConversionPageShowsTheRecordingAndTakesTheFirstDataFolder)
{
    mkdat::DatDescription d;
    // A device type the view has a name for, shown in txtDevices as ZT-QRT-7729.
    d.deviceType = 252;
    d.productId = 252;
    d.notes = "Tank 3, north side";
    d.preScanCount = 5;
    const auto item = DataFile("20100507/log00001.dat", d);
    Show(item);

    auto* tabs = Find<QTabWidget>("dataTabControl");
    ASSERT_TRUE(tabs);
    EXPECT_EQ(tabs->tabText(0), QStringLiteral("Data Conversion"));
    EXPECT_EQ(tabs->currentIndex(), 0);

    EXPECT_EQ(Text("txtDevices"), QStringLiteral("ZT-QRT-7729 ( SN : QRT-00012345 )"));
    // Created 08:00:00 UTC, in Berlin's summer time; the pre-trigger scans
    // cannot have begun before the file was made.
    EXPECT_EQ(Text("startDateTimeText"), QStringLiteral("May 07, 2010 10:00:00"));
    EXPECT_EQ(Text("txtLocationName"), QStringLiteral("Card"));
    // The source is shown relative to the card folder, with a leading ./.
    EXPECT_EQ(Text("sourceName"), QStringLiteral("./20100507/log00001.dat"));
    auto* notes = Find<QPlainTextEdit>("txtConfigDescription");
    EXPECT_EQ(notes->toPlainText(), QStringLiteral("Tank 3, north side"));
    EXPECT_FALSE(notes->isEnabled());
    auto* fileType = Find<QComboBox>("fileTypeComboBox");
    ASSERT_EQ(fileType->count(), 1);
    EXPECT_EQ(fileType->currentText(), QStringLiteral("comma-separated values (*.csv)"));

    auto* folders = Find<QComboBox>("destLocationComboBox");
    ASSERT_EQ(folders->count(), 2);
    EXPECT_EQ(folders->itemText(0), QStringLiteral("Data"));
    EXPECT_EQ(folders->itemText(1), QStringLiteral("Archive"));
    EXPECT_EQ(folders->currentIndex(), 0);
    // Showing the page sets the first data folder, the fixture's, as the item's destination.
    EXPECT_EQ(item->Destination(), m_destination);
    EXPECT_EQ(Find<Tallix::ElidedLabel>("destFileName")->text(),
              QStringLiteral("./QRT-00012345/2010-05-07/log00001.csv"));

    // Another folder becomes the destination of this logger's files, with its own rules.
    m_archive->PathBuilder()->InsertDeviceSerialNo(false);
    // Choosing Archive makes it the item's destination and this serial number's default. With
    // serial numbers off in its rules, the QRT-00012345 directory drops out of the path.
    folders->setCurrentIndex(1);
    EXPECT_EQ(item->Destination(), m_archive);
    EXPECT_EQ(LocationsManager::instance().DefaultDataLogDestination("QRT-00012345"), m_archive);
    EXPECT_EQ(Find<Tallix::ElidedLabel>("destFileName")->text(), QStringLiteral("./2010-05-07/log00001.csv"));
    EXPECT_EQ(item->DestPath(), m_tree.Path("archive/2010-05-07/log00001.csv"));
}

TEST_F(DataLogViewTest, NothingIsWrittenBeforeThePageIsShown)
{
    const auto item = DataFile("log00001.dat", mkdat::DatDescription{});
    m_view.reset(USB2440QRTDataLogView::Create(std::make_shared<LocationItemAdapter>(item)));
    ASSERT_TRUE(m_view);
    // Creating the view alone leaves the destination directory empty; only showing it fills the
    // directory in.
    EXPECT_EQ(item->DestDirectory(), "");
    m_view->show();
    EXPECT_EQ(item->DestDirectory(), m_tree.Path("out/QRT-00012345"));
}

// Showing the file again sets its kept destination again, so rules edited
// in the meantime shape the output path it shows and converts to.
TEST_F(DataLogViewTest, AKeptDestinationIsSelectedWithItsCurrentRules)
{
    const auto item = DataFile("20100507/log00001.dat", mkdat::DatDescription{});
    item->Destination(m_archive);
    // Before the rule change, the date forms a single directory, 2010-05-07.
    EXPECT_EQ(item->RelativeDestination(), "QRT-00012345/2010-05-07/log00001.csv");
    m_archive->PathBuilder()->SplitDirectoryDate(true);

    // Showing reapplies the kept Archive destination, so the split date rule now gives 2010/05/07
    // in both the shown and the converted path.
    Show(item);
    EXPECT_EQ(Find<QComboBox>("destLocationComboBox")->currentIndex(), 1);
    EXPECT_EQ(Find<Tallix::ElidedLabel>("destFileName")->text(),
              QStringLiteral("./QRT-00012345/2010/05/07/log00001.csv"));
    EXPECT_EQ(item->DestPath(), m_tree.Path("archive/QRT-00012345/2010/05/07/log00001.csv"));
}

TEST_F(DataLogViewTest, WithoutDataFoldersNoDestinationIsSet)
{
    LocationsManager::instance().Remove(m_destination);
    // With both data folders removed, the list is empty, no destination is set and the file name
    // shows nothing.
    LocationsManager::instance().Remove(m_archive);
    const auto item = DataFile("log00001.dat", mkdat::DatDescription{});
    Show(item);
    EXPECT_EQ(Find<QComboBox>("destLocationComboBox")->count(), 0);
    EXPECT_EQ(item->Destination(), nullptr);
    EXPECT_TRUE(Find<Tallix::ElidedLabel>("destFileName")->text().isEmpty());
}

TEST_F(DataLogViewTest, ADeviceTypeWithoutNameShowsItsCode)
{
    mkdat::DatDescription d;
    d.deviceType = 238;
    d.productId = 238;
    Show(DataFile("log00001.dat", d));
    // Device type 238 has no name in the view, so its number is shown in place of one.
    EXPECT_EQ(Text("txtDevices"), QStringLiteral("238 ( SN : QRT-00012345 )"));
}

// The main window shows the view for a data file whose header it can read;
// for one it cannot, the data file's location stands in.
TEST_F(DataLogViewTest, MainWindowShowsTheViewOnlyForReadableDataFiles)
{
    // The window's registry and default folders go to a home of the test's own.
    const TallixTest::TempHome home;
    Tallix::TallixViewForm form(Tallix::CompanyInfoValues{});
    // A fake monitor stands in for device watching, so the window runs without hardware.
    form.DeviceMonitor(std::make_unique<FakeDeviceMonitor>());
    form.show();
    // The location chosen at the start is read first: its rows do not replace the details shown below.
    ASSERT_TRUE(TallixTest::ReadsTakenIn(form));
    form.ShowDetails(std::make_shared<LocationItemAdapter>(DataFile("log00001.dat", mkdat::DatDescription{})));
    EXPECT_TRUE(form.findChild<USB2440QRTDataLogView*>());

    mkdat::DatDescription damaged;
    // A header without its terminator cannot be read, so the window shows the location's details
    // in place of the view.
    damaged.omitTerminator = true;
    form.ShowDetails(std::make_shared<LocationItemAdapter>(DataFile("log00002.dat", damaged)));
    EXPECT_FALSE(form.findChild<USB2440QRTDataLogView*>());
}

} // namespace vtx::test

namespace vtx::test {

TEST_F(DataLogViewTest, SettingsTabListsTheScannedChannelsAndTheRecordedAcquisition)
{
    // Only enabled channels are listed: analog 0 and 9, counters 0, 1 and 3, and the digital port.
    // Counter 2 stays off and gets no row.
    mkdat::DatDescription d = Bare();
    d.analog[0] = {"inlet", true};
    d.analog[0].differential = true;
    d.analog[0].range = 3;
    d.analog[0].units = 1;
    d.analog[9] = {"AI9", true};
    d.analog[9].range = 2;
    d.analog[9].units = 2;
    d.counters[0] = {"wheel", true};
    d.counters[0].option = 9;
    d.counters[0].format = 4;
    d.counters[1].enabled = true;
    d.counters[1].mode = 2;
    d.counters[1].option = 2;
    d.counters[1].ticks = 0x4002;
    d.counters[3].enabled = true;
    d.counters[3].mode = 5;
    d.counters[3].option = 13;
    d.digital = {"port", true, 8};
    d.trigType = 1;
    d.preScanCount = 100;
    d.postScanCount = 1000;
    d.prePacerRate = 500;
    d.postPacerRate = 0.5;
    d.timeStamp = 4;
    const auto item = DataFile("log00001.dat", d);
    Show(item);
    // Taken before the settings tab is shown, so it can be checked below for changes made by
    // merely showing it.
    const auto config = item->Config();

    // Nothing is filled before the tab is first chosen.
    EXPECT_EQ(Find<QTableWidget>("scanGridView")->rowCount(), 0);
    ShowSettings();
    EXPECT_EQ(Find<QTabWidget>("dataTabControl")->tabText(1), QStringLiteral("Settings"));
    EXPECT_EQ(Rows("scanGridView"), QStringList({
                                        "AI0|inlet|Differential|±1 Volts|Volts",
                                        "AI9|AI9|Single Ended|±5 Volts|mVolts",
                                        "CI0|wheel|Counter|Clear On Read|Hexadecimal",
                                        "CI1|CTR1|Period|200 nsec|Decimal",
                                        "CI3|CTR3|Encoder|2X|Decimal",
                                        "DI0|port|||Binary",
                                    }));
    const auto* grid = Find<QTableWidget>("scanGridView");
    EXPECT_EQ(grid->horizontalHeaderItem(Tallix::qrt7700::SettingsPage::colUnits)->text(),
              QStringLiteral("Units/Format"));
    // The mode column shows the recorded mode and cannot be edited.
    EXPECT_FALSE(grid->item(0, Tallix::qrt7700::SettingsPage::colMode)->flags() & Qt::ItemIsEditable);
    // The longest mode is shown whole.
    const auto* view = static_cast<const QAbstractItemView*>(grid);
    EXPECT_GE(grid->columnWidth(Tallix::qrt7700::SettingsPage::colMode),
              view->sizeHintForColumn(Tallix::qrt7700::SettingsPage::colMode));
    // Choices depend on the channel kind: three for analog row 0, two for counter row 2, four for
    // the digital port in row 5.
    EXPECT_EQ(UnitChoices(0), QStringList({"Counts", "Volts", "mVolts"}));
    EXPECT_EQ(UnitChoices(2), QStringList({"Decimal", "Hexadecimal"}));
    EXPECT_EQ(UnitChoices(5), QStringList({"Decimal", "Hexadecimal", "Binary", "Bitwise"}));
    EXPECT_EQ(UnitsEditor(3)->currentText(), QStringLiteral("Decimal"));

    // Each acquisition row is a scan count with its rate: 100 pre-trigger scans at 500, then 1000
    // post-trigger scans at 0.5.
    EXPECT_EQ(Rows("daqScanGrid"), QStringList({"100|500", "1000|0.5"}));
    auto* timeStamp = Find<QComboBox>("timeStampComboBox");
    EXPECT_EQ(timeStamp->count(), 5);
    EXPECT_EQ(timeStamp->currentText(), QStringLiteral("Date and Time-US (MM/dd/yyyy HH:mm:ss.fff)"));
    EXPECT_TRUE(timeStamp->isEnabled());
    // Showing the settings writes nothing back.
    EXPECT_FALSE(config->IsDirty());
    // The recorded time-stamp choice stays in the configuration.
    EXPECT_EQ(config->TimeStamp(), eTimeStampType::DateAndTime);
}

TEST_F(DataLogViewTest, AcquisitionShowsNAWhereARecordingHasNoValue)
{
    // cells are the expected acquisition rows; timeStampChoice says whether the time-stamp list is
    // enabled and keeps the recorded Time of Day choice, or shows and stores None.
    struct Case {
        const char* name;
        int trigType;
        bool external;
        QStringList cells;
        bool timeStampChoice;
    };
    // Pre-trigger values read NA when the trigger type is 0, and the post-trigger rate reads NA
    // with an external clock. Either way, an external clock disables the time-stamp list.
    const Case cases[] = {
        {"immediate start", 0, false, {"NA|NA", "10000|10000"}, true},
        {"external clock", 1, true, {"3|NA", "10000|NA"}, false},
        {"immediate start, external clock", 0, true, {"NA|NA", "10000|NA"}, false},
    };
    for (const Case& c : cases) {
        mkdat::DatDescription d = Bare();
        d.analog[0].enabled = true;
        d.trigType = c.trigType;
        d.externalPacing = c.external;
        d.preScanCount = 3;
        d.timeStamp = 2;
        const auto item = DataFile("log00001.dat", d);
        // Each Show replaces the previous case's view, so the grid read below belongs to this
        // case's file.
        Show(item);
        ShowSettings();
        EXPECT_EQ(Rows("daqScanGrid"), c.cells) << c.name;
        auto* timeStamp = Find<QComboBox>("timeStampComboBox");
        EXPECT_EQ(timeStamp->isEnabled(), c.timeStampChoice) << c.name;
        EXPECT_EQ(timeStamp->currentText(), c.timeStampChoice ? QStringLiteral("Time of Day (HH::mm:ss.fff)")
                                                              : QStringLiteral("None"))
            << c.name;
        EXPECT_EQ(item->Config()->TimeStamp(), c.timeStampChoice ? eTimeStampType::TimeOfDay : eTimeStampType::None)
            << c.name;
    }
}

// The editor would pull a rate above what sixteen channels allow back to the
// limit; a recording's rate is shown, and converted, as it was recorded.
TEST_F(DataLogViewTest, RecordedRatesStayAsRecorded)
{
    mkdat::DatDescription d;
    for (auto& analog : d.analog)
        analog.enabled = true;
    // Sixteen enabled channels at 100000 is above what the editor allows, yet the grid shows it
    // unchanged.
    d.postPacerRate = 100000;
    const auto item = DataFile("log00001.dat", d);
    Show(item);
    ShowSettings();
    EXPECT_EQ(Rows("daqScanGrid"), QStringList({"NA|NA", "10000|100000"}));
    const auto config = std::dynamic_pointer_cast<qrt7700::USB2440QRTConfig>(item->Config());
    EXPECT_EQ(config->DAQScan()->postPacerRate, 100000.0);
    // Showing the recorded rate neither clamps it nor marks the configuration as changed.
    EXPECT_FALSE(config->IsDirty());
}

// Names, units, formats and the time stamp chosen in the view shape the next
// conversion; the data file itself stays as it was.
TEST_F(DataLogViewTest, ChoicesReachTheNextConversion)
{
    mkdat::DatDescription d = Bare();
    d.analog[0] = {"inlet", true};
    d.analog[1] = {"outlet", true};
    d.digital = {"port", true, 0};
    d.postScanCount = 2;
    d.timeStamp = 0;
    // Two scans of three values each: inlet, outlet and the port.
    const auto item = DataFile("log00001.dat", d, {{0, 32768, 255}, {65535, 1, 4096}});
    // The recorded bytes are kept to show below that the conversion leaves the card file
    // untouched.
    const std::string recorded = m_tree.Read("card/log00001.dat");
    Show(item);
    ShowSettings();
    // Three rows: the two analog channels and the digital port.
    ASSERT_EQ(Rows("scanGridView").size(), 3);

    ChooseUnits(0, QStringLiteral("Volts"));
    ChooseUnits(2, QStringLiteral("Hexadecimal"));
    auto* grid = Find<QTableWidget>("scanGridView");
    grid->item(0, Tallix::qrt7700::SettingsPage::colName)->setText(QStringLiteral("flow"));
    // An empty name gives an empty header column, the ", ," in the expected header.
    grid->item(1, Tallix::qrt7700::SettingsPage::colName)->setText(QString());
    // Entry 4 adds the Scan Time column with a full date and time to each row.
    Find<QComboBox>("timeStampComboBox")->setCurrentIndex(4);

    RecordingMonitor monitor;
    ASSERT_TRUE(qrt7700::CSVExport::Export(*item, "run", monitor).written);
    const std::string csv = m_tree.Read("out/QRT-00012345/log00001.csv");
    EXPECT_NE(csv.find("Scan#, Scan Time, flow, , port\r\n"), std::string::npos) << csv;
    EXPECT_NE(csv.find("AI0Se10V(Volts)"), std::string::npos) << csv;
    // In the first scan, inlet's raw 0 in Volts gives -10.00000, outlet keeps its count 32768, and
    // the port's 255 in Hexadecimal gives 0x000000ff.
    EXPECT_NE(csv.find("\r\n0, \"2010-05-07 10:00:00.000000\", -10.00000, 32768, 0x000000ff\r\n"), std::string::npos) << csv;
    // The data file on the card still holds exactly the bytes it was recorded with.
    EXPECT_EQ(m_tree.Read("card/log00001.dat"), recorded);

    // An external clock leaves the recording without time stamps, whatever was chosen before.
    mkdat::DatDescription external = d;
    external.externalPacing = true;
    external.timeStamp = 4;
    const auto clocked = DataFile("log00002.dat", external, {{0, 32768, 255}, {65535, 1, 4096}});
    Show(clocked);
    ShowSettings();
    ASSERT_TRUE(qrt7700::CSVExport::Export(*clocked, "run", monitor).written);
    const std::string untimed = m_tree.Read("out/QRT-00012345/log00002.csv");
    // No Scan Time column, and since this is another file, its recorded names and formats apply,
    // not the choices made for the first one.
    EXPECT_NE(untimed.find("\r\nScan#, inlet, outlet, port\r\n0, 0, 32768, 255\r\n"), std::string::npos) << untimed;
}

// Both tabs by keys alone: Tab from the tab bar reaches every control as
// drawn, walks every cell of the grids and goes on after the last; a name
// typed into its cell is taken as Tab moves on; Ctrl+PgDn and Ctrl+PgUp turn
// the page, from within a grid too.
TEST_F(DataLogViewTest, BothTabsAreWalkedByKeysAlone)
{
    using TallixTest::Line;
    mkdat::DatDescription d = Bare();
    d.analog[0] = {"inlet", true};
    d.digital = {"port", true, 0};
    const auto item = DataFile("log00001.dat", d);
    Show(item);
    // Key walks need the view's window active, or focus does not move between its controls.
    m_view->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(m_view.get()));
    auto* tabs = Find<QTabWidget>("dataTabControl");
    tabs->tabBar()->setFocus(Qt::TabFocusReason);
    // On the conversion page, Tab from the tab bar reaches the destination list, then the file
    // type, then returns to the tabs.
    EXPECT_EQ(Line(TallixTest::WalkForward()), Line({"tabs", "destLocationComboBox", "fileTypeComboBox"}));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_PageDown, Qt::ControlModifier);
    EXPECT_EQ(tabs->currentIndex(), 1);
    // Bracketed numbers are the cells walked: 2 rows by 2 columns in daqScanGrid, 2 rows by 5
    // columns in scanGridView.
    EXPECT_EQ(Line(TallixTest::WalkForward()), Line({"tabs", "timeStampComboBox", "daqScanGrid[4]", "scanGridView[10]"}));
    // Shift+Tab walks the same stops in reverse order.
    EXPECT_EQ(Line(TallixTest::WalkBack()), Line({"tabs", "scanGridView[10]", "daqScanGrid[4]", "timeStampComboBox"}));

    TallixTest::WalkForward(QStringLiteral("scanGridView"));
    // One Tab further from the grid's stop must leave focus in a line editor, the name cell's
    // editor.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    auto* name = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    ASSERT_TRUE(name);
    name->selectAll();
    QTest::keyClicks(name, QStringLiteral("flow"));
    // Tab commits the typed name to the configuration's first analog channel before focus moves
    // on.
    QTest::keyClick(name, Qt::Key_Tab);
    EXPECT_EQ(std::dynamic_pointer_cast<qrt7700::USB2440QRTConfig>(item->Config())->AIList()[0]->label, "flow");
    EXPECT_EQ(TallixTest::FocusName(), "scanGridView");
    // Ctrl+PgUp turns the page back even while focus is inside the grid.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_PageUp, Qt::ControlModifier);
    EXPECT_EQ(tabs->currentIndex(), 0);
}

} // namespace vtx::test

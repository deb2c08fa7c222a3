#include "shell/USB2440QRTDataLogView.h"

#include "../datalog/ExportFixture.h"
#include "TempHome.h"
#include "locations/PathBuilder.h"
#include "platform/FakeDeviceMonitor.h"
#include "shell/ElidedLabel.h"
#include "shell/LocationAdapter.h"
#include "shell/TallixViewForm.h"

#include <QComboBox>
#include <QLabel>
#include <QLocale>
#include <QPlainTextEdit>
#include <QTabWidget>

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
        m_archive = std::make_shared<Repository>("Archive", m_tree.Folder("archive"), DATA_FOLDER);
        LocationsManager::instance().Add(m_archive);
        // Month names as the fixture expects them, whatever the machine's language.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    }
    void TearDown() override
    {
        QLocale::setDefault(QLocale::c());
        m_view.reset();
        LocationAdapter::Destroy();
        ExportFixture::TearDown();
    }

    // A data file as a folder scan lists it.
    std::shared_ptr<qrt7700::USB2440QRTDataLog> DataFile(const std::string& relative, const mkdat::DatDescription& d)
    {
        auto item = Record(relative, d, {});
        item->FileType(DATA_LOG);
        return item;
    }

    USB2440QRTDataLogView& Show(const std::shared_ptr<qrt7700::USB2440QRTDataLog>& item)
    {
        m_view.reset(USB2440QRTDataLogView::Create(std::make_shared<LocationItemAdapter>(item)));
        EXPECT_TRUE(m_view);
        m_view->show();
        return *m_view;
    }

    template <class Control>
    Control* Find(const char* name) const
    {
        auto* control = m_view->findChild<Control*>(QString::fromLatin1(name));
        EXPECT_TRUE(control) << name;
        return control;
    }
    QString Text(const char* name) const { return Find<QLabel>(name)->text(); }

    std::shared_ptr<Repository> m_archive;
    std::unique_ptr<USB2440QRTDataLogView> m_view;
};

TEST_F(DataLogViewTest, ConversionPageShowsTheRecordingAndTakesTheFirstDataFolder)
{
    mkdat::DatDescription d;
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
    EXPECT_EQ(item->Destination(), m_destination);
    EXPECT_EQ(Find<Tallix::ElidedLabel>("destFileName")->text(),
              QStringLiteral("./QRT-00012345/2010-05-07/log00001.csv"));

    // Another folder becomes the destination of this logger's files, with its own rules.
    m_archive->PathBuilder()->InsertDeviceSerialNo(false);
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
    EXPECT_EQ(item->RelativeDestination(), "QRT-00012345/2010-05-07/log00001.csv");
    m_archive->PathBuilder()->SplitDirectoryDate(true);

    Show(item);
    EXPECT_EQ(Find<QComboBox>("destLocationComboBox")->currentIndex(), 1);
    EXPECT_EQ(Find<Tallix::ElidedLabel>("destFileName")->text(),
              QStringLiteral("./QRT-00012345/2010/05/07/log00001.csv"));
    EXPECT_EQ(item->DestPath(), m_tree.Path("archive/QRT-00012345/2010/05/07/log00001.csv"));
}

TEST_F(DataLogViewTest, WithoutDataFoldersNoDestinationIsSet)
{
    LocationsManager::instance().Remove(m_destination);
    LocationsManager::instance().Remove(m_archive);
    const auto item = DataFile("log00001.dat", mkdat::DatDescription{});
    Show(item);
    EXPECT_EQ(Find<QComboBox>("destLocationComboBox")->count(), 0);
    EXPECT_EQ(item->Destination(), nullptr);
}

TEST_F(DataLogViewTest, ADeviceTypeWithoutNameShowsItsCode)
{
    mkdat::DatDescription d;
    d.deviceType = 238;
    d.productId = 238;
    Show(DataFile("log00001.dat", d));
    EXPECT_EQ(Text("txtDevices"), QStringLiteral("238 ( SN : QRT-00012345 )"));
}

// The main window shows the view for a data file whose header it can read;
// for one it cannot, the data file's location stands in.
TEST_F(DataLogViewTest, MainWindowShowsTheViewOnlyForReadableDataFiles)
{
    const TallixTest::TempHome home;
    Tallix::TallixViewForm form(Tallix::CompanyInfoValues{});
    form.DeviceMonitor(std::make_unique<FakeDeviceMonitor>());
    form.show();
    form.ShowDetails(std::make_shared<LocationItemAdapter>(DataFile("log00001.dat", mkdat::DatDescription{})));
    EXPECT_TRUE(form.findChild<USB2440QRTDataLogView*>());

    mkdat::DatDescription damaged;
    damaged.omitTerminator = true;
    form.ShowDetails(std::make_shared<LocationItemAdapter>(DataFile("log00002.dat", damaged)));
    EXPECT_FALSE(form.findChild<USB2440QRTDataLogView*>());
}

} // namespace vtx::test

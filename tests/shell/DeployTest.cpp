/*
 * Drives settings deployment end to end through the main window and its locations explorer.
 * DeployTest installs fake volumes with a card folder, saves one settings file in a settings
 * folder and starts the window with or without the card registered as a drive; simulated loggers
 * are attached before the window starts. ModalScript answers each modal dialog in turn and records
 * its title and text. The tests compare those records with the expected messages, the file written
 * on the card and the loggers' settings memory. ExplorerRowsTest adds data files and runs the
 * user's commands through toolbar actions, clicks, keys and drops. After each command,
 * ItemRowsInStep checks that the item list matches the current location.
 */
#include "shell/TallixViewForm.h"
#include "shell/explorer/LocationsExplorer.h"

#include "../logger/SimulatedLoggers.h"

#include "datalog/DataLog.h"
#include "locations/DeviceStorage.h"
#include "locations/LocationsManager.h"
#include "locations/Repository.h"
#include "logger/USB2440QRTConfig.h"
#include "logger/USB2440QRTDeviceConfig.h"
#include "mkdat/DatFileWriter.h"
#include "platform/PathText.h"
#include "shell/conversion/ConversionRunner.h"
#include "shell/conversion/FileExporter.h"
#include "shell/explorer/VolumeMonitor.h"
#include "shell/views/DataStoreView.h"
#include "ui/StringConversion.h"

#include "../support/FakeDeviceMonitor.h"
#include "../support/FakeVolumes.h"
#include "../support/ScriptedPrompter.h"
#include "../support/TempTree.h"
#include "ItemRowsInStep.h"
#include "ModalScript.h"
#include "PostedEvents.h"
#include "StartedWindow.h"
#include "TempHome.h"
#include "WizardInstalled.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QMimeData>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTabWidget>
#include <QToolBar>
#include <QTest>
#include <QTreeView>
#include <QTreeWidget>
#include <QUrl>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <vector>

using Tallix::LocationsExplorer;
using TallixTest::ItemRowsInStep;
using TallixTest::ModalScript;
using vtx::test::TempTree;

namespace {

// %1 is filled with the drive's display name, DriveName() in these tests.
const QString SdSuccess = QStringLiteral(
    "The logger settings were successfully deployed to: %1.\n\n"
    "Please insert SD card to device and press 'Load' to update the\n"
    "devices settings.");
// This is the title of the box shown while a registered drive has no card ready.
const QString Empty = QStringLiteral("SD Drive(s) Empty");
const QString Successful = QStringLiteral("Settings Deployment--Successful");
const QString Failed = QStringLiteral("Settings Deployment--Failed");

// The main window over a settings folder with one settings file, and a card
// reader whose card the test puts in or takes out; loggers are attached by
// the test before the window starts.
class DeployTest : public SimulatedLoggers, protected TallixTest::StartedWindow {
protected:
    void SetUp() override
    {
        SimulatedLoggers::SetUp();
        m_previous = vtx::Volumes::Install(m_volumes);
        m_card = m_tree.Folder("CARD");
        // The card folder is added as a volume labelled LOGGER. Tests later call SetReady(m_card,
        // false) to take the card out.
        m_volumes->AddCard(m_card, "LOGGER", 0x1A2B3C);
        // The settings are for model QRT_7729 and named Daily. daily.set is the settings folder's
        // only file, so SettingsFile finds it at index 0.
        vtx::qrt7700::USB2440QRTConfig settings(vtx::QRT_7729);
        settings.Name("Daily");
        m_tree.Folder("settings");
        ASSERT_TRUE(settings.Save(m_tree.Path("settings/daily.set")));
        m_tree.Folder("data");
    }

    void TearDown() override
    {
        // Teardown reverses SetUp: the window closes first, then the previous volumes are
        // reinstalled, then the loggers are torn down.
        CloseWindow();
        vtx::Volumes::Install(m_previous);
        SimulatedLoggers::TearDown();
    }

    // Starts the window over the settings folder and an empty data folder;
    // withDrive registers the card reader as an SD drive first.
    void Start(bool withDrive)
    {
        // The settings and data repositories are always present. The card is added as a
        // DeviceStorage of model QRT_7729 only when withDrive is true. Without it, Deploy finds no
        // drive and opens the "SD Drive Selection" dialog.
        std::vector<std::shared_ptr<vtx::Location>> locations{
            std::make_shared<vtx::Repository>("Logger Settings", m_tree.Path("settings"), vtx::SETTINGS_FOLDER),
            std::make_shared<vtx::Repository>("Data", m_tree.Path("data"), vtx::DATA_FOLDER)};
        if (withDrive)
            locations.push_back(std::make_shared<vtx::DeviceStorage>("LOGGER", m_card, vtx::QRT_7729));
        Launch(locations);
    }

    vtx::LocationItemAdapterPtr SettingsFile() const
    {
        // Either at(0) throws if the settings folder or its file is missing.
        return m_explorer->FindLocations(vtx::SETTINGS_FOLDER).at(0)->Items().at(0);
    }

    // This calls the explorer's Deploy directly, bypassing the toolbar's enabled state. It returns
    // true only when the deployment is reported as successful.
    bool Deploy() { return m_explorer->Deploy(SettingsFile()); }

    // A deployment to a card writes log_cfg.set at the card's root. Tests check this path for a
    // regular file, or for a folder placed there to make the write fail.
    std::string Deployed() const { return m_card + "/log_cfg.set"; }
    // This is the name a registered drive with its card in shows: the label followed by the path
    // in brackets. It is used both to select the drive and to build the expected messages.
    QString DriveName() const { return QString::fromStdString("LOGGER[" + m_card + "]"); }

    TallixTest::TempHome m_home;
    TempTree m_tree;
    std::string m_card;
    // The fake is created with the fixture, so SetUp can install it before anything reads volumes.
    std::shared_ptr<vtx::FakeVolumes> m_volumes = std::make_shared<vtx::FakeVolumes>();
    std::shared_ptr<vtx::Volumes> m_previous;
};

TEST_F(DeployTest, WithoutTargetsTheDriveChosenIsRegisteredSelectedAndDeployedTo)
{
    // No drive is registered, so the first Deploy has to ask for one.
    Start(false);
    {
        // Cancelled: nothing is registered and nothing more is shown.
        ModalScript script;
        // Closing the selection dialog cancels the deployment. Deploy returns false, no other box
        // follows, and no drive gets registered.
        script.Then([](QWidget* dialog) { dialog->close(); });
        EXPECT_FALSE(Deploy());
        EXPECT_EQ(script.titles, QStringList{"SD Drive Selection"});
        EXPECT_TRUE(m_explorer->FindLocations(vtx::SD_DRIVE).empty());
    }

    // A card put in while the dialog is open is registered by itself; the
    // settings still go to the drive picked.
    const std::string other = m_tree.Folder("OTHER");
    ModalScript script;
    // While the dialog is up, a second card appears and a rescan registers it. Continue then Ok
    // picks the drive, and the checks below show the settings went to m_card and not to OTHER.
    script.Then([this, &other](QWidget* dialog) {
        m_volumes->AddCard(other, "OTHER", 0x77);
        m_explorer->findChild<Tallix::VolumeMonitor*>()->Rescan();
        dialog->findChild<QPushButton*>(QStringLiteral("continueButton"))->click();
        dialog->findChild<QPushButton*>(QStringLiteral("Ok"))->click();
    });
    // The success box is the second modal and is acknowledged with Ok.
    script.Then(ModalScript::Press(QMessageBox::Ok));
    EXPECT_TRUE(Deploy());
    EXPECT_EQ(script.titles, (QStringList{"SD Drive Selection", Successful}));
    EXPECT_EQ(script.texts.value(1), SdSuccess.arg(DriveName()));

    const vtx::LocationAdapterList drives = m_explorer->FindLocations(vtx::SD_DRIVE);
    // Both cards end up registered, OTHER by the rescan and the picked card by the deployment. The
    // picked card's entry comes second and becomes the current location.
    ASSERT_EQ(drives.size(), 2u);
    EXPECT_EQ(drives[1]->Path(), QString::fromStdString(m_card));
    EXPECT_EQ(m_explorer->CurrentLocation(), drives[1].get());
    EXPECT_TRUE(std::filesystem::is_regular_file(Deployed()));
    EXPECT_FALSE(std::filesystem::exists(other + "/log_cfg.set"));
    ASSERT_FALSE(drives[1]->Items().empty());
    // The card's list already shows the written settings under the name saved in them.
    EXPECT_EQ(drives[1]->Items().front()->DisplayName(), QStringLiteral("Daily (log_cfg.set)"));
}

TEST_F(DeployTest, WithoutTargetsACardPutInWhileTheDialogIsOpenIsTheOneDeployedTo)
{
    // The card starts out, so no drive can be registered at launch.
    m_volumes->SetReady(m_card, false);
    Start(false);
    // The card goes in as the dialog asks; the explorer registers it behind
    // the dialog before Continue is pressed.
    ModalScript script;
    script.Then([this](QWidget* dialog) {
        // Putting the card in and rescanning registers the drive while the dialog is still open,
        // as the size-1 assert shows.
        m_volumes->SetReady(m_card, true);
        m_explorer->findChild<Tallix::VolumeMonitor*>()->Rescan();
        ASSERT_EQ(m_explorer->FindLocations(vtx::SD_DRIVE).size(), 1u);
        dialog->findChild<QPushButton*>(QStringLiteral("continueButton"))->click();
        auto* drives = dialog->findChild<QListWidget*>(QStringLiteral("deviceStorageView"));
        ASSERT_TRUE(drives);
        // The dialog lists exactly the one drive now present.
        EXPECT_EQ(drives->count(), 1);
        dialog->findChild<QPushButton*>(QStringLiteral("Ok"))->click();
    });
    script.Then(ModalScript::Press(QMessageBox::Ok));
    EXPECT_TRUE(Deploy());
    EXPECT_EQ(script.titles, (QStringList{"SD Drive Selection", Successful}));
    EXPECT_EQ(script.texts.value(1), SdSuccess.arg(DriveName()));
    EXPECT_TRUE(std::filesystem::is_regular_file(Deployed()));

    // Registered once, and the current location.
    const vtx::LocationAdapterList drives = m_explorer->FindLocations(vtx::SD_DRIVE);
    // Choosing the drive the rescan already registered does not add it a second time.
    ASSERT_EQ(drives.size(), 1u);
    EXPECT_EQ(m_explorer->CurrentLocation(), drives[0].get());
    ASSERT_FALSE(drives[0]->Items().empty());
    EXPECT_EQ(drives[0]->Items().front()->DisplayName(), QStringLiteral("Daily (log_cfg.set)"));
}

TEST_F(DeployTest, ACardlessDriveIsNaggedForUntilRetryFindsTheCard)
{
    // The drive is registered but its card is out, so Deploy reports it as empty instead of asking
    // for a target.
    m_volumes->SetReady(m_card, false);
    Start(true);
    {
        ModalScript script;
        // Retry with the card still out shows the same Empty box again. Cancel then ends the
        // deployment with false and nothing written.
        script.Then(ModalScript::Press(QMessageBox::Retry));
        script.Then(ModalScript::Press(QMessageBox::Cancel));
        EXPECT_FALSE(Deploy());
        EXPECT_EQ(script.titles, (QStringList{Empty, Empty}));
        EXPECT_EQ(script.texts.value(0), QStringLiteral("The SD Drive is not ready for deployment of logger settings.\n"
                                                        "Please check that the card reader is connected and\n"
                                                        "has a SD card securely inserted.\n\n"
                                                        "Note that the SD card should appear as a drive in the file "
                                                        "manager."));
        EXPECT_FALSE(std::filesystem::exists(Deployed()));
    }

    ModalScript script;
    // This time the card goes in before Retry is pressed, so the retry finds it and the next box
    // reports success.
    script.Then([this](QWidget* box) {
        m_volumes->SetReady(m_card, true);
        ModalScript::Press(QMessageBox::Retry)(box);
    });
    script.Then(ModalScript::Press(QMessageBox::Ok));
    EXPECT_TRUE(Deploy());
    EXPECT_EQ(script.titles, (QStringList{Empty, Successful}));
    EXPECT_EQ(script.texts.value(1), SdSuccess.arg(DriveName()));
    EXPECT_TRUE(std::filesystem::is_regular_file(Deployed()));
}

TEST_F(DeployTest, TheOnlyReadyLoggerGetsTheSettingsWithoutAQuestionUnlessItsWriteFails)
{
    vtx::SimulatedLogger alpha = Attach("alpha", 239, "SN-0002");
    // With the card out, the logger is the only ready target, so it is written without the target
    // dialog.
    m_volumes->SetReady(m_card, false);
    Start(true);
    const vtx::LocationAdapterPtr logger = m_explorer->FindLocations(vtx::LOGGER_DEVICE).at(0);
    {
        // Change with "fail"/"writemem" makes the simulated logger's memory writes fail. It is
        // cleared afterwards so the second deployment can succeed.
        Change(alpha, "fail", "writemem");
        ModalScript script;
        script.Then(ModalScript::Press(QMessageBox::Ok));
        EXPECT_FALSE(Deploy());
        EXPECT_EQ(script.titles, QStringList{Failed});
        // The failure message names the logger.
        EXPECT_EQ(script.texts.value(0), "Failed to deploy settings to " + logger->Name() + ".");
        Change(alpha, "fail", "");
    }

    ModalScript script;
    script.Then(ModalScript::Press(QMessageBox::Ok));
    EXPECT_TRUE(Deploy());
    EXPECT_EQ(script.titles, QStringList{Successful});
    EXPECT_EQ(script.texts.value(0),
              "The logger settings were successfully deployed to:\n " + logger->Name() + " (SN:SN-0002).\n\n"
              "Please disconnect device before pressing 'Start' to begin logging.\n"
              "WARNING: Do NOT press 'Load' or you will overwrite the device's settings.");
    // Refresh re-reads the logger so its items show the settings just written. The second item
    // carries the deployed name.
    logger->Refresh();
    EXPECT_EQ(logger->Items().at(1)->DisplayName(), QStringLiteral("Daily(Log Settings)"));
}

TEST_F(DeployTest, SeveralReadyTargetsAreOfferedAllAndANotReadyChoiceFails)
{
    Attach("alpha", 239, "SN-0002");
    Attach("beta", 239, "SN-0003");
    m_volumes->SetReady(m_card, false);
    // There are two loggers plus a registered drive whose card is out, so the target dialog opens.
    Start(true);
    {
        ModalScript script;
        // Closing the target dialog cancels the deployment and no other box follows.
        script.Then([](QWidget* dialog) { dialog->close(); });
        EXPECT_FALSE(Deploy());
        EXPECT_EQ(script.titles, QStringList{"Select Settings Target"});
    }

    ModalScript script;
    QStringList listed;
    script.Then([&listed](QWidget* dialog) {
        auto* view = dialog->findChild<QTreeWidget*>(QStringLiteral("TargetsView"));
        // The head count per group is recorded: two loggers and one drive. The drive is listed
        // even though its card is out.
        for (int group = 0; group < view->topLevelItemCount(); ++group)
            listed << QString::number(view->topLevelItem(group)->childCount());
        // Choosing the cardless drive and deploying ends in the Failed box. That box names the
        // drive by its bracketed path alone.
        view->setCurrentItem(view->topLevelItem(1)->child(0));
        dialog->findChild<QPushButton*>(QStringLiteral("DeployBtn"))->click();
    });
    script.Then(ModalScript::Press(QMessageBox::Ok));
    EXPECT_FALSE(Deploy());
    EXPECT_EQ(listed, (QStringList{"2", "1"}));
    EXPECT_EQ(script.titles, (QStringList{"Select Settings Target", Failed}));
    EXPECT_EQ(script.texts.value(1), QString::fromStdString("Failed to deploy settings to [" + m_card + "]."));
}

TEST_F(DeployTest, ALoggerUnpluggedWhileChosenIsNamedInTheFailure)
{
    Attach("alpha", 239, "SN-0002");
    vtx::SimulatedLogger beta = Attach("beta", 239, "SN-0003");
    m_volumes->SetReady(m_card, false);
    Start(true);
    const vtx::LocationAdapterList loggers = m_explorer->FindLocations(vtx::LOGGER_DEVICE);
    ASSERT_EQ(loggers.size(), 2u);
    ASSERT_EQ(loggers[1]->SerialNo(), QStringLiteral("SN-0003"));
    const QString betaName = loggers[1]->Name();
    ASSERT_FALSE(betaName.isEmpty());
    const std::string betaPath = loggers[1]->Path().toStdString();

    ModalScript script;
    script.Then([&](QWidget* dialog) {
        // The logger is marked unattached and detached while the dialog is open. qWaitFor polls
        // for up to 3000 ms until the explorer has dropped it.
        Change(beta, "attached", "0");
        m_devices->Detach(betaPath);
        EXPECT_TRUE(QTest::qWaitFor([&] { return m_explorer->FindLocations(vtx::LOGGER_DEVICE).size() == 1u; }, 3000));
        auto* view = dialog->findChild<QTreeWidget*>(QStringLiteral("TargetsView"));
        // The dialog still lists beta as the second logger row. Deploying to it fails, and the
        // message uses the name captured before the unplugging.
        view->setCurrentItem(view->topLevelItem(0)->child(1));
        dialog->findChild<QPushButton*>(QStringLiteral("DeployBtn"))->click();
    });
    script.Then(ModalScript::Press(QMessageBox::Ok));
    EXPECT_FALSE(Deploy());
    EXPECT_EQ(script.titles, (QStringList{"Select Settings Target", Failed}));
    EXPECT_EQ(script.texts.value(1), "Failed to deploy settings to " + betaName + ".");
}

TEST_F(DeployTest, ACardWhoseSettingsFileCannotBeWrittenIsReportedAsAFailure)
{
    Start(true);
    // A folder stands in the way of the settings file.
    std::filesystem::create_directory(Deployed());
    ModalScript script;
    script.Then(ModalScript::Press(QMessageBox::Ok));
    EXPECT_FALSE(Deploy());
    EXPECT_EQ(script.titles, QStringList{Failed});
    EXPECT_EQ(script.texts.value(0), "Failed to deploy settings to " + DriveName() + ".");
    EXPECT_TRUE(std::filesystem::is_directory(Deployed()));
}

// This writes a minimal data file with 10 post-scan samples. The ASSERT returns only from this
// helper and reports the writer's error text.
void WriteDataFile(const std::string& path)
{
    mkdat::DatDescription description;
    description.postScanCount = 10;
    std::string error;
    ASSERT_TRUE(mkdat::DatFileWriter(description).Write(path, error)) << error;
}

// The same window with two data files on the card, each with its event file,
// and one in the data folder. The user's commands run through the window;
// after each one the item list must show the current location's rows.
class ExplorerRowsTest : public DeployTest {
protected:
    void SetUp() override
    {
        DeployTest::SetUp();
        // Each card data file gets an .evt companion, and the list shows each pair as one row
        // ("log00001.dat/.evt").
        for (const char* name : {"CARD/log00001", "CARD/log00002"}) {
            WriteDataFile(m_tree.Path(std::string(name) + ".dat"));
            m_tree.File(std::string(name) + ".evt", "events");
        }
        WriteDataFile(m_tree.Path("data/a.dat"));
    }

    void StartWindow(bool withDrive)
    {
        Start(withDrive);
        // The window's location and item views are kept so the tests can click and press keys in
        // them.
        m_locations = m_lists->locations;
        m_items = m_lists->items;
        ASSERT_TRUE(ItemRowsInStep(*m_explorer));
    }

    // The leaf is a file name at the card's root.
    bool OnCard(const char* leaf) const { return std::filesystem::exists(m_card + "/" + leaf); }

    // The settings file of the settings folder goes out through the window's Deploy.
    void DeploySettings(ModalScript& script)
    {
        Select(QStringLiteral("Logger Settings"));
        Click(QStringLiteral("Daily (daily.set)"));
        // The toolbar action must be enabled before it is triggered, because triggering a disabled
        // action would test nothing.
        ASSERT_TRUE(Command("deployToolStripButton")->isEnabled());
        Command("deployToolStripButton")->trigger();
        // Done() checks that every scripted dialog was answered. The last box must be the success
        // report.
        EXPECT_TRUE(script.Done());
        EXPECT_EQ(script.titles.value(script.titles.size() - 1), Successful);
        EXPECT_TRUE(ItemRowsInStep(*m_explorer));
        EXPECT_TRUE(std::filesystem::is_regular_file(Deployed()));
    }

    // On the card, the user selects one data file and presses Delete: that file
    // and its event file go, nothing else. A second press, with nothing
    // selected, deletes nothing.
    void DeleteOneDataFileOfTheCard()
    {
        // The drive is selected only when it is not current already. After a deployment without a
        // target, the new drive is current.
        if (m_explorer->CurrentLocation()->Path() != QString::fromStdString(m_card))
            Select(DriveName());
        // ReadsTakenIn waits until the explorer has taken in its pending reads, so the rows below
        // are the card's own.
        ASSERT_TRUE(TallixTest::ReadsTakenIn(*m_explorer));
        ASSERT_TRUE(ItemRowsInStep(*m_explorer));
        // The settings file comes first, then the data pairs, log00002 before log00001.
        ASSERT_EQ(Rows(), QStringList({"Daily (log_cfg.set)", "log00002.dat/.evt", "log00001.dat/.evt"}));
        Click(QStringLiteral("log00001.dat/.evt"));
        ASSERT_TRUE(m_explorer->CurrentItem());
        EXPECT_EQ(m_explorer->CurrentItem()->DisplayName(), QStringLiteral("log00001.dat/.evt"));

        // The item view gets focus so the Delete key reaches it. Deleted wraps the key press and
        // waits for the deletion to finish.
        m_items->setFocus();
        ASSERT_TRUE(TallixTest::Deleted(*m_explorer, [&] { QTest::keyClick(m_items, Qt::Key_Delete); }));
        EXPECT_TRUE(ItemRowsInStep(*m_explorer));
        EXPECT_FALSE(OnCard("log00001.dat"));
        EXPECT_FALSE(OnCard("log00001.evt"));
        EXPECT_TRUE(OnCard("log00002.dat"));
        EXPECT_TRUE(OnCard("log00002.evt"));
        // The companion .evt file goes with its data file, and every other file on the card stays.
        EXPECT_TRUE(OnCard("log_cfg.set"));
        const QStringList after{"Daily (log_cfg.set)", "log00002.dat/.evt"};
        EXPECT_EQ(Rows(), after);

        // Nothing is chosen now, and Delete, on the toolbar or the key, has nothing to act on.
        EXPECT_FALSE(m_explorer->CurrentItem());
        EXPECT_TRUE(m_explorer->CurrentItemList().empty());
        EXPECT_TRUE(m_items->selectionModel()->selectedRows().isEmpty());
        EXPECT_FALSE(Command("deleteItemToolStripButton")->isEnabled());
        // Delete with no selected row changes neither the list nor the card.
        QTest::keyClick(m_items, Qt::Key_Delete);
        EXPECT_EQ(Rows(), after);
        EXPECT_TRUE(OnCard("log00002.dat"));
        EXPECT_TRUE(OnCard("log00002.evt"));
        EXPECT_TRUE(OnCard("log_cfg.set"));
        EXPECT_TRUE(ItemRowsInStep(*m_explorer));
    }

    QTreeView* m_locations = nullptr;
    QTreeView* m_items = nullptr;
};

TEST_F(ExplorerRowsTest, DeployWithoutATargetThenDeleteOneFileOfTheNewDrive)
{
    // Without a drive, the deployment goes through "SD Drive Selection". Continue then Ok
    // registers the card and deploys to it.
    StartWindow(false);
    ModalScript script;
    script.Then([](QWidget* dialog) {
        dialog->findChild<QPushButton*>(QStringLiteral("continueButton"))->click();
        dialog->findChild<QPushButton*>(QStringLiteral("Ok"))->click();
    });
    script.Then(ModalScript::Press(QMessageBox::Ok));
    DeploySettings(script);
    EXPECT_EQ(script.titles.value(0), QStringLiteral("SD Drive Selection"));
    // The new drive is current and its list shows the settings just written.
    ASSERT_TRUE(m_explorer->CurrentLocation());
    EXPECT_EQ(m_explorer->CurrentLocation()->Path(), QString::fromStdString(m_card));
    DeleteOneDataFileOfTheCard();
}

TEST_F(ExplorerRowsTest, DeployToTheOnlyTargetThenDeleteOneFileOfIt)
{
    StartWindow(true);
    // The drive's rows were read before the deployment changed them.
    Select(DriveName());
    ModalScript script;
    script.Then(ModalScript::Press(QMessageBox::Ok));
    DeploySettings(script);
    // With only the drive ready, there is no dialog but the success box.
    EXPECT_EQ(script.titles.size(), 1);
    DeleteOneDataFileOfTheCard();
}

TEST_F(ExplorerRowsTest, DeployToAChosenTargetThenDeleteOneFileOfIt)
{
    Attach("alpha", 239, "SN-0002");
    StartWindow(true);
    ModalScript script;
    script.Then([](QWidget* dialog) {
        auto* view = dialog->findChild<QTreeWidget*>(QStringLiteral("TargetsView"));
        // The logger and the drive are both ready, so the target dialog opens. The drive row is
        // chosen.
        view->setCurrentItem(view->topLevelItem(1)->child(0));
        dialog->findChild<QPushButton*>(QStringLiteral("DeployBtn"))->click();
    });
    script.Then(ModalScript::Press(QMessageBox::Ok));
    DeploySettings(script);
    EXPECT_EQ(script.titles.value(0), QStringLiteral("Select Settings Target"));
    DeleteOneDataFileOfTheCard();
}

// Clicks the row of the target list as the user does.
void ClickTarget(QTreeWidget& view, QTreeWidgetItem* row)
{
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, view.visualItemRect(row).center());
}

TEST_F(ExplorerRowsTest, AGroupHeadingClickedInTheTargetsLeavesNothingToDeployTo)
{
    const vtx::SimulatedLogger alpha = Attach("alpha", 239, "SN-0002");
    StartWindow(true);
    // Snapshotting 256 bytes of the logger's settings memory shows that nothing was written. Each
    // flag below starts at the value that fails its check, so a script that never runs cannot
    // pass.
    const std::vector<std::uint8_t> memory = Memory(alpha, Device::SettingsAddress, 256);
    bool pickedLogger = false;
    bool deployOnHeading = true;
    bool openAfterReturn = false;
    ModalScript script;
    script.Then([&](QWidget* dialog) {
        auto* view = dialog->findChild<QTreeWidget*>(QStringLiteral("TargetsView"));
        auto* deploy = dialog->findChild<QPushButton*>(QStringLiteral("DeployBtn"));
        // Clicking the logger row enables Deploy, and clicking the "SD Drives" heading disables it
        // again.
        ClickTarget(*view, view->topLevelItem(0)->child(0));
        pickedLogger = deploy->isEnabled();
        ClickTarget(*view, view->topLevelItem(1));
        deployOnHeading = deploy->isEnabled();
        // Return on the heading leaves the dialog open. Escape then cancels it.
        QTest::keyClick(view, Qt::Key_Return);
        openAfterReturn = dialog->isVisible();
        QTest::keyClick(view, Qt::Key_Escape);
    });
    Select(QStringLiteral("Logger Settings"));
    Click(QStringLiteral("Daily (daily.set)"));
    Command("deployToolStripButton")->trigger();
    EXPECT_TRUE(script.Done());
    EXPECT_EQ(script.titles, QStringList{"Select Settings Target"});
    EXPECT_TRUE(pickedLogger);
    EXPECT_FALSE(deployOnHeading);
    EXPECT_TRUE(openAfterReturn);
    EXPECT_EQ(Memory(alpha, Device::SettingsAddress, 256), memory);
    EXPECT_FALSE(std::filesystem::exists(Deployed()));
}

TEST_F(ExplorerRowsTest, NewSaysWhenTheDriveHasNoCardAndWritesTheUSBLoggersOwnModel)
{
    // The logger has type 239 and the card is out. WizardInstalled lets the New command open the
    // settings wizard.
    Attach("usb", 239, "SN-0239");
    m_volumes->SetReady(m_card, false);
    StartWindow(true);
    const TallixTest::WizardInstalled wizard;
    QWidget* newButton = m_form->findChild<QToolBar*>(QStringLiteral("toolStrip1"))
                             ->widgetForAction(Command("newConfigToolStripButton"));
    {
        // A drive whose card is out is selected by its bracketed path alone.
        Select(QString::fromStdString("[" + m_card + "]"));
        const QStringList rows = Rows();
        ModalScript script;
        script.Then(ModalScript::Press(QMessageBox::Ok));
        script.Then(ModalScript::Press(QMessageBox::Ok));
        // The toolbar button and Ctrl+N each show one box with the same reason. Nothing is added
        // to the list or written to the card.
        QTest::mouseClick(newButton, Qt::LeftButton);
        QTest::keyClick(m_items, Qt::Key_N, Qt::ControlModifier);
        const QString why = QString::fromStdString("There is no card in the drive " + m_card + ".");
        EXPECT_EQ(script.titles, (QStringList{"New Settings File", "New Settings File"}));
        EXPECT_EQ(script.texts, (QStringList{why, why}));
        EXPECT_EQ(Rows(), rows);
        EXPECT_FALSE(std::filesystem::exists(Deployed()));
    }

    const vtx::LocationAdapterPtr logger = m_explorer->FindLocations(vtx::LOGGER_DEVICE).at(0);
    Select(logger->Name());
    QString offered;
    ModalScript script;
    script.Then([&offered](QWidget* dialog) {
        // For this logger, the wizard's device type defaults to ZT-USB-2440-QRT. The name Own is
        // typed in, then Next is pressed until it disables, then Finish.
        offered = dialog->findChild<QComboBox*>(QStringLiteral("cboDeviceType"))->currentText();
        QTest::keyClicks(dialog->findChild<QLineEdit*>(QStringLiteral("txtName")), QStringLiteral("Own"));
        auto* next = dialog->findChild<QPushButton*>(QStringLiteral("btnNext"));
        while (next->isEnabled())
            QTest::mouseClick(next, Qt::LeftButton);
        QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("btnFinish")), Qt::LeftButton);
    });
    QTest::mouseClick(newButton, Qt::LeftButton);
    EXPECT_TRUE(script.Done());
    EXPECT_EQ(script.titles.size(), 1);
    EXPECT_EQ(offered, QStringLiteral("ZT-USB-2440-QRT"));
    ASSERT_TRUE(m_explorer->CurrentItem());
    EXPECT_EQ(m_explorer->CurrentItem()->Name(), QStringLiteral("Own"));
    // A clean item after Finish means the new settings were stored on the logger.
    EXPECT_FALSE(m_explorer->CurrentItem()->Dirty());
    EXPECT_TRUE(ItemRowsInStep(*m_explorer));

    // Read back from the logger's memory by a fresh look at it.
    CloseWindow();
    const auto stored = Device::EnumerateDevices().at(0)->GetConfig();
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->DeviceType(), vtx::USB2440QRT);
    EXPECT_EQ(stored->Name(), "Own");
}

TEST_F(ExplorerRowsTest, SettingsDroppedOnADriveOrALoggerAreReportedAsDeployReportsThem)
{
    vtx::SimulatedLogger alpha = Attach("alpha", 239, "SN-0002");
    StartWindow(true);
    const vtx::LocationAdapterPtr logger = m_explorer->FindLocations(vtx::LOGGER_DEVICE).at(0);
    Select(QStringLiteral("Logger Settings"));
    Click(QStringLiteral("Daily (daily.set)"));
    // The dragged rows' mime data comes from the item model and covers the selected daily.set row.
    // fromElsewhere carries the same file as a local-file URL, as from another application.
    const std::unique_ptr<QMimeData> rows(m_items->model()->mimeData(m_items->selectionModel()->selectedRows()));
    QMimeData fromElsewhere;
    fromElsewhere.setUrls({QUrl::fromLocalFile(QString::fromStdString(m_tree.Path("settings/daily.set")))});
    const QString loggerSuccess =
        "The logger settings were successfully deployed to:\n " + logger->Name() + " (SN:SN-0002).\n\n"
        "Please disconnect device before pressing 'Start' to begin logging.\n"
        "WARNING: Do NOT press 'Load' or you will overwrite the device's settings.";

    // spoil runs before the drop to make it fail. title and text give the one box expected.
    struct Case {
        const char* what;
        QString target;
        const QMimeData* data;
        std::function<void()> spoil;
        QString title;
        QString text;
    };
    // The cases build on each other. The folder put in place of log_cfg.set by the third case
    // stays, and the logger's write failure set by the fourth is not cleared.
    const std::vector<Case> cases{
        {"rows onto the drive", DriveName(), rows.get(), [] {}, Successful, SdSuccess.arg(DriveName())},
        {"a file onto the logger", logger->Name(), &fromElsewhere, [] {}, Successful, loggerSuccess},
        {"rows onto a card that cannot be written", DriveName(), rows.get(),
         [this] {
             std::filesystem::remove(Deployed());
             std::filesystem::create_directory(Deployed());
         },
         Failed, "Failed to deploy settings to " + DriveName() + "."},
        {"a file onto a logger that refuses it", logger->Name(), &fromElsewhere,
         [&] { Change(alpha, "fail", "writemem"); }, Failed, "Failed to deploy settings to " + logger->Name() + "."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.spoil();
        ModalScript script;
        script.Then(ModalScript::Press(QMessageBox::Ok));
        ASSERT_TRUE(DropOn(c.target, *c.data));
        // The report box can come after DropOn returns, so qWaitFor waits up to 3000 ms for the
        // script to finish.
        ASSERT_TRUE(QTest::qWaitFor([&] { return script.Done(); }, 3000));
        EXPECT_EQ(script.titles, QStringList{c.title});
        EXPECT_EQ(script.texts, QStringList{c.text});
        EXPECT_TRUE(ItemRowsInStep(*m_explorer));
        // A successful drop on the drive is read back from the card. A successful drop on the
        // logger leaves the logger current with the settings as its second row.
        if (c.title == Successful && c.target == DriveName()) {
            const auto written = vtx::Config::Open(Deployed());
            ASSERT_TRUE(written);
            EXPECT_EQ(written->Name(), "Daily");
        } else if (c.title == Successful) {
            EXPECT_EQ(m_explorer->CurrentLocation(), logger.get());
            EXPECT_EQ(Rows().value(1), QStringLiteral("Daily(Log Settings)"));
        }
    }
    EXPECT_TRUE(std::filesystem::is_directory(Deployed()));
}

// Ctrl-clicks keep the current item and its editor while its row may be
// deselected and another drawn selected; the details do not name the file.
// Deploy goes only while the file it sends is drawn selected.
TEST_F(ExplorerRowsTest, DeploySendsOnlyTheSettingsFileDrawnSelected)
{
    // A second settings file for model QRT_7725 gives the Ctrl-clicks another row. The logger has
    // type 252, and there is no drive.
    vtx::qrt7700::USB2440QRTConfig w250(vtx::QRT_7725);
    w250.Name("W250");
    ASSERT_TRUE(w250.Save(m_tree.Path("settings/log_cfg0.set")));
    const vtx::SimulatedLogger alpha = Attach("alpha", 252, "SN-0002");
    StartWindow(false);
    QAction* deploy = Command("deployToolStripButton");
    QAction* deployMenu = Command("deploySettingsToolStripMenuItem");
    const auto ctrlClick = [this](const QString& text) {
        // The row is found by its text, and the click lands at x 120 on the row's vertical centre.
        const QModelIndex index = m_items->model()->index(static_cast<int>(Rows().indexOf(text)), 0);
        ASSERT_TRUE(index.isValid()) << text.toStdString();
        QTest::mouseClick(m_items->viewport(), Qt::LeftButton, Qt::ControlModifier,
                          QPoint(120, m_items->visualRect(index).center().y()));
        // Ctrl is let go, as the user does: the application would keep it held.
        QTest::keyRelease(m_items, Qt::Key_Control);
    };
    // This returns the texts of the rows the selection model holds, in its order.
    const auto drawn = [this] {
        QStringList rows;
        for (const QModelIndex& row : m_items->selectionModel()->selectedRows())
            rows << row.data().toString();
        return rows;
    };
    Select(QStringLiteral("Logger Settings"));
    Click(QStringLiteral("Daily (daily.set)"));
    ASSERT_TRUE(deploy->isEnabled());
    const std::vector<std::uint8_t> memory = Memory(alpha, Device::SettingsAddress, 256);

    struct Step {
        const char* ctrlClicked;
        QStringList drawnSelected;
    };
    // The steps run in order. Ctrl-clicking Daily deselects it. Ctrl-clicking W250 selects only
    // W250. Ctrl-clicking W250 again deselects it. In each step Daily stays the current item, but
    // it is not drawn selected.
    for (const Step& step : {Step{"Daily (daily.set)", {}}, Step{"W250 (log_cfg0.set)", {"W250 (log_cfg0.set)"}},
                             Step{"W250 (log_cfg0.set)", {}}}) {
        SCOPED_TRACE(step.ctrlClicked);
        ctrlClick(QString::fromLatin1(step.ctrlClicked));
        ASSERT_EQ(drawn(), step.drawnSelected);
        ASSERT_EQ(m_explorer->CurrentItem()->Name(), QStringLiteral("Daily")) << "the editor still shows Daily";
        EXPECT_FALSE(deploy->isEnabled());
        EXPECT_FALSE(deployMenu->isEnabled());
        ModalScript script;
        // Both the toolbar action and the menu item are triggered while disabled.
        deploy->trigger();
        deployMenu->trigger();
        // Posted events are flushed so a queued deployment would have shown its dialog or written
        // memory before the checks.
        ASSERT_TRUE(TallixTest::PostedEventsHandled());
        EXPECT_TRUE(script.titles.isEmpty()) << script.titles.join('|').toStdString();
        EXPECT_FALSE(QApplication::activeModalWidget());
        EXPECT_EQ(Memory(alpha, Device::SettingsAddress, 256), memory);
    }

    // Drawn selected again, the file shown goes.
    ctrlClick(QStringLiteral("Daily (daily.set)"));
    ASSERT_EQ(drawn(), QStringList{"Daily (daily.set)"});
    ASSERT_TRUE(deploy->isEnabled());
    EXPECT_TRUE(deployMenu->isEnabled());
    ModalScript script;
    script.Then(ModalScript::Press(QMessageBox::Ok));
    deploy->trigger();
    EXPECT_EQ(script.titles, QStringList{Successful});
    // The lists and the window are released before the logger is enumerated afresh. The stored
    // settings are Daily's, model QRT_7729, not W250's.
    m_lists.reset();
    m_form.reset();
    const auto stored = Device::EnumerateDevices().at(0)->GetConfig();
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->Name(), "Daily");
    EXPECT_EQ(stored->DeviceType(), vtx::QRT_7729);
}

// A card or a logger holds one set of settings. With two settings files drawn
// selected Deploy is disabled, and two dropped on a card or a logger are
// refused with the reason; a settings folder takes them both.
TEST_F(ExplorerRowsTest, TwoSettingsFilesAreNeitherDeployedNorDroppedOnACardOrALogger)
{
    vtx::qrt7700::USB2440QRTConfig weekly(vtx::QRT_7729);
    weekly.Name("Weekly");
    ASSERT_TRUE(weekly.Save(m_tree.Path("settings/weekly.set")));
    m_tree.Folder("more");
    // The second settings folder is registered before the window starts, so it appears as a
    // location.
    vtx::LocationsManager::instance().Add(
        std::make_shared<vtx::Repository>("More Settings", m_tree.Path("more"), vtx::SETTINGS_FOLDER));
    const vtx::SimulatedLogger alpha = Attach("alpha", 252, "SN-0002");
    StartWindow(true);
    const QString logger = m_explorer->FindLocations(vtx::LOGGER_DEVICE).at(0)->Name();
    const std::vector<std::uint8_t> memory = Memory(alpha, Device::SettingsAddress, 256);
    QAction* deploy = Command("deployToolStripButton");
    QAction* deployMenu = Command("deploySettingsToolStripMenuItem");
    const QStringList both{"Daily (daily.set)", "Weekly (weekly.set)"};
    // The row texts are sorted so the order of the selection model does not matter.
    const auto drawn = [this] {
        QStringList rows;
        for (const QModelIndex& row : m_items->selectionModel()->selectedRows())
            rows << row.data().toString();
        rows.sort();
        return rows;
    };
    const auto nothingDeployed = [&] {
        EXPECT_FALSE(std::filesystem::exists(Deployed()));
        EXPECT_EQ(Memory(alpha, Device::SettingsAddress, 256), memory);
    };

    // Ctrl and Shift clicks each select both files. Either way, Deploy and its menu item disable
    // and triggering them shows nothing.
    for (const Qt::KeyboardModifier modifier : {Qt::ControlModifier, Qt::ShiftModifier}) {
        SCOPED_TRACE(modifier == Qt::ControlModifier ? "Ctrl+click" : "Shift+click");
        Select(QStringLiteral("Logger Settings"));
        Click(QStringLiteral("Daily (daily.set)"));
        ASSERT_TRUE(deploy->isEnabled());
        const QModelIndex second = m_items->model()->index(static_cast<int>(Rows().indexOf(both[1])), 0);
        QTest::mouseClick(m_items->viewport(), Qt::LeftButton, modifier,
                          QPoint(120, m_items->visualRect(second).center().y()));
        QTest::keyRelease(m_items, modifier == Qt::ControlModifier ? Qt::Key_Control : Qt::Key_Shift);
        ASSERT_EQ(drawn(), both);
        EXPECT_FALSE(deploy->isEnabled());
        EXPECT_FALSE(deployMenu->isEnabled());
        ModalScript script;
        deploy->trigger();
        deployMenu->trigger();
        EXPECT_TRUE(script.titles.isEmpty()) << script.titles.join('|').toStdString();
        nothingDeployed();
    }

    // The mime data of the two selected rows comes from the last loop pass. fromElsewhere holds
    // both files as URLs.
    const std::unique_ptr<QMimeData> rows(m_items->model()->mimeData(m_items->selectionModel()->selectedRows()));
    QMimeData fromElsewhere;
    fromElsewhere.setUrls({QUrl::fromLocalFile(QString::fromStdString(m_tree.Path("settings/daily.set"))),
                           QUrl::fromLocalFile(QString::fromStdString(m_tree.Path("settings/weekly.set")))});
    struct Case {
        const char* what;
        QString target;
        const QMimeData* data;
    };
    for (const Case& c : {Case{"rows onto the drive", DriveName(), rows.get()},
                          Case{"rows onto the logger", logger, rows.get()},
                          Case{"files onto the drive", DriveName(), &fromElsewhere}}) {
        SCOPED_TRACE(c.what);
        ModalScript script;
        script.Then(ModalScript::Press(QMessageBox::Ok));
        // Each drop of two files on a drive or the logger is refused with one explanatory box. The
        // current location stays "Logger Settings" and nothing is written.
        EXPECT_FALSE(DropOn(c.target, *c.data));
        ASSERT_TRUE(QTest::qWaitFor([&] { return script.Done(); }, 3000));
        EXPECT_EQ(script.titles, QStringList{"Settings Deployment"});
        EXPECT_EQ(script.texts,
                  QStringList{"Drop one settings file.\n\n" + c.target
                              + " takes one settings file at a time; nothing was deployed."});
        nothingDeployed();
        EXPECT_EQ(m_explorer->CurrentLocation()->Name(), QStringLiteral("Logger Settings"));
        EXPECT_TRUE(ItemRowsInStep(*m_explorer));
    }

    // A settings folder takes every file dropped on it.
    ModalScript script;
    // A drop on a settings folder copies both files and makes that folder current.
    ASSERT_TRUE(Dropped(QStringLiteral("More Settings"), *rows));
    EXPECT_TRUE(script.titles.isEmpty()) << script.titles.join('|').toStdString();
    EXPECT_EQ(m_explorer->CurrentLocation()->Name(), QStringLiteral("More Settings"));
    EXPECT_EQ(Rows(), both);
    EXPECT_TRUE(std::filesystem::is_regular_file(m_tree.Path("more/daily.set")));
    EXPECT_TRUE(std::filesystem::is_regular_file(m_tree.Path("more/weekly.set")));
    nothingDeployed();
}

TEST_F(ExplorerRowsTest, ADataFileShownAfterItsFolderWasRemovedOffersOnlyTheFoldersLeft)
{
    m_tree.Folder("archive");
    WriteDataFile(m_tree.Path("archive/b.dat"));
    // A second data folder is registered before the window starts, so both folders exist to be
    // offered.
    vtx::LocationsManager::instance().Add(
        std::make_shared<vtx::Repository>("Archive", m_tree.Path("archive"), vtx::DATA_FOLDER));
    StartWindow(false);
    Select(QStringLiteral("Data"));
    const auto offered = [this] {
        QStringList names;
        // This returns the texts of the destination combo box, or an empty list when the form has
        // none.
        if (const auto* folders = m_form->findChild<QComboBox*>(QStringLiteral("destLocationComboBox"))) {
            for (int i = 0; i < folders->count(); ++i)
                names << folders->itemText(i);
        }
        return names;
    };
    EXPECT_EQ(offered(), QStringList({"Archive", "Data"}));

    // The neighbour, Archive, becomes current and shows its data file once read.
    Command("removeLocationToolStripButton")->trigger();
    ASSERT_TRUE(TallixTest::ReadsTakenIn(*m_explorer));
    ASSERT_TRUE(m_explorer->CurrentLocation());
    EXPECT_EQ(m_explorer->CurrentLocation()->Name(), QStringLiteral("Archive"));
    ASSERT_TRUE(m_explorer->CurrentItem());
    EXPECT_EQ(m_explorer->CurrentItem()->DisplayName(), QStringLiteral("b.dat"));
    EXPECT_EQ(offered(), QStringList{"Archive"});
    EXPECT_TRUE(ItemRowsInStep(*m_explorer));
}

// Whatever the user chooses, the window keeps its size under the pointer; a
// view taller than the details pane scrolls inside it.
TEST_F(ExplorerRowsTest, TheWindowKeepsItsSizeWhateverIsChosenAndTheDetailsScroll)
{
    vtx::qrt7700::USB2440QRTConfig multi(vtx::QRT_7729);
    multi.Name("Multi");
    // A multi-channel analog trigger gives the DAQ page its fullest form. The run and more
    // subfolders each hold a data file to choose.
    multi.DAQTrig()->trigType = vtx::eTrigType::MultiChannelAnalog;
    ASSERT_TRUE(multi.Save(m_tree.Path("settings/multi.set")));
    m_tree.Folder("data/run");
    WriteDataFile(m_tree.Path("data/run/b.dat"));
    m_tree.Folder("data/more");
    WriteDataFile(m_tree.Path("data/more/c.dat"));
    Attach("alpha", 239, "SN-0002");
    StartWindow(true);
    const QString logger = m_explorer->FindLocations(vtx::LOGGER_DEVICE).at(0)->Name();
    auto* scroll = m_form->findChild<QScrollArea*>(QStringLiteral("detailsScroll"));
    ASSERT_TRUE(scroll);
    const QSize size = m_form->size();
    // This is the window's size at start, which every choice below must keep.
    ASSERT_EQ(size, QSize(833, 508));
    const auto keeps = [&](const char* chosen) {
        // Five rounds of processEvents let deferred layout work settle before the size is
        // compared.
        for (int round = 0; round < 5; ++round)
            QApplication::processEvents();
        EXPECT_EQ(m_form->size(), size) << chosen << ": " << m_form->width() << "x" << m_form->height();
    };

    Select(QStringLiteral("Data"));
    Click(QStringLiteral("run"));
    keeps("folder");
    // The data folder's view is taller than the pane: it scrolls, whole.
    auto* view = m_form->findChild<Tallix::DataStoreView*>();
    ASSERT_TRUE(view);
    // A positive scroll maximum shows the folder's view is taller than the pane. Its height is at
    // least its minimum size hint, so the view is shown whole.
    EXPECT_GT(scroll->verticalScrollBar()->maximum(), 0);
    EXPECT_GE(view->height(), view->minimumSizeHint().height());
    // Scrolled down, the view of the next folder is still seen from its top.
    scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
    Click(QStringLiteral("more"));
    keeps("another folder");
    EXPECT_GT(scroll->verticalScrollBar()->maximum(), 0);
    EXPECT_EQ(scroll->verticalScrollBar()->value(), 0);
    Click(QStringLiteral("a.dat"));
    keeps("data file");
    Select(QStringLiteral("Logger Settings"));
    Click(QStringLiteral("Multi (multi.set)"));
    auto* tabs = m_form->findChild<QTabWidget*>(QStringLiteral("tabControl"));
    ASSERT_TRUE(tabs);
    tabs->setCurrentIndex(tabs->indexOf(m_form->findChild<QWidget*>(QStringLiteral("DAQPage"))));
    keeps("settings file with the multi-channel trigger");
    Select(DriveName());
    keeps("drive");
    Select(logger);
    keeps("logger");
    Select(QStringLiteral("Data"));
    Click(QStringLiteral("run"));
    keeps("folder again");
}

// Stands in for the conversion engine: writes the CSV file beside its data file.
class CsvBeside final : public Tallix::FileExporter {
public:
    Result Export(vtx::DataLog& log, const std::string&, vtx::ExportMonitor&) override
    {
        // The CSV is written beside the data file, with its extension replaced by csv. The other
        // arguments are ignored and every call reports Converted.
        std::ofstream(vtx::PathText::ReplaceExtension(log.FilePath(), "csv")) << "csv\n";
        return Outcome::Converted;
    }
};

TEST_F(ExplorerRowsTest, AfterAConversionTheDataFolderListsTheNewFileAndKeepsTheSelection)
{
    StartWindow(false);
    vtx::test::ScopedPrompter prompter;
    // Install gives the form this exporter, with both durations passed as zero. The ScopedPrompter
    // above records any prompt shown.
    Tallix::ConversionRunner* runner = Tallix::ConversionRunner::Install(
        *m_form, std::make_shared<CsvBeside>(), {std::chrono::milliseconds(0), std::chrono::milliseconds(0)});
    Select(QStringLiteral("Data"));
    Click(QStringLiteral("a.dat"));
    ASSERT_TRUE(Command("convertToolStripButton")->isEnabled());

    // The spy is connected before the trigger so a quick Finished signal is not missed. The wait
    // allows up to 20 seconds.
    QSignalSpy finished(runner, &Tallix::ConversionRunner::Finished);
    Command("convertToolStripButton")->trigger();
    ASSERT_TRUE(finished.wait(20000));
    EXPECT_TRUE(std::filesystem::exists(m_tree.Path("data/a.csv")));
    // The new CSV is listed after the data file, and a.dat stays chosen and shown.
    EXPECT_EQ(Rows(), QStringList({"a.dat", "a.csv"}));
    EXPECT_TRUE(ItemRowsInStep(*m_explorer));
    // The file converted is still the one chosen, and shows so.
    EXPECT_TRUE(TallixTest::ChosenAndShown(*m_explorer, QStringLiteral("a.dat")));
    // The conversion ran without prompting the user.
    EXPECT_TRUE(prompter->shown().empty());
}

} // namespace

#include "shell/LocationsExplorer.h"
#include "shell/TallixViewForm.h"

#include "../logger/SimulatedLoggers.h"

#include "locations/DeviceStorage.h"
#include "locations/LocationsManager.h"
#include "locations/Repository.h"
#include "logger/USB2440QRTConfig.h"
#include "shell/StringConversion.h"
#include "shell/VolumeMonitor.h"

#include "../support/FakeDeviceMonitor.h"
#include "../support/FakeVolumes.h"
#include "../support/TempTree.h"
#include "ModalScript.h"
#include "TempHome.h"

#include <gtest/gtest.h>

#include <QListWidget>
#include <QPushButton>
#include <QTreeView>
#include <QTreeWidget>

#include <filesystem>

using Tallix::LocationsExplorer;
using TallixTest::ModalScript;
using vtx::test::TempTree;

namespace {

const QString SdSuccess = QStringLiteral(
    "The logger settings were successfully deployed to: %1.\n\n"
    "Please insert SD card to device and press 'Load' to update the\n"
    "devices settings.");
const QString Empty = QStringLiteral("SD Drive(s) Empty");
const QString Successful = QStringLiteral("Settings Deployment--Successful");
const QString Failed = QStringLiteral("Settings Deployment--Failed");

// The main window over a settings folder with one settings file, and a card
// reader whose card the test puts in or takes out; loggers are attached by
// the test before the window starts.
class DeployTest : public SimulatedLoggers {
protected:
    void SetUp() override
    {
        SimulatedLoggers::SetUp();
        m_previous = vtx::Volumes::Install(m_volumes);
        m_card = m_tree.Folder("CARD");
        m_volumes->AddCard(m_card, "LOGGER", 0x1A2B3C);
        vtx::qrt7700::USB2440QRTConfig settings(vtx::QRT_7729);
        settings.Name("Daily");
        m_tree.Folder("settings");
        ASSERT_TRUE(settings.Save(m_tree.Path("settings/daily.set")));
    }

    void TearDown() override
    {
        m_form.reset();
        vtx::Volumes::Install(m_previous);
        SimulatedLoggers::TearDown();
    }

    // Starts the window; withDrive registers the card reader as an SD drive first.
    void Start(bool withDrive)
    {
        vtx::LocationsManager& registry = vtx::LocationsManager::instance();
        registry.Add(std::make_shared<vtx::Repository>("Logger Settings", m_tree.Path("settings"), vtx::SETTINGS_FOLDER));
        if (withDrive)
            registry.Add(std::make_shared<vtx::DeviceStorage>("LOGGER", m_card, vtx::QRT_7729));
        registry.Save("locations.xml");
        vtx::LocationsManager::destroy();
        m_form = std::make_unique<Tallix::TallixViewForm>(Tallix::CompanyInfoValues{});
        m_form->DeviceMonitor(std::make_unique<vtx::FakeDeviceMonitor>());
        m_form->show();
        m_explorer = m_form->Explorer();
        ASSERT_TRUE(m_explorer);
    }

    vtx::LocationItemAdapterPtr SettingsFile() const
    {
        return m_explorer->FindLocations(vtx::SETTINGS_FOLDER).at(0)->Items().at(0);
    }

    bool Deploy() { return m_explorer->Deploy(SettingsFile()); }

    std::string Deployed() const { return m_card + "/log_cfg.set"; }
    QString DriveName() const { return QString::fromStdString("LOGGER[" + m_card + "]"); }

    TallixTest::TempHome m_home;
    TempTree m_tree;
    std::string m_card;
    std::shared_ptr<vtx::FakeVolumes> m_volumes = std::make_shared<vtx::FakeVolumes>();
    std::shared_ptr<vtx::Volumes> m_previous;
    std::unique_ptr<Tallix::TallixViewForm> m_form;
    LocationsExplorer* m_explorer = nullptr;
};

TEST_F(DeployTest, WithoutTargetsTheDriveChosenIsRegisteredSelectedAndDeployedTo)
{
    Start(false);
    {
        // Cancelled: nothing is registered and nothing more is shown.
        ModalScript script;
        script.Then([](QWidget* dialog) { dialog->close(); });
        EXPECT_FALSE(Deploy());
        EXPECT_EQ(script.titles, QStringList{"SD Drive Selection"});
        EXPECT_TRUE(m_explorer->FindLocations(vtx::SD_DRIVE).empty());
    }

    // A card put in while the dialog is open is registered by itself; the
    // settings still go to the drive picked.
    const std::string other = m_tree.Folder("OTHER");
    ModalScript script;
    script.Then([this, &other](QWidget* dialog) {
        m_volumes->AddCard(other, "OTHER", 0x77);
        m_explorer->findChild<Tallix::VolumeMonitor*>()->Rescan();
        dialog->findChild<QPushButton*>(QStringLiteral("continueButton"))->click();
        dialog->findChild<QPushButton*>(QStringLiteral("Ok"))->click();
    });
    script.Then(ModalScript::Press(QMessageBox::Ok));
    EXPECT_TRUE(Deploy());
    EXPECT_EQ(script.titles, (QStringList{"SD Drive Selection", Successful}));
    EXPECT_EQ(script.texts.value(1), SdSuccess.arg(DriveName()));

    const vtx::LocationAdapterList drives = m_explorer->FindLocations(vtx::SD_DRIVE);
    ASSERT_EQ(drives.size(), 2u);
    EXPECT_EQ(drives[1]->Path(), QString::fromStdString(m_card));
    EXPECT_EQ(m_explorer->CurrentLocation(), drives[1].get());
    EXPECT_TRUE(std::filesystem::is_regular_file(Deployed()));
    EXPECT_FALSE(std::filesystem::exists(other + "/log_cfg.set"));
    ASSERT_FALSE(drives[1]->Items().empty());
    EXPECT_EQ(drives[1]->Items().front()->DisplayName(), QStringLiteral("Daily (log_cfg.set)"));
}

TEST_F(DeployTest, ACardlessDriveIsNaggedForUntilRetryFindsTheCard)
{
    m_volumes->SetReady(m_card, false);
    Start(true);
    {
        ModalScript script;
        script.Then(ModalScript::Press(QMessageBox::Retry));
        script.Then(ModalScript::Press(QMessageBox::Cancel));
        EXPECT_FALSE(Deploy());
        EXPECT_EQ(script.titles, (QStringList{Empty, Empty}));
        EXPECT_EQ(script.texts.value(0), QStringLiteral("The SD Drive is not ready for deployment of logger settings.\n"
                                                        "Please check that the card reader is connected and\n"
                                                        "has a SD card securely inserted.\n\n"
                                                        "Note that the SD card should appear as a drive in Windows "
                                                        "Explorer."));
        EXPECT_FALSE(std::filesystem::exists(Deployed()));
    }

    ModalScript script;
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
    m_volumes->SetReady(m_card, false);
    Start(true);
    const vtx::LocationAdapterPtr logger = m_explorer->FindLocations(vtx::LOGGER_DEVICE).at(0);
    {
        Change(alpha, "fail", "writemem");
        ModalScript script;
        script.Then(ModalScript::Press(QMessageBox::Ok));
        EXPECT_FALSE(Deploy());
        EXPECT_EQ(script.titles, QStringList{Failed});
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
    logger->Refresh();
    EXPECT_EQ(logger->Items().at(1)->DisplayName(), QStringLiteral("Daily(Log Settings)"));
}

TEST_F(DeployTest, SeveralReadyTargetsAreOfferedAllAndANotReadyChoiceFails)
{
    Attach("alpha", 239, "SN-0002");
    Attach("beta", 239, "SN-0003");
    m_volumes->SetReady(m_card, false);
    Start(true);
    {
        ModalScript script;
        script.Then([](QWidget* dialog) { dialog->close(); });
        EXPECT_FALSE(Deploy());
        EXPECT_EQ(script.titles, QStringList{"Select Settings Target"});
    }

    ModalScript script;
    QStringList listed;
    script.Then([&listed](QWidget* dialog) {
        auto* view = dialog->findChild<QTreeWidget*>(QStringLiteral("TargetsView"));
        for (int group = 0; group < view->topLevelItemCount(); ++group)
            listed << QString::number(view->topLevelItem(group)->childCount());
        view->setCurrentItem(view->topLevelItem(1)->child(0));
        dialog->findChild<QPushButton*>(QStringLiteral("DeployBtn"))->click();
    });
    script.Then(ModalScript::Press(QMessageBox::Ok));
    EXPECT_FALSE(Deploy());
    EXPECT_EQ(listed, (QStringList{"2", "1"}));
    EXPECT_EQ(script.titles, (QStringList{"Select Settings Target", Failed}));
    EXPECT_EQ(script.texts.value(1), QString::fromStdString("Failed to deploy settings to [" + m_card + "]."));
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

} // namespace

/*
 * Tests the dialog for adding an SD drive: it starts on instructions, and Continue either lists
 * the new FAT-family drives to pick from or explains that none were found. The fixture installs
 * fake volumes with one card already registered as a location and one NTFS stick, so neither
 * should be offered, and puts the previous volumes back after each test.
 */
#include "shell/dialogs/AddDeviceStorageDlg.h"
#include "shell/dialogs/DeviceStorageNagPanel.h"
#include "shell/dialogs/DriveInfoAdapter.h"

#include "locations/LocationType.h"
#include "locations/LocationsManager.h"

#include "../support/FakeVolumes.h"
#include "../support/TempTree.h"
#include "ModalScript.h"
#include "TempHome.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

using Tallix::AddDeviceStorageDlg;
using vtx::test::TempTree;

namespace {

// A registered card, an NTFS stick and whatever cards a test adds.
class AddDeviceStorageDlgTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Install returns the volumes it replaces, which TearDown puts back so later tests see the
        // earlier set.
        m_previous = vtx::Volumes::Install(m_volumes);
        m_volumes->AddCard(m_tree.Folder("REG"), "REG", 0x11);
        m_volumes->AddCard(m_tree.Folder("STICK"), "STICK", 0x22, "NTFS");
        // Registering REG as an SD drive is what keeps it out of the list of new drives.
        ASSERT_TRUE(vtx::LocationsManager::instance().Add("REG", m_tree.Path("REG"), vtx::SD_DRIVE));
        // Shown here so that the tests' visibility checks reflect the dialog's own choices.
        m_dialog.show();
        m_continue = m_dialog.findChild<QPushButton*>(QStringLiteral("continueButton"));
        m_ok = m_dialog.findChild<QPushButton*>(QStringLiteral("Ok"));
        ASSERT_TRUE(m_continue && m_ok);
    }
    void TearDown() override { vtx::Volumes::Install(m_previous); }

    QWidget* Instructions() const { return m_dialog.findChild<Tallix::DeviceStorageNagPanel*>(); }

    // Declared before the dialog, so it is constructed first and outlives it.
    TallixTest::TempHome m_home;
    TempTree m_tree;
    std::shared_ptr<vtx::FakeVolumes> m_volumes = std::make_shared<vtx::FakeVolumes>();
    std::shared_ptr<vtx::Volumes> m_previous;
    AddDeviceStorageDlg m_dialog;
    QPushButton* m_continue = nullptr;
    QPushButton* m_ok = nullptr;
};

TEST_F(AddDeviceStorageDlgTest, TheInstructionsSpeakOfMountPoints)
{
    auto* why = Instructions()->findChild<QLabel*>(QStringLiteral("whyLabel"));
    ASSERT_TRUE(why);
    EXPECT_TRUE(why->text().endsWith("Note that you may need to add the SD drive again if the card reader is "
                                     "disconnected and the card comes back at another mount point."))
        << why->text().toStdString();
}

TEST_F(AddDeviceStorageDlgTest, TheInstructionsShowWhole)
{
    // Lets pending layout run so that label sizes are final before they are measured.
    QCoreApplication::processEvents();
    QWidget* panel = Instructions();
    const QRect shown = QRect(panel->mapTo(&m_dialog, QPoint()), panel->size()).intersected(m_dialog.rect());
    for (const char* name : {"instuctLabel", "whyLabel"}) {
        auto* label = panel->findChild<QLabel*>(QLatin1String(name));
        ASSERT_TRUE(label) << name;
        // A label shorter than its width needs would be clipped; each must also lie inside the
        // visible part of the dialog.
        EXPECT_LE(label->heightForWidth(label->width()), label->height()) << name;
        EXPECT_TRUE(shown.contains(QRect(label->mapTo(&m_dialog, QPoint()), label->size()))) << name;
    }
}

TEST_F(AddDeviceStorageDlgTest, ContinueListsTheNewFatDrivesToPickFrom)
{
    m_volumes->AddCard(m_tree.Folder("LOGGER"), "LOGGER", 0x1A2B3C);
    m_volumes->AddCard(m_tree.Folder("XCARD"), "XCARD", 0xBEEF, "exFAT");
    EXPECT_EQ(m_dialog.windowTitle(), QStringLiteral("SD Drive Selection"));
    EXPECT_TRUE(m_continue->isVisible());
    EXPECT_FALSE(m_ok->isVisible());
    EXPECT_FALSE(m_dialog.SelectedDrive());

    QTest::mouseClick(m_continue, Qt::LeftButton);
    EXPECT_FALSE(m_continue->isVisible());
    EXPECT_TRUE(m_ok->isVisible());
    EXPECT_FALSE(Instructions()->isVisible());
    auto* list = m_dialog.findChild<QListWidget*>(QStringLiteral("deviceStorageView"));
    ASSERT_TRUE(list);
    // REG is registered and STICK is NTFS, so only the two new cards appear, exFAT included.
    ASSERT_EQ(list->count(), 2);
    const vtx::_DRIVE_INFO_ logger{"LOGGER", m_tree.Path("LOGGER"), 0x1A2B3C, "FAT32", true};
    EXPECT_EQ(list->item(0)->text(), Tallix::DriveInfoAdapter(logger).Name());
    // Items read label, root path in brackets and serial in uppercase hex, so 0xBEEF shows as
    // SN:BEEF.
    EXPECT_EQ(list->item(1)->text(), QString::fromStdString("XCARD[" + m_tree.Path("XCARD") + "]-SN:BEEF"));
    // Continue selects the first drive, so there is a selection without any click.
    ASSERT_TRUE(m_dialog.SelectedDrive());
    EXPECT_EQ(*m_dialog.SelectedDrive(), logger);

    list->setCurrentRow(1);
    ASSERT_TRUE(m_dialog.SelectedDrive());
    EXPECT_EQ(m_dialog.SelectedDrive()->rootPath, m_tree.Path("XCARD"));
    list->clearSelection();
    // Clearing the selection leaves no drive, not the last one picked.
    EXPECT_FALSE(m_dialog.SelectedDrive());

    QTest::mouseClick(m_ok, Qt::LeftButton);
    EXPECT_EQ(m_dialog.result(), QDialog::Accepted);
}

TEST_F(AddDeviceStorageDlgTest, WithoutANewDriveContinueExplainsAndKeepsTheInstructions)
{
    TallixTest::ModalScript script;
    // The script answers the next message box with Ok and records its title and text.
    script.Then(TallixTest::ModalScript::Press(QMessageBox::Ok));
    QTest::mouseClick(m_continue, Qt::LeftButton);
    EXPECT_EQ(script.titles, QStringList{"No New Storage Devices"});
    EXPECT_EQ(script.texts, QStringList{"Could not find any new SD Drives.\n"
                                        "Please check that the card reader is connected and\n"
                                        "has a SD card securely inserted.\n\n"
                                        "Note that the SD card should appear as a drive in the file manager."});
    // The dialog stays on its first page with no drive selected.
    EXPECT_TRUE(Instructions()->isVisible());
    EXPECT_TRUE(m_continue->isVisible());
    EXPECT_FALSE(m_dialog.SelectedDrive());

    QTest::mouseClick(m_dialog.findChild<QPushButton*>(QStringLiteral("Cancel")), Qt::LeftButton);
    EXPECT_EQ(m_dialog.result(), QDialog::Rejected);
}

} // namespace

/*
 * Runs the whole window over a temporary tree holding a data folder and a fake card, then changes
 * files or the card's state behind the window's back and checks what it lists, deletes, saves and
 * converts. SetUp installs fake volumes, writes the card's settings and one recording in each
 * location, and launches the window with both; TearDown closes the window before the earlier
 * volumes return. Replace and ReplaceSettings rename a new file over the old, so the path never
 * goes missing. Each test selects a location, changes disk or mount state, then drives keys,
 * toolbar commands and scripted message boxes.
 */
#include "shell/TallixViewForm.h"
#include "shell/conversion/ConversionRunner.h"
#include "shell/conversion/DataLogExporter.h"
#include "shell/explorer/LocationsExplorer.h"
#include "shell/explorer/VolumeMonitor.h"

#include "locations/DeviceStorage.h"
#include "locations/LocationsManager.h"
#include "locations/Repository.h"
#include "logger/USB2440QRTConfig.h"
#include "mkdat/DatFileWriter.h"

#include "../support/FakeDeviceMonitor.h"
#include "../support/FakeVolumes.h"
#include "../support/TempTree.h"
#include "../tools/ToolRunner.h"
#include "ExplorerLists.h"
#include "ItemRowsInStep.h"
#include "ModalScript.h"
#include "StartedWindow.h"
#include "TempHome.h"
#include "WindowPrompter.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTreeView>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

using TallixTest::ItemRowsInStep;
using TallixTest::ModalScript;
using vtx::test::TempTree;
namespace fs = std::filesystem;

// The window acts on what a card and a data folder hold now: a card put back
// shows what it holds, a file replaced under its name is neither deleted nor
// converted as the file listed before, and a card's settings are not written
// without the card.
namespace {

struct Recording {
    std::string name;
    std::string serialNo = "QRT-00000001";
    int channels = 1;
};

std::string Read(const std::string& path)
{
    // Reads the stored bytes; a file that cannot be opened reads as empty.
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class ListedFilesTest : public ::testing::Test, protected TallixTest::StartedWindow {
protected:
    void SetUp() override
    {
        // Keeps the volumes in place before so TearDown can put them back.
        m_previous = vtx::Volumes::Install(m_volumes);
        m_card = m_tree.Folder("CARD");
        // Registers the card folder as a ready card labelled LOGGER; DriveName builds the drive's
        // entry from that label and path.
        m_volumes->AddCard(m_card, "LOGGER", 0x1A2B3C);
        vtx::qrt7700::USB2440QRTConfig settings(vtx::QRT_7729);
        settings.Name("Daily");
        // The name Daily is what the settings row shows: "Daily (log_cfg.set)".
        ASSERT_TRUE(settings.Save(m_card + "/log_cfg.set"));
        Record("CARD/log00001.dat", {"First"});
        m_tree.Folder("data");
        Record("data/a.dat", {"First"});

        Launch({std::make_shared<vtx::Repository>("Data", m_tree.Path("data"), vtx::DATA_FOLDER),
                std::make_shared<vtx::DeviceStorage>("LOGGER", m_card, vtx::QRT_7729)});
        ASSERT_TRUE(m_lists);
        m_items = m_lists->items;
    }

    void TearDown() override
    {
        // Closed while the fake volumes are still installed; only then do the earlier ones return.
        CloseWindow();
        vtx::Volumes::Install(m_previous);
    }

    void Record(const std::string& relative, const Recording& recording)
    {
        mkdat::DatDescription description;
        description.name = recording.name;
        description.serialNo = recording.serialNo;
        // Enables the first recording.channels analog channels and disables the rest: with 3,
        // channels 0, 1 and 2 are on.
        for (std::size_t channel = 0; channel < description.analog.size(); ++channel)
            description.analog[channel].enabled = static_cast<int>(channel) < recording.channels;
        description.scans = 5;
        std::string error;
        // A failed ASSERT here ends only this helper, though gtest still marks the calling test
        // failed.
        ASSERT_TRUE(mkdat::DatFileWriter(description).Write(m_tree.Path(relative), error)) << error;
    }

    // Writes another recording and moves it in under the name, as a copy from
    // elsewhere does.
    void Replace(const std::string& relative, const Recording& recording)
    {
        // Written beside the target so the rename swaps whole files: the path holds the old or the
        // new recording, never a partial one.
        Record(relative + ".new", recording);
        fs::rename(m_tree.Path(relative + ".new"), m_tree.Path(relative));
    }

    // Another program renames a settings file of that name over the card's.
    void ReplaceSettings(const std::string& name)
    {
        vtx::qrt7700::USB2440QRTConfig settings(vtx::QRT_7729);
        settings.Name(name);
        ASSERT_TRUE(settings.SaveAs(m_card + "/other.set.new"));
        // log_cfg.set becomes a different file while the window still lists the one named Daily.
        fs::rename(m_card + "/other.set.new", m_card + "/log_cfg.set");
    }

    QString DriveName() const { return QString::fromStdString("LOGGER[" + m_card + "]"); }

    TallixTest::TempHome m_home;
    TempTree m_tree;
    std::string m_card;
    std::shared_ptr<vtx::FakeVolumes> m_volumes = std::make_shared<vtx::FakeVolumes>();
    std::shared_ptr<vtx::Volumes> m_previous;
    QTreeView* m_items = nullptr;
};

TEST_F(ListedFilesTest, ACardPutBackWithTheSameSerialShowsWhatItHoldsNow)
{
    auto* monitor = m_explorer->findChild<Tallix::VolumeMonitor*>();
    ASSERT_TRUE(monitor);
    Select(DriveName());
    ASSERT_EQ(Rows(), QStringList({"Daily (log_cfg.set)", "log00001.dat (First)"}));

    // Out, recorded on, and back between two looks at the mounts: only the
    // mount tells it is another mount of the same card.
    m_volumes->SetReady(m_card, false);
    Replace("CARD/log00001.dat", {"Second"});
    Record("CARD/log00002.dat", {"Second"});
    m_volumes->SetReady(m_card, true);
    // Makes the monitor look at the mounts now; ReadsTakenIn then waits until the card's fresh
    // read reaches the list.
    monitor->Rescan();
    ASSERT_TRUE(TallixTest::ReadsTakenIn(*m_explorer));
    // Recordings list by descending name after the settings row, so log00002 precedes log00001,
    // both now named Second.
    EXPECT_EQ(Rows(), QStringList({"Daily (log_cfg.set)", "log00002.dat (Second)", "log00001.dat (Second)"}));
    EXPECT_TRUE(ItemRowsInStep(*m_explorer));

    // Out with its mount-point folder left behind: the drive lists nothing,
    // however it is selected.
    m_volumes->SetReady(m_card, false);
    // Leaving and choosing the drive again checks that a fresh selection also lists nothing.
    Select(QStringLiteral("Data"));
    Select(DriveName());
    EXPECT_TRUE(Rows().isEmpty());
    EXPECT_TRUE(ItemRowsInStep(*m_explorer));
}

TEST_F(ListedFilesTest, DeleteOfARowWhoseFileWasReplacedDeletesNothingAndSaysSo)
{
    Select(QStringLiteral("Data"));
    ASSERT_EQ(Rows(), QStringList({"a.dat (First)"}));
    // Makes the row current while it still reads First, so Delete acts on the row as listed.
    Click(QStringLiteral("a.dat (First)"));
    Replace("data/a.dat", {"Second"});
    const std::string replaced = Read(m_tree.Path("data/a.dat"));

    ModalScript script;
    script.Then(ModalScript::Press(QMessageBox::Ok));
    m_items->setFocus();
    ASSERT_TRUE(TallixTest::Deleted(*m_explorer, [&] { QTest::keyClick(m_items, Qt::Key_Delete); }));
    EXPECT_TRUE(script.Done());
    ASSERT_EQ(script.titles, QStringList({"Not Deleted"}));
    EXPECT_TRUE(script.texts.value(0).contains(QStringLiteral("a.dat"))) << script.texts.value(0).toStdString();
    // The replacing file is untouched, and its row now reads Second because the list was read
    // again.
    EXPECT_EQ(Read(m_tree.Path("data/a.dat")), replaced);
    EXPECT_EQ(Rows(), QStringList({"a.dat (Second)"}));
    EXPECT_TRUE(ItemRowsInStep(*m_explorer));

    // The file listed now is deleted by the toolbar's Delete.
    Click(QStringLiteral("a.dat (Second)"));
    ASSERT_TRUE(Command("deleteItemToolStripButton")->isEnabled());
    ASSERT_TRUE(TallixTest::Deleted(*m_explorer, [&] { Command("deleteItemToolStripButton")->trigger(); }));
    EXPECT_FALSE(fs::exists(m_tree.Path("data/a.dat")));
    EXPECT_TRUE(Rows().isEmpty());
    // Still one title: the toolbar's delete of the current file raised no box.
    EXPECT_EQ(script.titles.size(), 1);
}

TEST_F(ListedFilesTest, DeleteOfASettingsRowWhoseFileWasReplacedDeletesNothingAndSaysSo)
{
    Select(DriveName());
    Click(QStringLiteral("Daily (log_cfg.set)"));
    ReplaceSettings("Other");
    const std::string replaced = Read(m_card + "/log_cfg.set");

    ModalScript script;
    script.Then(ModalScript::Press(QMessageBox::Ok));
    m_items->setFocus();
    ASSERT_TRUE(TallixTest::Deleted(*m_explorer, [&] { QTest::keyClick(m_items, Qt::Key_Delete); }));
    // The card is read again on a worker, so that its rows show what it holds.
    ASSERT_TRUE(TallixTest::ReadsTakenIn(*m_explorer));
    EXPECT_TRUE(script.Done());
    ASSERT_EQ(script.titles, QStringList({"Not Deleted"}));
    EXPECT_EQ(script.texts.value(0), QStringLiteral("These items changed since they were listed and were not deleted:\n\n"
                                                    "log_cfg.set\n\nThe list now shows what is there."));
    EXPECT_EQ(Read(m_card + "/log_cfg.set"), replaced);
    // The settings row now shows the replacing file's name, Other.
    EXPECT_EQ(Rows(), QStringList({"Other (log_cfg.set)", "log00001.dat (First)"}));
    EXPECT_TRUE(ItemRowsInStep(*m_explorer));
}

TEST_F(ListedFilesTest, SaveOfSettingsChangedOnDiskAsksAndNoKeepsTheFileAndTheEdits)
{
    // The model asks through the window's prompter, as the program installs it.
    const TallixTest::WindowPrompter prompter(m_form.get());
    Select(DriveName());
    Click(QStringLiteral("Daily (log_cfg.set)"));
    ASSERT_TRUE(m_explorer->CurrentItem());
    // Renaming in the window marks the item dirty without writing the file.
    m_explorer->CurrentItem()->Name(QStringLiteral("Edited"));
    ReplaceSettings("Other");
    const std::string replaced = Read(m_card + "/log_cfg.set");

    ModalScript script;
    bool defaultNo = false;
    // Records whether No is the default button, so Enter would keep the file, then presses No.
    script.Then([&defaultNo](QWidget* window) {
        auto* box = qobject_cast<QMessageBox*>(window);
        defaultNo = box && box->defaultButton()
                    && box->defaultButton() == box->button(QMessageBox::No);
        ModalScript::Press(QMessageBox::No)(window);
    });
    QTest::keyClick(m_form.get(), Qt::Key_S, Qt::ControlModifier);
    EXPECT_TRUE(script.Done());
    ASSERT_EQ(script.titles, QStringList({"Save Changes..."}));
    EXPECT_EQ(script.texts.value(0),
              QStringLiteral("log_cfg.set was changed on disk after it was opened. Replace it with these settings?"));
    EXPECT_TRUE(defaultNo);
    // No leaves the file as the replacement wrote it, and the edit stays unsaved.
    EXPECT_EQ(Read(m_card + "/log_cfg.set"), replaced);
    ASSERT_TRUE(m_explorer->CurrentItem());
    EXPECT_TRUE(m_explorer->CurrentItem()->Dirty());
    EXPECT_EQ(m_explorer->CurrentItem()->Name(), QStringLiteral("Edited"));

    // A second save asks again; Yes replaces the file with the edited settings.
    script.Then(ModalScript::Press(QMessageBox::Yes));
    QTest::keyClick(m_form.get(), Qt::Key_S, Qt::ControlModifier);
    EXPECT_TRUE(script.Done());
    EXPECT_EQ(script.titles.size(), 2);
    EXPECT_FALSE(m_explorer->CurrentItem()->Dirty());
    // Reads the saved file back to check the name Edited reached the disk.
    const auto written = vtx::Config::Open(m_card + "/log_cfg.set");
    ASSERT_TRUE(written);
    EXPECT_EQ(written->Name(), "Edited");
}

TEST_F(ListedFilesTest, ALocationChosenAgainDropsTheRowsOfDeletedFiles)
{
    Record("data/b.dat", {"First"});
    Select(QStringLiteral("Data"));
    ASSERT_EQ(Rows(), QStringList({"b.dat (First)", "a.dat (First)"}));
    // The changes below happen while the other location is shown.
    Select(DriveName());
    fs::remove(m_tree.Path("data/a.dat"));
    Replace("data/b.dat", {"Second"});

    Select(QStringLiteral("Data"));
    // Only what is on disk now: a.dat's row is gone and b.dat shows its replacement.
    EXPECT_EQ(Rows(), QStringList({"b.dat (Second)"}));
    EXPECT_TRUE(ItemRowsInStep(*m_explorer));
}

TEST_F(ListedFilesTest, SaveOfACardsSettingsWithNoCardInWritesNothingAndSaysSo)
{
    Select(DriveName());
    Click(QStringLiteral("Daily (log_cfg.set)"));
    ASSERT_TRUE(m_explorer->CurrentItem());
    m_explorer->CurrentItem()->Name(QStringLiteral("Edited"));
    ASSERT_TRUE(m_explorer->CurrentItem()->Dirty());

    // The card goes unnoticed, leaving its mount-point folder; the card's file
    // there is gone with it.
    m_volumes->SetReady(m_card, false);
    fs::remove(m_card + "/log_cfg.set");
    ModalScript script;
    script.Then(ModalScript::Press(QMessageBox::Ok));
    QTest::keyClick(m_form.get(), Qt::Key_S, Qt::ControlModifier);
    EXPECT_TRUE(script.Done());
    // The title names the item by its edited name, as listed.
    ASSERT_EQ(script.titles, QStringList({"Cannot Save Edited (log_cfg.set)"}));
    EXPECT_EQ(script.texts.value(0), QString::fromStdString("Cannot save Edited (log_cfg.set).\n\nThere is no card in the drive " +
                                                            m_card + "."));
    EXPECT_FALSE(fs::exists(m_card + "/log_cfg.set"));
    EXPECT_TRUE(m_explorer->CurrentItem()->Dirty());
}

TEST_F(ListedFilesTest, ConvertDataOfAReplacedFileWritesWhatTallixConvertWrites)
{
    Tallix::ConversionRunner* runner = Tallix::ConversionRunner::Install(
        *m_form, std::make_shared<Tallix::DataLogExporter>(), {std::chrono::milliseconds(0), std::chrono::milliseconds(0)});
    Select(QStringLiteral("Data"));
    Click(QStringLiteral("a.dat (First)"));
    // The replacement has another serial and three channels, so the output shows which recording
    // was converted.
    Replace("data/a.dat", {"Second", "QRT-00000002", 3});

    QSignalSpy finished(runner, &Tallix::ConversionRunner::Finished);
    ASSERT_TRUE(Command("convertToolStripButton")->isEnabled());
    Command("convertToolStripButton")->trigger();
    ASSERT_TRUE(finished.wait(20000));
    std::vector<std::string> written;
    // Only the window's conversion has run so far, so exactly one CSV should lie below the data
    // folder.
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(m_tree.Path("data"))) {
        if (entry.path().extension() == ".csv")
            written.push_back(entry.path().string());
    }
    ASSERT_EQ(written.size(), 1u);
    // The output's path carries the replacing file's serial, not the default of the one listed.
    EXPECT_NE(written[0].find("QRT-00000002"), std::string::npos) << written[0];

    // The tool lies beside the test program.
    const fs::path bin = fs::read_symlink("/proc/self/exe").parent_path();
    // Overwrites any value already set, so the tool run is the one from this build.
    ASSERT_EQ(::setenv("TALLIX_BIN_DIR", bin.c_str(), 1), 0);
    const tools_test::ToolRun tool =
        tools_test::RunTool("tallix-convert", m_tree.Path("data"), {"--out-dir", m_tree.Folder("tool"), "a.dat"});
    ASSERT_EQ(tool.status, 0) << tool.err;
    // The first line of the tool's standard output is the path of the CSV it wrote.
    const std::string toolCsv = tool.out.substr(0, tool.out.find('\n'));
    const std::string csv = Read(written[0]);
    EXPECT_EQ(csv, Read(toolCsv));
    // Byte-for-byte equal to the tool's file, with CRLF line ends and the replacing recording's
    // serial in the header.
    EXPECT_NE(csv.find("Settings: NA\r\nDevice: "), std::string::npos);
    EXPECT_NE(csv.find("Serial No: QRT-00000002"), std::string::npos);
}

} // namespace

/*
 * Drives the whole explorer inside the main form. The fixture writes two settings files and a data
 * folder with a sub-folder, registers both folders, saves the registry to locations.xml and
 * destroys the singleton, so the form loads them back as on a later run. Tests act through the
 * location and item tree views, toolbar actions found by object name, scripted modal windows and
 * fake device and volume monitors. They check the rows, the current location and item, the detail
 * views, files on disk and greyed colours. Reading a location is waited for with ReadsTakenIn
 * before rows are inspected, and ItemRowsInStep is asserted after changes to the item list.
 */
#include "shell/explorer/LocationsExplorer.h"

#include "editor/widgets/DetailsView.h"
#include "shell/TallixViewForm.h"
#include "shell/explorer/DetailsPane.h"
#include "shell/explorer/ExplorerDialogs.h"
#include "shell/explorer/FolderMonitor.h"
#include "shell/explorer/ItemRowDelegate.h"
#include "shell/explorer/LocationDrop.h"
#include "shell/views/DataStoreView.h"
#include "shell/views/DefaultDetailsView.h"
#include "shell/views/LocationView.h"
#include "ui/StringConversion.h"

#include "locations/LocationsManager.h"
#include "locations/Repository.h"
#include "logger/USB2440QRTConfig.h"
#include "shell/explorer/VolumeMonitor.h"

#include "../support/FakeDeviceMonitor.h"
#include "../support/FakeVolumes.h"
#include "../support/FileSizeLimit.h"
#include "../support/ScriptedPrompter.h"
#include "../support/TempTree.h"
#include "ExplorerLists.h"
#include "ItemRowsInStep.h"
#include "ModalScript.h"
#include "ModalWindow.h"
#include "OpenedUrls.h"
#include "TempHome.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QMimeData>
#include <QUrl>
#include <QSignalSpy>
#include <QTest>
#include <QTreeView>

#include <filesystem>
#include <fstream>
#include <memory>
#include <vector>

using Tallix::LocationsExplorer;
using Tallix::TallixViewForm;
using TallixTest::ItemRowsInStep;
using vtx::test::TempTree;

namespace {

// Answers a file dialog with path typed into its name box, as the user does:
// a selectFile() could still be overridden by the dialog's own choice of the
// current file from its folder listing.
TallixTest::ModalScript::Answer TypeFileName(const std::string& path)
{
    // If the modal window is a QFileDialog with a fileNameEdit child, the path is typed there and
    // the dialog accepted. Any other window is closed, so an unexpected modal cannot hang the
    // test. A bare name such as "A2" is taken in the dialog's own folder, as the copy cases below
    // rely on.
    return [path](QWidget* window) {
        auto* name = window->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        if (auto* dialog = qobject_cast<QFileDialog*>(window); dialog && name) {
            name->setText(QString::fromStdString(path));
            static_cast<QDialog*>(dialog)->accept();
        } else {
            window->close();
        }
    };
}

// A settings folder with two settings files and a data folder with a sub-folder,
// registered, under the main window.
class LocationsExplorerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The settings files are written through the settings class, so the explorer lists them as
        // real settings files named "Daily" and "Weekly".
        SettingsFile("settings/daily.set", "Daily");
        SettingsFile("settings/weekly.set", "Weekly");
        m_tree.File("data/a.dat");
        m_tree.File("data/run/c.dat");
        m_tree.File("data/z.csv");
        // The window starts from the registry file, as after an earlier run.
        vtx::LocationsManager& registry = vtx::LocationsManager::instance();
        registry.Add(std::make_shared<vtx::Repository>("Logger Settings", m_tree.Path("settings"), vtx::SETTINGS_FOLDER));
        registry.Add(std::make_shared<vtx::Repository>("Data", m_tree.Path("data"), vtx::DATA_FOLDER));
        // The registry is saved and then destroyed, so the form creates a new instance that loads
        // these locations from the file.
        registry.Save("locations.xml");
        vtx::LocationsManager::destroy();

        m_form = std::make_unique<TallixViewForm>(Tallix::CompanyInfoValues{});
        // A fake device monitor is handed to the form before show(), so no real logger takes part
        // in the tests.
        m_form->DeviceMonitor(std::make_unique<vtx::FakeDeviceMonitor>());
        m_form->show();
        m_explorer = m_form->Explorer();
        ASSERT_TRUE(m_explorer);
        // WatchedLists finds the explorer's two tree views. The raw pointers below stay valid
        // while m_lists and the form are alive.
        m_lists = std::make_unique<TallixTest::WatchedLists>(*m_explorer);
        m_locations = m_lists->locations;
        m_items = m_lists->items;
        ASSERT_TRUE(m_locations && m_items);
        // Every test starts after the first location's read is in, with its rows listed.
        ASSERT_TRUE(TallixTest::ReadsTakenIn(*m_explorer));
    }

    void TearDown() override
    {
        // The lists refer to the form's views, so they are dropped before the form.
        m_lists.reset();
        m_form.reset();
        // Once the form is destroyed, GetLocations(0) must be empty, so no locations carry over
        // into the next test.
        ASSERT_TRUE(vtx::LocationsManager::instance().GetLocations(0).empty());
    }

    void SettingsFile(const std::string& relative, const std::string& name)
    {
        vtx::qrt7700::USB2440QRTConfig settings(vtx::USB2440QRT);
        settings.Name(name);
        // The parent folder is created first, so the save has a folder to write into.
        std::filesystem::create_directories(std::filesystem::path(m_tree.Path(relative)).parent_path());
        ASSERT_TRUE(settings.Save(m_tree.Path(relative)));
    }

    QAction* Command(const char* name) const { return m_form->findChild<QAction*>(QString::fromLatin1(name)); }

    // Returns the location entry whose text matches, or an invalid index when there is none.
    QModelIndex Entry(const QString& text) const { return TallixTest::LocationEntry(*m_locations, text); }

    void Select(const QString& location)
    {
        const QModelIndex entry = Entry(location);
        ASSERT_TRUE(entry.isValid()) << location.toStdString();
        // ClearAndSelect replaces the selection, which makes that location current. The read it
        // starts is waited for before returning.
        m_locations->selectionModel()->select(entry, QItemSelectionModel::ClearAndSelect);
        ASSERT_TRUE(TallixTest::ReadsTakenIn(*m_explorer));
    }

    QStringList Rows() const { return TallixTest::ItemRows(*m_items); }

    // Gives -1 when no row has this text. The cast narrows indexOf's size type to int.
    int RowOf(const QString& text) const { return static_cast<int>(Rows().indexOf(text)); }

    // Returns a point on the row's vertical centre, in viewport coordinates, at the given x. The
    // tests use x = 8 for the expand glyph and x = 60 or 120 for the text.
    QPoint RowPoint(int row, int x) const
    {
        const QRect rect = m_items->visualRect(m_items->model()->index(row, 0));
        return {x, rect.center().y()};
    }

    // Declared first, so the temporary home is destroyed last, after everything the form wrote
    // under it.
    TallixTest::TempHome m_home;
    TempTree m_tree;
    std::unique_ptr<TallixViewForm> m_form;
    LocationsExplorer* m_explorer = nullptr;
    QTreeView* m_locations = nullptr;
    QTreeView* m_items = nullptr;
    std::unique_ptr<TallixTest::WatchedLists> m_lists;
};

TEST_F(LocationsExplorerTest, StartsOnTheFirstReadyLocationWithItsFirstRow)
{
    ASSERT_TRUE(m_explorer->CurrentLocation());
    EXPECT_EQ(m_explorer->CurrentLocation()->Name(), QStringLiteral("Logger Settings"));
    // A settings row shows the name read from the file, followed by the file name in parentheses.
    EXPECT_EQ(Rows(), QStringList({"Daily (daily.set)", "Weekly (weekly.set)"}));
    ASSERT_TRUE(m_explorer->CurrentItem());
    EXPECT_EQ(m_explorer->CurrentItem()->Name(), QStringLiteral("Daily"));
    // A settings file in a settings folder: save, deploy and delete.
    EXPECT_TRUE(Command("saveToolStripButton")->isEnabled());
    EXPECT_TRUE(Command("deployToolStripButton")->isEnabled());
    EXPECT_TRUE(Command("deleteItemToolStripButton")->isEnabled());
    // Convert stays disabled for a settings file.
    EXPECT_FALSE(Command("convertToolStripButton")->isEnabled());
    EXPECT_TRUE(Entry(QStringLiteral("Data")).isValid());
    // The data folder sits under the Data File Folders header, not beside the settings folder.
    EXPECT_EQ(Entry(QStringLiteral("Data")).parent().data().toString(), QStringLiteral("Data File Folders"));
}

TEST_F(LocationsExplorerTest, DetailsFollowTheSelection)
{
    // A settings file opens the settings editor; its name is renamed in the list as it is typed.
    auto* editor = m_form->findChild<Tallix::qrt7700::DetailsView*>();
    ASSERT_TRUE(editor && editor->isVisible());
    EXPECT_FALSE(m_form->findChild<Tallix::DefaultDetailsView*>()->isVisible());
    EXPECT_FALSE(m_form->findChild<Tallix::LocationView*>());
    // Typing " A" into the name box appends it to "Daily". The row label changes as the keys
    // arrive, and the item becomes dirty without being saved.
    QTest::keyClicks(editor->findChild<QLineEdit*>(QStringLiteral("txtName")), QStringLiteral(" A"));
    EXPECT_EQ(Rows().first(), QStringLiteral("Daily A (daily.set)"));
    EXPECT_TRUE(m_explorer->CurrentItem()->Dirty());

    // A CSV file and a folder node show their data folder.
    Select(QStringLiteral("Data"));
    // After Data is selected, its current item is a CSV file, so its details are a DataStoreView
    // and not the blank view.
    ASSERT_EQ(m_explorer->CurrentItem()->Type(), vtx::CSV_LOG);
    EXPECT_TRUE(m_form->findChild<Tallix::DataStoreView*>());
    EXPECT_FALSE(m_form->findChild<Tallix::DefaultDetailsView*>()->isVisible());
    m_items->selectionModel()->select(m_items->model()->index(RowOf(QStringLiteral("run")), 0),
                                      QItemSelectionModel::ClearAndSelect);
    // Choosing the run folder node replaces the data store view; a second one is not added beside
    // it.
    EXPECT_EQ(m_form->findChildren<Tallix::DataStoreView*>().size(), 1);
    // Convert waits for its runner; Locate and Delete are there.
    EXPECT_FALSE(Command("convertToolStripButton")->isEnabled());
    EXPECT_TRUE(Command("deleteItemToolStripButton")->isEnabled());
    EXPECT_FALSE(Command("newConfigToolStripButton")->isEnabled());
}

// The bold mark of a modified file is redrawn with the edit that sets it and
// the save that clears it, not at some later repaint.
TEST_F(LocationsExplorerTest, TheModifiedMarkFollowsEachEditAndSaveAtOnce)
{
    const QModelIndex daily = m_items->model()->index(RowOf(QStringLiteral("Daily (daily.set)")), 0);
    ASSERT_FALSE(daily.data(Tallix::ItemRowDelegate::DirtyRole).toBool());
    // The spy is attached before the edit, so it catches the signal the edit itself sends.
    QSignalSpy changed(m_items->model(), &QAbstractItemModel::dataChanged);
    // Scans the spied signals for one whose top-left index is Daily's row and whose roles
    // (argument 2) include DirtyRole. A repaint without that role would not count.
    const auto toldTheMark = [&] {
        for (const QList<QVariant>& signal : changed) {
            if (signal[0].toModelIndex() == daily
                && signal[2].value<QList<int>>().contains(Tallix::ItemRowDelegate::DirtyRole))
                return true;
        }
        return false;
    };
    auto* editor = m_form->findChild<Tallix::qrt7700::DetailsView*>();
    ASSERT_TRUE(editor);
    // Toggling chkAutoOverwrite is an edit, so the mark must be signalled by the time click()
    // returns.
    editor->findChild<QCheckBox*>(QStringLiteral("chkAutoOverwrite"))->click();
    EXPECT_TRUE(toldTheMark());
    EXPECT_TRUE(daily.data(Tallix::ItemRowDelegate::DirtyRole).toBool());

    // Cleared, so the save's signal is checked on its own and not confused with the edit's.
    changed.clear();
    ASSERT_TRUE(m_explorer->CurrentItem()->Save());
    EXPECT_TRUE(toldTheMark());
    EXPECT_FALSE(daily.data(Tallix::ItemRowDelegate::DirtyRole).toBool());
}

TEST_F(LocationsExplorerTest, AClickOnEmptySpaceOfTheLocationsClosesTheItemsDetails)
{
    ASSERT_TRUE(m_form->findChild<Tallix::qrt7700::DetailsView*>());
    const QModelIndex last = Entry(QStringLiteral("Data"));
    // The point is 30 pixels below the last entry's rectangle. The assert proves it hits no entry,
    // so the click lands on empty space.
    const QPoint below(20, m_locations->visualRect(last).bottom() + 30);
    ASSERT_FALSE(m_locations->indexAt(below).isValid());
    QTest::mouseClick(m_locations->viewport(), Qt::LeftButton, {}, below);

    EXPECT_TRUE(m_locations->selectionModel()->selectedIndexes().isEmpty());
    EXPECT_TRUE(Rows().isEmpty());
    EXPECT_FALSE(m_explorer->CurrentItem());
    // No item is shown: the details are those of the location the commands still act on.
    EXPECT_FALSE(m_form->findChild<Tallix::qrt7700::DetailsView*>());
    EXPECT_TRUE(m_form->findChild<Tallix::LocationView*>());
    EXPECT_FALSE(Command("saveToolStripButton")->isEnabled());
    // The item rows stay consistent with the explorer even with no location selected.
    EXPECT_TRUE(ItemRowsInStep(*m_explorer));
}

TEST_F(LocationsExplorerTest, NodesToggleOnTheirGlyphOrADoubleClick)
{
    Select(QStringLiteral("Data"));
    const QStringList collapsed = Rows();
    const int node = RowOf(QStringLiteral("run"));
    ASSERT_GE(node, 0) << collapsed.join('|').toStdString();

    // A click on the text only selects.
    QTest::mouseClick(m_items->viewport(), Qt::LeftButton, {}, RowPoint(node, 60));
    EXPECT_EQ(Rows(), collapsed);
    EXPECT_EQ(m_explorer->CurrentItem()->Type(), vtx::DATA_FOLDER_NODE);

    // At x = 8 the click hits the expand glyph. One child row appears under run, and its text is
    // indented by two spaces.
    QTest::mouseClick(m_items->viewport(), Qt::LeftButton, {}, RowPoint(node, 8));
    EXPECT_EQ(Rows().size(), collapsed.size() + 1);
    EXPECT_EQ(Rows().at(node + 1).trimmed().left(5), QStringLiteral("c.dat"));
    EXPECT_TRUE(Rows().at(node + 1).startsWith(QStringLiteral("  ")));

    EXPECT_TRUE(ItemRowsInStep(*m_explorer));
    // A double-click on the text collapses the node again, restoring the rows seen before.
    QTest::mouseDClick(m_items->viewport(), Qt::LeftButton, {}, RowPoint(node, 60));
    EXPECT_EQ(Rows(), collapsed);
    EXPECT_TRUE(ItemRowsInStep(*m_explorer));
}

TEST_F(LocationsExplorerTest, DeleteKeyDeletesTheSelectedFilesWithoutQuestion)
{
    Select(QStringLiteral("Logger Settings"));
    m_items->setFocus();
    m_items->selectAll();
    // With every row selected, Delete removes both files at once without any question.
    ASSERT_TRUE(TallixTest::Deleted(*m_explorer, [&] { QTest::keyClick(m_items, Qt::Key_Delete); }));
    EXPECT_TRUE(ItemRowsInStep(*m_explorer));
    EXPECT_TRUE(Rows().isEmpty());
    EXPECT_FALSE(std::filesystem::exists(m_tree.Path("settings/daily.set")));
    EXPECT_FALSE(std::filesystem::exists(m_tree.Path("settings/weekly.set")));
    // Only the files go; the settings folder itself stays.
    EXPECT_TRUE(std::filesystem::exists(m_tree.Path("settings")));
}

// Ctrl-clicks keep the current item and its editor while its row may be
// deselected: Delete, by its button or its keys, acts on the rows drawn
// selected, and is disabled while there are none.
TEST_F(LocationsExplorerTest, DeleteWaitsForARowDrawnSelectedAndDeletesOnlyThoseRows)
{
    QAction* deleteButton = Command("deleteItemToolStripButton");
    const auto ctrlClick = [this](const QString& text) {
        QTest::mouseClick(m_items->viewport(), Qt::LeftButton, Qt::ControlModifier, RowPoint(RowOf(text), 120));
        // Ctrl is let go, as the user does: the application would keep it held.
        QTest::keyRelease(m_items, Qt::Key_Control);
    };
    // ChosenAndShown makes Daily both the selected row and the item shown in the editor.
    ASSERT_TRUE(TallixTest::ChosenAndShown(*m_explorer, QStringLiteral("Daily (daily.set)")));
    ASSERT_TRUE(deleteButton->isEnabled());

    // A ctrl-click on the only selected row deselects it, but Daily stays current and keeps its
    // editor.
    ctrlClick(QStringLiteral("Daily (daily.set)"));
    ASSERT_TRUE(m_items->selectionModel()->selectedRows().isEmpty());
    ASSERT_EQ(m_explorer->CurrentItem()->Name(), QStringLiteral("Daily")) << "the editor still shows Daily";
    EXPECT_FALSE(deleteButton->isEnabled());
    auto* deletes = m_explorer->findChild<Tallix::LocationDelete*>();
    ASSERT_TRUE(deletes);
    QSignalSpy started(deletes, &Tallix::LocationDelete::DeleteStarted);
    // With no row selected, neither the disabled button nor the Delete and Backspace keys start a
    // delete: DeleteStarted is never emitted.
    deleteButton->trigger();
    m_items->setFocus();
    for (const Qt::Key key : {Qt::Key_Delete, Qt::Key_Backspace})
        QTest::keyClick(m_items, key);
    EXPECT_TRUE(started.isEmpty());
    EXPECT_FALSE(deletes->Busy());
    EXPECT_EQ(Rows(), (QStringList{"Daily (daily.set)", "Weekly (weekly.set)"}));
    EXPECT_TRUE(m_tree.Exists("settings/daily.set"));
    EXPECT_TRUE(m_tree.Exists("settings/weekly.set"));

    // Another row drawn selected, Daily still current: that row goes.
    ctrlClick(QStringLiteral("Weekly (weekly.set)"));
    // Weekly is now the one selected row while Daily is still current, so Delete has a target
    // again.
    ASSERT_EQ(m_items->selectionModel()->selectedRows().size(), 1);
    EXPECT_TRUE(deleteButton->isEnabled());
    ASSERT_TRUE(TallixTest::Deleted(*m_explorer, [deleteButton] { deleteButton->trigger(); }));
    // Only Weekly is removed; the current item's file stays.
    EXPECT_EQ(Rows(), QStringList{"Daily (daily.set)"});
    EXPECT_TRUE(m_tree.Exists("settings/daily.set"));
    EXPECT_FALSE(m_tree.Exists("settings/weekly.set"));
    EXPECT_TRUE(ItemRowsInStep(*m_explorer));
}

// Locate shows the file of the one row drawn selected; with none, or several,
// it opens the location's folder.
TEST_F(LocationsExplorerTest, LocateShowsAFileOnlyWhileItIsTheRowDrawnSelected)
{
    Select(QStringLiteral("Data"));
    const int node = RowOf(QStringLiteral("run"));
    // The double-click expands run, so c.dat is the row just below the node.
    QTest::mouseDClick(m_items->viewport(), Qt::LeftButton, {}, RowPoint(node, 60));
    const int file = node + 1;
    ASSERT_EQ(Rows().value(file).trimmed(), QStringLiteral("c.dat"));
    // A plain click makes c.dat the one selected row before the first Locate.
    QTest::mouseClick(m_items->viewport(), Qt::LeftButton, {}, RowPoint(file, 120));
    const auto ctrlClick = [this](int row) {
        QTest::mouseClick(m_items->viewport(), Qt::LeftButton, Qt::ControlModifier, RowPoint(row, 120));
        QTest::keyRelease(m_items, Qt::Key_Control);
    };
    // Expected URLs: with c.dat alone selected, Locate opens the run folder that holds it. With no
    // row, or with two rows, it opens the data location's folder. Hence run, data, data.
    const QUrl run = QUrl::fromLocalFile(QString::fromStdString(m_tree.Path("data/run")));
    const QUrl data = QUrl::fromLocalFile(QString::fromStdString(m_tree.Path("data")));

    // Records the URLs opened from here on, instead of handing them to the desktop.
    TallixTest::OpenedUrls opened;
    Command("locateToolStripButton")->trigger();
    ctrlClick(file);
    ASSERT_TRUE(m_items->selectionModel()->selectedRows().isEmpty());
    Command("locateToolStripButton")->trigger();
    ctrlClick(file);
    ctrlClick(RowOf(QStringLiteral("a.dat")));
    ASSERT_EQ(m_items->selectionModel()->selectedRows().size(), 2);
    Command("locateToolStripButton")->trigger();
    EXPECT_EQ(opened.Urls(), (QList<QUrl>{run, data, data}));
}

TEST_F(LocationsExplorerTest, ACopySavedIntoTheCurrentFolderIsListedAndTheOriginalStaysChosen)
{
    Select(QStringLiteral("Data"));
    m_items->selectionModel()->select(m_items->model()->index(RowOf(QStringLiteral("a.dat")), 0),
                                      QItemSelectionModel::ClearAndSelect);
    const std::string copy = m_tree.Path("data/b.dat");
    TallixTest::ModalScript script;
    script.Then(TypeFileName(copy));
    Command("saveAsToolStripMenuItem")->trigger();
    // A single modal window, the file dialog, means no replace question was asked for the new
    // name.
    ASSERT_EQ(script.titles.size(), 1) << script.titles.join('|').toStdString();
    EXPECT_TRUE(std::filesystem::is_regular_file(copy));
    // The folder is read again on a worker; its rows follow.
    ASSERT_TRUE(TallixTest::ReadsTakenIn(*m_explorer));
    EXPECT_TRUE(Rows().contains(QStringLiteral("b.dat"))) << Rows().join('|').toStdString();
    EXPECT_TRUE(ItemRowsInStep(*m_explorer));
    // The original a.dat stays both chosen and shown after the copy is listed.
    EXPECT_TRUE(TallixTest::ChosenAndShown(*m_explorer, QStringLiteral("a.dat")));
}

TEST_F(LocationsExplorerTest, ACopyOverAnotherRecordingAsksAboutBothFilesAndLeavesNoneOfItsEvents)
{
    m_tree.File("data/A1.dat", "TankA scans");
    m_tree.File("data/A1.evt", "TankA events");
    m_tree.File("data/U1.dat", "U1 scans");
    Select(QStringLiteral("Data"));
    // A refresh lists the files just added. A .dat with a matching .evt shows as one row,
    // "A1.dat/.evt".
    m_explorer->RefreshCurrentLocation();
    ASSERT_TRUE(TallixTest::ReadsTakenIn(*m_explorer));
    ASSERT_TRUE(Rows().contains(QStringLiteral("A1.dat/.evt"))) << Rows().join('|').toStdString();
    // Selects U1.dat, types A1.dat as the copy's name and answers the replace question with the
    // given button. It returns the titles and texts of both modal windows.
    const auto copyU1OntoA1 = [&](QMessageBox::StandardButton answer) {
        m_items->selectionModel()->select(m_items->model()->index(RowOf(QStringLiteral("U1.dat")), 0),
                                          QItemSelectionModel::ClearAndSelect);
        TallixTest::ModalScript script;
        script.Then(TypeFileName(m_tree.Path("data/A1.dat")));
        script.Then(TallixTest::ModalScript::Press(answer));
        Command("saveAsToolStripMenuItem")->trigger();
        EXPECT_TRUE(script.Done());
        EXPECT_TRUE(TallixTest::ReadsTakenIn(*m_explorer));
        return std::make_pair(script.titles, script.texts);
    };

    // No: both files of the replaced recording stay.
    const auto [titles, texts] = copyU1OntoA1(QMessageBox::No);
    ASSERT_EQ(titles.size(), 2) << titles.join('|').toStdString();
    // The replace question carries the same title as the file dialog before it.
    EXPECT_EQ(titles[1], titles[0]);
    EXPECT_EQ(texts[1], QStringLiteral("A1.dat and A1.evt already exist.\nDo you want to replace them?"));
    EXPECT_EQ(m_tree.Read("data/A1.dat"), "TankA scans");
    EXPECT_EQ(m_tree.Read("data/A1.evt"), "TankA events");
    EXPECT_TRUE(Rows().contains(QStringLiteral("A1.dat/.evt")));

    // Yes: the copy has no event file, and neither has its row.
    copyU1OntoA1(QMessageBox::Yes);
    EXPECT_EQ(m_tree.Read("data/A1.dat"), "U1 scans");
    EXPECT_FALSE(m_tree.Exists("data/A1.evt"));
    EXPECT_TRUE(Rows().contains(QStringLiteral("A1.dat"))) << Rows().join('|').toStdString();
    EXPECT_FALSE(Rows().contains(QStringLiteral("A1.dat/.evt")));
    EXPECT_TRUE(ItemRowsInStep(*m_explorer));
}

// A name typed without the extension of the filter gets it, and so does one
// ending in another extension: the copy keeps its kind, is listed, and a
// recording's event file goes with it.
TEST_F(LocationsExplorerTest, ACopyNamedWithoutItsExtensionGetsItIsListedAndKeepsItsEventFile)
{
    // With a.evt beside it, a.dat becomes a recording whose event file the copies must carry.
    m_tree.File("data/a.evt", "events of a");
    struct Case {
        const char* location;
        const char* row;
        const char* typed;
        std::vector<std::string> written;
        const char* listed;
    };
    // The typed name gets the filter's extension unless it already ends in it, ignoring case.
    // "A3.v1" becomes A3.v1.dat and "A4.DAT" is kept as is. In the settings folder, "copyB.dat"
    // becomes copyB.dat.set. The event file takes the stem of the written .dat.
    const std::vector<Case> cases{
        {"Data", "a.dat/.evt", "A2", {"data/A2.dat", "data/A2.evt"}, "A2.dat/.evt"},
        {"Data", "a.dat/.evt", "A3.v1", {"data/A3.v1.dat", "data/A3.v1.evt"}, "A3.v1.dat/.evt"},
        {"Data", "a.dat/.evt", "A4.DAT", {"data/A4.DAT", "data/A4.evt"}, "A4.DAT/.evt"},
        {"Data", "z.csv", "z2", {"data/z2.csv"}, "z2.csv"},
        {"Logger Settings", "Daily (daily.set)", "copyA", {"settings/copyA.set"}, "Daily (copyA.set)"},
        {"Logger Settings", "Daily (daily.set)", "copyB.dat", {"settings/copyB.dat.set"}, "Daily (copyB.dat.set)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        Select(QString::fromLatin1(c.location));
        m_explorer->RefreshCurrentLocation();
        ASSERT_TRUE(TallixTest::ReadsTakenIn(*m_explorer));
        m_items->selectionModel()->select(m_items->model()->index(RowOf(QString::fromLatin1(c.row)), 0),
                                          QItemSelectionModel::ClearAndSelect);
        ASSERT_TRUE(TallixTest::ChosenAndShown(*m_explorer, QString::fromLatin1(c.row)));
        TallixTest::ModalScript script;
        script.Then(TypeFileName(c.typed));
        Command("saveAsToolStripMenuItem")->trigger();
        // The location is read again on a worker: the copy is listed once that is in.
        ASSERT_TRUE(TallixTest::ReadsTakenIn(*m_explorer));
        EXPECT_EQ(script.titles.size(), 1) << script.titles.join('|').toStdString();
        for (const std::string& file : c.written)
            EXPECT_TRUE(m_tree.Exists(file)) << file;
        // Nothing is written under the name as typed when it was not kept.
        const std::string typed = c.written[0].substr(0, c.written[0].find('/') + 1) + c.typed;
        if (typed != c.written[0])
            EXPECT_FALSE(m_tree.Exists(typed)) << typed;
        EXPECT_TRUE(Rows().contains(QString::fromLatin1(c.listed))) << Rows().join('|').toStdString();
        EXPECT_TRUE(ItemRowsInStep(*m_explorer));
    }
    // The event file is copied with its contents, not created empty.
    EXPECT_EQ(m_tree.Read("data/A2.evt"), "events of a");
}

// The question before a copy replaces files names them as they are written:
// with the extension the typed name was given.
TEST_F(LocationsExplorerTest, TheReplaceQuestionNamesTheFilesUnderTheirWrittenNames)
{
    // B.dat and B.evt make B a recording that the data case replaces.
    m_tree.File("data/B.dat", "B scans");
    m_tree.File("data/B.evt", "B events");
    struct Case {
        const char* location;
        const char* row;
        const char* typed;
        QString question;
        std::vector<std::string> replaced;
    };
    // The data question names both written files in the plural. The settings question names
    // weekly.set alone in the singular, since "weekly" got .set.
    const std::vector<Case> cases{
        {"Data", "a.dat", "B", "B.dat and B.evt already exist.\nDo you want to replace them?",
         {"data/B.dat", "data/B.evt"}},
        {"Logger Settings", "Daily (daily.set)", "weekly", "weekly.set already exists.\nDo you want to replace it?",
         {"settings/weekly.set"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        std::vector<std::string> before;
        for (const std::string& file : c.replaced)
            before.push_back(m_tree.Read(file));
        // Each case is answered No first, then Yes, so both outcomes are checked against the same
        // files.
        for (const QMessageBox::StandardButton answer : {QMessageBox::No, QMessageBox::Yes}) {
            Select(QString::fromLatin1(c.location));
            m_explorer->RefreshCurrentLocation();
            ASSERT_TRUE(TallixTest::ReadsTakenIn(*m_explorer));
            m_items->selectionModel()->select(m_items->model()->index(RowOf(QString::fromLatin1(c.row)), 0),
                                              QItemSelectionModel::ClearAndSelect);
            TallixTest::ModalScript script;
            script.Then(TypeFileName(c.typed));
            script.Then(TallixTest::ModalScript::Press(answer));
            Command("saveAsToolStripMenuItem")->trigger();
            ASSERT_TRUE(TallixTest::ReadsTakenIn(*m_explorer));
            EXPECT_TRUE(script.Done());
            ASSERT_EQ(script.texts.size(), 2) << script.titles.join('|').toStdString();
            EXPECT_EQ(script.texts[1], c.question);
            // Whether the file was replaced is judged by whether the first target's contents
            // changed.
            const bool replaced = m_tree.Read(c.replaced[0]) != before[0];
            EXPECT_EQ(replaced, answer == QMessageBox::Yes);
            if (answer == QMessageBox::No) {
                for (std::size_t i = 0; i < c.replaced.size(); ++i)
                    EXPECT_EQ(m_tree.Read(c.replaced[i]), before[i]) << c.replaced[i];
            }
            EXPECT_TRUE(ItemRowsInStep(*m_explorer));
        }
    }
    // Replaced by a.dat, which has no event file: B's events went with it.
    EXPECT_FALSE(m_tree.Exists("data/B.evt"));
    // The last location selected is Logger Settings, and weekly.set now holds a copy of Daily, so
    // both rows read "Daily".
    EXPECT_EQ(Rows(), (QStringList{"Daily (daily.set)", "Daily (weekly.set)"}));
}

TEST_F(LocationsExplorerTest, AFailedCopyIsReportedWithTheSystemsReasonAndNothingIsListed)
{
    ASSERT_TRUE(m_explorer->CurrentItem());
    ASSERT_EQ(m_explorer->CurrentItem()->Type(), vtx::SETTINGS_FILE);
    const std::string copy = m_tree.Path("settings/copy.set");
    TallixTest::ModalScript script;
    script.Then(TypeFileName(copy));
    script.Then(TallixTest::ModalScript::Press(QMessageBox::Ok));
    {
        // The limit of 4 is in force only inside the braces. The expected message ends in the
        // system's "File too large" reason.
        const vtx::test::FileSizeLimit full(4);
        Command("saveAsToolStripMenuItem")->trigger();
    }
    ASSERT_EQ(script.titles.size(), 2);
    EXPECT_EQ(script.titles[1], QStringLiteral("Save Copy As"));
    EXPECT_EQ(script.texts[1], QString::fromStdString("Cannot save a copy to " + copy + "\nFile too large"));
    // No partial copy is left behind, and the list is unchanged.
    EXPECT_FALSE(std::filesystem::exists(copy));
    EXPECT_EQ(Rows(), (QStringList{"Daily (daily.set)", "Weekly (weekly.set)"}));
}

TEST_F(LocationsExplorerTest, RemovingALocationSelectsItsNeighbourAndTheLastClearsThePane)
{
    Select(QStringLiteral("Data"));
    // Removing Data drops its entry and makes the neighbouring Logger Settings current. Its files
    // on disk stay and the registry keeps one location.
    m_explorer->RemoveSelectedLocation();
    EXPECT_FALSE(Entry(QStringLiteral("Data")).isValid());
    ASSERT_TRUE(m_explorer->CurrentLocation());
    EXPECT_EQ(m_explorer->CurrentLocation()->Name(), QStringLiteral("Logger Settings"));
    EXPECT_TRUE(std::filesystem::exists(m_tree.Path("data/a.dat")));
    EXPECT_EQ(vtx::LocationsManager::instance().GetLocations(0).size(), 1u);

    EXPECT_TRUE(ItemRowsInStep(*m_explorer));
    // Removing the last location leaves nothing current and no rows; the blank details view is
    // shown.
    m_explorer->RemoveSelectedLocation();
    EXPECT_TRUE(ItemRowsInStep(*m_explorer));
    EXPECT_FALSE(m_explorer->CurrentLocation());
    EXPECT_FALSE(m_explorer->CurrentItem());
    EXPECT_TRUE(Rows().isEmpty());
    auto* blank = m_form->findChild<Tallix::DefaultDetailsView*>();
    ASSERT_TRUE(blank);
    EXPECT_TRUE(blank->isVisible());
    // Nothing current: only the Add buttons, Refresh and Locate stay.
    EXPECT_FALSE(Command("removeLocationToolStripButton")->isEnabled());
    EXPECT_FALSE(Command("newConfigToolStripButton")->isEnabled());
    EXPECT_TRUE(Command("locateToolStripButton")->isEnabled());
}

TEST_F(LocationsExplorerTest, ARegisteredFolderRemovedIsGreyedAndRestoredWhenBack)
{
    const QModelIndex data = Entry(QStringLiteral("Data"));
    const QColor normal = data.data(Qt::ForegroundRole).value<QBrush>().color();
    const auto colour = [&] { return Entry(QStringLiteral("Data")).data(Qt::ForegroundRole).value<QBrush>().color(); };
    std::filesystem::rename(m_tree.Path("data"), m_tree.Path("moved"));
    // Greying follows the folder's disappearance within 2 seconds, through the folder watch and
    // not through a user action.
    ASSERT_TRUE(QTest::qWaitFor([&] { return colour() != normal; }, 2000));
    std::filesystem::rename(m_tree.Path("moved"), m_tree.Path("data"));
    // When the folder is renamed back, the same entry regains exactly its normal colour.
    ASSERT_TRUE(QTest::qWaitFor([&] { return colour() == normal; }, 2000));
}

TEST_F(LocationsExplorerTest, CommandKeysRunTheirCommandOnce)
{
    // Ctrl+S saves a modified settings file once.
    m_explorer->CurrentItem()->Name(QStringLiteral("Daily 2"));
    ASSERT_TRUE(m_explorer->CurrentItem()->Dirty());
    const auto before = std::filesystem::last_write_time(m_tree.Path("settings/daily.set"));
    QTest::keyClick(m_items, Qt::Key_S, Qt::ControlModifier);
    // Control is released explicitly so the next key is not read as Ctrl-held.
    QTest::keyRelease(m_items, Qt::Key_Control);
    EXPECT_FALSE(m_explorer->CurrentItem()->Dirty());
    // GE rather than GT, since the file time's resolution may leave a fast save with an equal
    // time.
    EXPECT_GE(std::filesystem::last_write_time(m_tree.Path("settings/daily.set")), before);

    // Ctrl+S on a data file opens Save Copy As with the data files' filter.
    Select(QStringLiteral("Data"));
    m_items->selectionModel()->select(m_items->model()->index(RowOf(QStringLiteral("a.dat")), 0),
                                      QItemSelectionModel::ClearAndSelect);
    ASSERT_TRUE(m_explorer->CurrentItem()) << Rows().join('|').toStdString();
    ASSERT_EQ(m_explorer->CurrentItem()->Type(), vtx::DATA_LOG);
    int dialogs = 0;
    QStringList filters;
    // The hook counts file dialogs and takes their name filters, which proves the shortcut opens
    // exactly one.
    TallixTest::OnNextModalWindow([&](QWidget* window) {
        if (auto* dialog = qobject_cast<QFileDialog*>(window)) {
            ++dialogs;
            filters = dialog->nameFilters();
        }
    });
    QTest::keyClick(m_items, Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(dialogs, 1);
    EXPECT_EQ(filters, QStringList({"Data Log (*.dat)"}));
}

} // namespace

namespace {

TEST_F(LocationsExplorerTest, RendersTheGroupsAndADataFoldersItems)
{
    Select(QStringLiteral("Data"));
    const int node = RowOf(QStringLiteral("run"));
    ASSERT_GE(node, 0);
    QTest::mouseDClick(m_items->viewport(), Qt::LeftButton, {}, RowPoint(node, 60));
    const QDir folder(QStringLiteral(TALLIX_SCREENSHOT_DIR));
    // mkpath(".") creates the screenshot folder itself if it does not exist.
    ASSERT_TRUE(folder.mkpath(QStringLiteral(".")));
    const QString path = folder.filePath(QStringLiteral("explorer-data-folder.png"));
    EXPECT_TRUE(m_form->grab().save(path, "PNG")) << path.toStdString();
}

} // namespace

namespace {

TEST_F(LocationsExplorerTest, DraggedRowsCarryTheirFilesAndANodeHidesItsRows)
{
    // a.evt makes a.dat a recording, so its row should carry two files.
    m_tree.File("data/a.evt");
    Select(QStringLiteral("Data"));
    m_explorer->RefreshCurrentLocation();
    EXPECT_TRUE(ItemRowsInStep(*m_explorer));
    const int node = RowOf(QStringLiteral("run"));
    // The click on the glyph expands run, so node + 1 is its child c.dat.
    QTest::mouseClick(m_items->viewport(), Qt::LeftButton, {}, RowPoint(node, 8));
    QAbstractItemModel* model = m_items->model();
    const QModelIndexList rows{model->index(RowOf(QStringLiteral("a.dat/.evt")), 0), model->index(node, 0),
                               model->index(node + 1, 0)};
    std::unique_ptr<QMimeData> data(model->mimeData(rows));
    QStringList files;
    for (const QUrl& url : data->urls())
        files.append(QDir(QString::fromStdString(m_tree.Path("data"))).relativeFilePath(url.toLocalFile()));
    // The dragged rows give run, a.dat and a.evt. c.dat adds no URL of its own, because its node
    // is among the dragged rows.
    EXPECT_EQ(files, QStringList({"run", "a.dat", "a.evt"}));
}

TEST_F(LocationsExplorerTest, SettingsFilesDroppedOnASettingsFolderAreCopiedInAndDataFilesRefused)
{
    SettingsFile("outside/field.set", "Field");
    const QModelIndex settings = Entry(QStringLiteral("Logger Settings"));
    const QModelIndex data = Entry(QStringLiteral("Data"));
    Select(QStringLiteral("Data"));

    // The spy on Finished is attached before the drop, because the copy completes after the drop
    // returns. The result is true only when DropOnEntry accepts and Finished arrives within 10
    // seconds. A refused drop short-circuits, so the wait is not run.
    const auto drop = [&](const QModelIndex& entry, const std::string& file) {
        QMimeData mime;
        mime.setUrls({QUrl::fromLocalFile(QString::fromStdString(file))});
        // Carried out once the drop has returned.
        QSignalSpy done(m_explorer->findChild<Tallix::LocationDrop*>(), &Tallix::LocationDrop::Finished);
        return TallixTest::DropOnEntry(*m_locations, entry, mime) && done.wait(10000);
    };
    // A settings file is no data; a data folder takes none.
    EXPECT_FALSE(drop(data, m_tree.Path("outside/field.set")));
    EXPECT_FALSE(drop(settings, m_tree.File("outside/x.dat")));
    // Refused drops do not change the current location.
    EXPECT_EQ(m_explorer->CurrentLocation()->Name(), QStringLiteral("Data"));

    // An accepted drop makes its target the current location, listing the dropped file as a third
    // row.
    EXPECT_TRUE(drop(settings, m_tree.Path("outside/field.set")));
    EXPECT_EQ(m_explorer->CurrentLocation()->Name(), QStringLiteral("Logger Settings"));
    EXPECT_EQ(Rows().size(), 3);
    EXPECT_TRUE(ItemRowsInStep(*m_explorer));
    // Onto the current location again: its list follows.
    EXPECT_TRUE(drop(settings, m_tree.Path("outside/field.set")));
    // Dropping the same file again onto the current location adds a fourth row instead of
    // replacing the first copy.
    EXPECT_EQ(Rows().size(), 4);
    EXPECT_TRUE(ItemRowsInStep(*m_explorer));
    // The dropped file is copied; the source stays where it was.
    EXPECT_TRUE(std::filesystem::exists(m_tree.Path("outside/field.set")));
}

} // namespace

namespace {

TEST_F(LocationsExplorerTest, ExitAsksAboutAModifiedSettingsFileAndLocateShowsTheSelection)
{
    m_explorer->CurrentItem()->Name(QStringLiteral("Daily 2"));
    // Closing saves the registry, which asks about the refused file again.
    vtx::test::ScopedPrompter prompter({false});
    QString question;
    // The form's question about the modified file is answered No.
    TallixTest::OnNextModalWindow([&](QWidget* window) {
        auto* box = qobject_cast<QMessageBox*>(window);
        ASSERT_TRUE(box);
        question = box->windowTitle() + "|" + box->text();
        box->button(QMessageBox::No)->click();
    });
    Command("exitToolStripMenuItem")->trigger();
    EXPECT_EQ(question, QStringLiteral("Save Changes...|Do you want to save changes to \nDaily 2 (daily.set)?"));
    EXPECT_TRUE(m_explorer->CurrentItem()->Dirty());
    // After answering No the form closes and the item stays dirty. The registry is still written
    // to locations.xml under the temporary home.
    EXPECT_FALSE(m_form->isVisible());
    ASSERT_EQ(prompter->shown().size(), 1u);
    EXPECT_EQ(prompter->shown()[0].text, "Do you want to save changes to \ndaily.set?");
    EXPECT_TRUE(std::filesystem::exists(m_home.Path(".local/share/Veltrix/Tallix/locations.xml")));

    TallixTest::OpenedUrls opened;
    Command("locateToolStripButton")->trigger();
    m_items->selectAll();
    // Locate with no row selected, and with every row selected, opens the settings folder both
    // times.
    Command("locateToolStripButton")->trigger();
    EXPECT_EQ(opened.Urls(), (QList<QUrl>{QUrl::fromLocalFile(QString::fromStdString(m_tree.Path("settings"))),
                                          QUrl::fromLocalFile(QString::fromStdString(m_tree.Path("settings")))}));
}

} // namespace

namespace {

TEST_F(LocationsExplorerTest, ChangesWaitWhileTheWindowIsDisabled)
{
    const QColor normal = Entry(QStringLiteral("Data")).data(Qt::ForegroundRole).value<QBrush>().color();
    const auto greyed = [&] {
        return Entry(QStringLiteral("Data")).data(Qt::ForegroundRole).value<QBrush>().color() != normal;
    };
    m_form->setEnabled(false);
    // The monitor's report reaches the explorer first, which holds it.
    QSignalSpy reported(m_explorer->findChild<Tallix::FolderMonitor*>(), &Tallix::FolderMonitor::FolderRemoved);
    std::filesystem::rename(m_tree.Path("data"), m_tree.Path("moved"));
    ASSERT_TRUE(reported.wait(10000));
    EXPECT_FALSE(greyed());
    // Re-enabling the window applies the held report at once: the entry is greyed without any
    // further wait.
    m_form->setEnabled(true);
    EXPECT_TRUE(greyed());

    // A disabled window takes no close request.
    m_form->setEnabled(false);
    EXPECT_FALSE(m_form->close());
    m_form->setEnabled(true);
    // The folder is put back, so the location is ready again at TearDown.
    std::filesystem::rename(m_tree.Path("moved"), m_tree.Path("data"));
}

} // namespace

namespace {

TEST_F(LocationsExplorerTest, AFatCardInsertedBecomesAnSdDriveGreyedWhenTakenOut)
{
    auto cards = std::make_shared<vtx::FakeVolumes>();
    // Install returns the volumes it replaced. The destructor reinstalls them when the test ends,
    // even when an ASSERT returns early.
    struct Installed {
        std::shared_ptr<vtx::Volumes> system;
        ~Installed() { vtx::Volumes::Install(system); }
    } installed{vtx::Volumes::Install(cards)};
    auto* monitor = m_explorer->findChild<Tallix::VolumeMonitor*>();
    ASSERT_TRUE(monitor);
    const std::string card = m_tree.Folder("CARD");
    cards->AddCard(m_tree.Folder("STICK"), "STICK", 0x77, "NTFS");
    cards->AddCard(card, "LOGGER", 0x1A2B3C, "FAT32");
    // Of the two cards, only the FAT32 one becomes an SD drive location. The selection stays on
    // Logger Settings.
    monitor->Rescan();

    // Only the FAT card is taken, and it does not take the selection.
    ASSERT_EQ(m_explorer->FindLocations(vtx::SD_DRIVE).size(), 1u);
    const vtx::LocationAdapterPtr drive = m_explorer->FindLocations(vtx::SD_DRIVE)[0];
    EXPECT_EQ(drive->Path(), QString::fromStdString(card));
    const QModelIndex entry = Entry(drive->Name());
    ASSERT_TRUE(entry.isValid()) << drive->Name().toStdString();
    EXPECT_EQ(entry.parent().data().toString(), QStringLiteral("SD Drives"));
    EXPECT_EQ(m_explorer->CurrentLocation()->Name(), QStringLiteral("Logger Settings"));
    const QColor normal = entry.data(Qt::ForegroundRole).value<QBrush>().color();

    Select(drive->Name());
    EXPECT_EQ(m_explorer->CurrentLocation(), drive.get());

    // Taken out: greyed, and the selection moves on to the next entry.
    cards->SetReady(card, false);
    monitor->Rescan();
    const QModelIndex out = Entry(drive->Name());
    ASSERT_TRUE(out.isValid());
    EXPECT_NE(out.data(Qt::ForegroundRole).value<QBrush>().color(), normal);
    EXPECT_EQ(m_explorer->CurrentLocation()->Name(), QStringLiteral("Logger Settings"));

    // Put back: the same entry, restored.
    cards->SetReady(card, true);
    // When the card is put back, no second drive appears, and the entry regains its normal colour.
    monitor->Rescan();
    EXPECT_EQ(m_explorer->FindLocations(vtx::SD_DRIVE).size(), 1u);
    EXPECT_EQ(Entry(drive->Name()).data(Qt::ForegroundRole).value<QBrush>().color(), normal);

    // Another card in the selected drive: its entry, whose tooltip holds the
    // whole text the pane may cut, and its details show the new name.
    Select(drive->Name());
    cards->SetLabel(card, "FIELD");
    // After a relabel, the drive's name starts with the new label, and both the entry's tooltip
    // and the LocationView label follow it. With no item current, the items list stays consistent.
    monitor->Rescan();
    const QString renamed = drive->Name();
    ASSERT_TRUE(renamed.startsWith(QStringLiteral("FIELD["))) << renamed.toStdString();
    const QModelIndex relabelled = Entry(renamed);
    ASSERT_TRUE(relabelled.isValid());
    EXPECT_EQ(relabelled.data(Qt::ToolTipRole).toString(), renamed);
    auto* name = m_form->findChild<QLabel*>(QStringLiteral("lblLocationName"));
    ASSERT_TRUE(name);
    EXPECT_EQ(name->text(), renamed);
    EXPECT_FALSE(m_explorer->CurrentItem());
    EXPECT_TRUE(ItemRowsInStep(*m_explorer));
}

} // namespace

namespace {

// Answers the folder question with a fixed folder.
class ChosenFolder : public Tallix::ExplorerDialogs {
public:
    explicit ChosenFolder(QString folder) : m_folder(std::move(folder)) {}
    QString ChooseFolder(QWidget*, const QString&, const QString&) override { return m_folder; }

private:
    QString m_folder;
};

TEST_F(LocationsExplorerTest, AnAddedFolderIsListedAndSelectedOnceAndWatched)
{
    const QString field = QString::fromStdString(m_tree.Folder("field data"));
    m_tree.File("field data/f.dat");
    // The trailing "/" on the chosen path is dropped: the location's path equals the folder and
    // its entry reads "field data".
    Tallix::ExplorerDialogs::Install(std::make_shared<ChosenFolder>(field + "/"));
    EXPECT_TRUE(m_explorer->AddDataStore());
    const QModelIndex entry = Entry(QStringLiteral("field data"));
    ASSERT_TRUE(entry.isValid());
    EXPECT_EQ(entry.parent().data().toString(), QStringLiteral("Data File Folders"));
    ASSERT_TRUE(m_explorer->CurrentLocation());
    EXPECT_EQ(m_explorer->CurrentLocation()->Path(), field);
    EXPECT_EQ(m_explorer->FindLocations(vtx::DATA_FOLDER).size(), 2u);

    // The same folder again is refused; as a settings folder it is a new location.
    EXPECT_FALSE(m_explorer->AddDataStore());
    EXPECT_TRUE(m_explorer->AddConfigStore());
    EXPECT_EQ(m_explorer->CurrentLocation()->Type(), vtx::SETTINGS_FOLDER);
    // With no override installed, the real folder dialog appears, which the loop below closes
    // through OnNextModalWindow.
    Tallix::ExplorerDialogs::Install(nullptr);

    // Cancel adds nothing.
    Tallix::ExplorerDialogs::Install(std::make_shared<ChosenFolder>(QString()));
    EXPECT_FALSE(m_explorer->AddConfigStore());
    Tallix::ExplorerDialogs::Install(nullptr);
    // So does the folder dialog closed; it is titled by its command.
    QStringList titles;
    for (bool (LocationsExplorer::*add)() : {&LocationsExplorer::AddConfigStore, &LocationsExplorer::AddDataStore}) {
        TallixTest::OnNextModalWindow([&titles](QWidget* dialog) { titles << (dialog ? dialog->windowTitle() : "none"); });
        EXPECT_FALSE((m_explorer->*add)());
    }
    EXPECT_EQ(titles, (QStringList{"Add Settings Folder", "Add Data Folder"}));
    // Four locations: the two from SetUp plus field data added once as data and once as settings.
    EXPECT_EQ(vtx::LocationsManager::instance().GetLocations(0).size(), 4u);

    // Watched like the others: gone from disk, it is greyed.
    const QColor normal = Entry(QStringLiteral("field data")).data(Qt::ForegroundRole).value<QBrush>().color();
    std::filesystem::rename(m_tree.Path("field data"), m_tree.Path("moved"));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return Entry(QStringLiteral("field data")).data(Qt::ForegroundRole).value<QBrush>().color() != normal; },
        2000));
}

// A folder whose name or path the list of locations cannot store is refused
// with the reason, by the command that chose it; nothing is added.
TEST_F(LocationsExplorerTest, AFolderTheRegistryCannotHoldIsRefusedWithTheReason)
{
    const std::size_t before = vtx::LocationsManager::instance().GetLocations(0).size();
    const std::string file = vtx::LocationsManager::instance().StoreFolder() + "/locations.xml";
    const auto read = [&file] {
        std::ifstream in(file, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    // The registry file is read before the attempts so it can be compared byte for byte
    // afterwards: a refusal must not rewrite it.
    const std::string stored = read();
    ASSERT_FALSE(stored.empty());
    // Each folder name holds a character that the expected message calls a control character. The
    // second case puts it in a parent folder, so only the path, not the last name, carries it.
    const std::pair<std::string, bool (LocationsExplorer::*)()> cases[] = {
        {"bell\x07" "folder", &LocationsExplorer::AddDataStore},
        {"esc\x1b" "parent/plain", &LocationsExplorer::AddConfigStore},
    };
    QStringList expectedTitles;
    TallixTest::ModalScript script;
    for (const auto& [relative, add] : cases) {
        SCOPED_TRACE(relative);
        const QString folder = QString::fromStdString(m_tree.Folder(relative));
        Tallix::ExplorerDialogs::Install(std::make_shared<ChosenFolder>(folder));
        // One Ok is queued per case for the refusal message. The message title names the command
        // that chose the folder.
        script.Then(TallixTest::ModalScript::Press(QMessageBox::Ok));
        EXPECT_FALSE((m_explorer->*add)());
        expectedTitles << (add == &LocationsExplorer::AddDataStore ? "Add Data Folder" : "Add Settings Folder");
        ASSERT_EQ(script.texts.size(), expectedTitles.size());
        EXPECT_EQ(script.texts.back(), QStringLiteral("The folder\n%1\ncannot be added: its name or path holds a "
                                                      "character that the list of locations cannot store (a control "
                                                      "character, or text that is not UTF-8).")
                                           .arg(folder));
    }
    Tallix::ExplorerDialogs::Install(nullptr);
    EXPECT_EQ(script.titles, expectedTitles);
    EXPECT_EQ(vtx::LocationsManager::instance().GetLocations(0).size(), before);
    EXPECT_EQ(read(), stored);
}

// A details pane that keeps what it was asked to show.
class ShownDetails : public Tallix::DetailsPane {
public:
    // Records every item it is asked to show, null included, so the order of calls can be checked.
    void ShowDetails(const vtx::LocationItemAdapterPtr& item) override { shown.push_back(item); }

    std::vector<vtx::LocationItemAdapterPtr> shown;
};

TEST(LocationsExplorerPaneTest, WithoutTheWindowTheExplorerTellsItsPaneOfTheSelection)
{
    TallixTest::TempHome home;
    TempTree tree;
    vtx::qrt7700::USB2440QRTConfig settings(vtx::USB2440QRT);
    settings.Name("Daily");
    ASSERT_TRUE(settings.Save(tree.Folder("settings") + "/daily.set"));
    tree.File("data/a.dat");
    vtx::LocationsManager& registry = vtx::LocationsManager::instance();
    registry.Add(std::make_shared<vtx::Repository>("Logger Settings", tree.Path("settings"), vtx::SETTINGS_FOLDER));
    registry.Add(std::make_shared<vtx::Repository>("Data", tree.Path("data"), vtx::DATA_FOLDER));

    // Each location chosen shows its own details while it is read, then its first row's.
    ShownDetails pane;
    LocationsExplorer explorer(std::make_unique<vtx::FakeDeviceMonitor>());
    // The explorer runs without the main form and reports to this pane as its parent.
    explorer.Parent(&pane);
    explorer.Load();
    ASSERT_TRUE(TallixTest::ReadsTakenIn(explorer));
    // Load shows the first location's own details, as null, while it is read, then its first row,
    // Daily: two calls in all.
    ASSERT_EQ(pane.shown.size(), 2u);
    EXPECT_FALSE(pane.shown.front());
    ASSERT_TRUE(pane.shown.back());
    EXPECT_EQ(pane.shown.back()->Name(), QStringLiteral("Daily"));

    const TallixTest::WatchedLists lists(explorer);
    ASSERT_TRUE(lists.locations);
    lists.locations->selectionModel()->select(
        TallixTest::LocationEntry(*lists.locations, QStringLiteral("Data")), QItemSelectionModel::ClearAndSelect);
    ASSERT_TRUE(TallixTest::ReadsTakenIn(explorer));
    // Choosing Data adds the same pair: null while reading, then the explorer's current item.
    ASSERT_EQ(pane.shown.size(), 4u);
    EXPECT_FALSE(pane.shown[2]);
    ASSERT_TRUE(explorer.CurrentItem());
    EXPECT_EQ(pane.shown.back(), explorer.CurrentItem());
    EXPECT_EQ(explorer.CurrentLocation()->Name(), QStringLiteral("Data"));
}

} // namespace

/*
 * Drives the main window as a user would, to check when edited settings get written and what the
 * user is told when writing fails. Each case starts a fresh window over a settings folder holding
 * a.set and b.set. It then types into a grid cell or name box and leaves by some road: shortcut,
 * button, Exit, close box or another item. Answers to the boxes are queued in a ModalScript or a
 * prompter before the step that raises them. Afterwards the file or the logger's stored record is
 * read back. Failures are made by a file-size limit, by a folder standing where the file goes, or
 * by a simulated logger set to fail.
 */
#include "shell/TallixViewForm.h"
#include "shell/explorer/LocationsExplorer.h"

#include "editor/widgets/AIGridModel.h"
#include "editor/widgets/DAQPage.h"
#include "locations/LocationType.h"
#include "logger/USB2440QRTConfig.h"
#include "logger/USB2440QRTDevice.h"
#include "logger/USB2440QRTDeviceConfig.h"

#include "../editor/widgets/GridEditing.h"
#include "../logger/SimulatedLoggers.h"
#include "../support/FileSizeLimit.h"
#include "../support/ScriptedPrompter.h"
#include "ExplorerLists.h"
#include "ModalScript.h"
#include "TempHome.h"
#include "TypedSettings.h"
#include "WindowPrompter.h"
#include "WizardInstalled.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QPointer>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QToolBar>
#include <QTreeView>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

using Tallix::CompanyInfoValues;
using Tallix::TallixViewForm;
using Tallix::qrt7700::AIGridModel;
using Tallix::qrt7700::DAQPage;
using TallixTest::ModalScript;
using TallixTest::WindowPrompter;
using vtx::qrt7700::USB2440QRTConfig;

namespace {

// Clicks the button the toolbar made for the named action, so the click goes through the widget.
// Both the toolbar and the action must exist, since neither lookup is checked.
void ClickToolButton(TallixViewForm& form, const char* name)
{
    auto* toolbar = form.findChild<QToolBar*>(QStringLiteral("toolStrip1"));
    QTest::mouseClick(toolbar->widgetForAction(form.findChild<QAction*>(QLatin1String(name))), Qt::LeftButton);
}

// Clicks the centre of the row's first column in the explorer's item list, making that item
// current as a user's click would.
void ClickItem(TallixViewForm& form, int row)
{
    auto* items = form.Explorer()->findChild<QTreeView*>(QStringLiteral("itemsView"));
    QTest::mouseClick(items->viewport(), Qt::LeftButton, {}, items->visualRect(items->model()->index(row, 0)).center());
}

// Triggers the Exit action itself rather than a menu widget; the tests below expect it to ask
// about unsaved settings before the window closes.
void TriggerExit(TallixViewForm& form)
{
    form.findChild<QAction*>(QStringLiteral("exitToolStripMenuItem"))->trigger();
}

// The main window over the first run's settings folder, which holds a.set
// and b.set; a.set is shown in the editor. Simulated loggers can be attached.
class TallixViewFormSaveTest : public SimulatedLoggers {
protected:
    // Path of a named settings file under the temporary home; Start writes through it and the
    // checks read back through it.
    std::string File(const std::string& name) const
    {
        return m_home.Path("Documents/Veltrix/Tallix/Logger Settings/" + name + ".set");
    }

    // Creates the settings folder and writes a.set and b.set as default records named "Run a" and
    // "Run b", so each call undoes the previous case's saves. It then shows and activates a new
    // window and waits for the first folder read; callers assert that "Run a" is current before
    // they act.
    std::unique_ptr<TallixViewForm> Start()
    {
        std::filesystem::create_directories(std::filesystem::path(File("a")).parent_path());
        for (const char* name : {"a", "b"}) {
            USB2440QRTConfig record(vtx::QRT_7729);
            record.Name(std::string("Run ") + name);
            EXPECT_TRUE(record.Save(File(name)));
        }
        auto form = std::make_unique<TallixViewForm>(CompanyInfoValues{});
        form->show();
        form->activateWindow();
        // An inactive window would leave the key clicks used below, such as Ctrl+S, without their
        // shortcuts.
        EXPECT_TRUE(QTest::qWaitForWindowActive(form.get()));
        // The settings folder chosen at the start is listed once read.
        EXPECT_TRUE(TallixTest::ReadsTakenIn(*form));
        return form;
    }

    // Empty when nothing is current, so a failed check prints a value instead of dereferencing a
    // null item.
    static QString CurrentName(const TallixViewForm& form)
    {
        const vtx::LocationItemAdapterPtr item = form.Explorer()->CurrentItem();
        return item ? item->Name() : QString();
    }

    // Starts an entry in a grid of an editor tab without pressing Enter; the open editor.
    static QLineEdit* Type(TallixViewForm& form, int tab, const char* grid, int row, int column, const QString& text)
    {
        form.findChild<QTabWidget*>(QStringLiteral("tabControl"))->setCurrentIndex(tab);
        auto* view = form.findChild<QTableView*>(QLatin1String(grid));
        EXPECT_TRUE(view) << grid;
        // A missing grid gives a null editor, recorded by the check above; the check below
        // compares a placeholder text so the failure names the cause.
        QLineEdit* editor = view ? TallixTest::Type(view, view->model()->index(row, column), text) : nullptr;
        EXPECT_EQ(editor ? editor->text() : QStringLiteral("(no editor)"), text);
        return editor;
    }

    static std::string SavedName(const std::string& file)
    {
        const auto saved = vtx::Config::Open(file);
        // Reads the label of the first analog input from the file as saved; "(unreadable)" when
        // the file cannot be opened keeps the comparison readable.
        return saved ? saved->AIList()[0]->label : "(unreadable)";
    }

    // Temporary home; the settings folder and the registry file both sit under it.
    TallixTest::TempHome m_home;
};

// A way the user saves or leaves the file shown while a cell is in edit.
struct Step {
    const char* what;
    // Performs the road given the window and the open cell editor; only Ctrl+S needs the editor,
    // to type into it.
    std::function<void(TallixViewForm&, QLineEdit* editor)> take;
};

// Order matters: the first test's questions table is indexed in step with this list, third and
// fourth being Exit and the close box.
const std::vector<Step> SavesAndCloses{
    {"Ctrl+S", [](TallixViewForm&, QLineEdit* editor) { QTest::keyClick(editor, Qt::Key_S, Qt::ControlModifier); }},
    {"Save button", [](TallixViewForm& form, QLineEdit*) { ClickToolButton(form, "saveToolStripButton"); }},
    {"Exit", [](TallixViewForm& form, QLineEdit*) { TriggerExit(form); }},
    {"close box", [](TallixViewForm& form, QLineEdit*) { form.close(); }},
};

TEST_F(TallixViewFormSaveTest, ANameTypedWithoutEnterIsSavedByEveryRoad)
{
    // Exit and the close box ask about the file shown.
    const std::vector<std::pair<QStringList, std::deque<bool>>> questions{
        {{}, {}}, {{}, {}}, {{"Save Changes..."}, {}}, {{"Save Changes..."}, {}}};
    // questions[i] holds the box titles expected for SavesAndCloses[i] and the prompter answers to
    // supply; the prompter lists are all empty, so no prompter question may appear.
    for (std::size_t i = 0; i < SavesAndCloses.size(); ++i) {
        const Step& step = SavesAndCloses[i];
        SCOPED_TRACE(step.what);
        auto form = Start();
        ASSERT_EQ(CurrentName(*form), QStringLiteral("Run a"));
        ModalScript boxes;
        // A Yes is queued only where the Save Changes box is expected, so that box confirms the
        // save.
        if (!questions[i].first.isEmpty())
            boxes.Then(ModalScript::Press(QMessageBox::Yes));
        vtx::test::ScopedPrompter prompter(questions[i].second);
        QLineEdit* editor = Type(*form, 1, "AIGrid", 0, AIGridModel::NameColumn, QStringLiteral("Pump"));
        ASSERT_TRUE(editor);

        // The name is still only in the cell editor; each road must commit it before writing
        // a.set.
        step.take(*form, editor);
        EXPECT_EQ(SavedName(File("a")), "Pump");
        EXPECT_EQ(boxes.titles, questions[i].first);
        EXPECT_EQ(prompter->shown().size(), questions[i].second.size());
        // Exit and the close box leave the window hidden; after Ctrl+S or the Save button the item
        // must be clean and the window is closed to end the case.
        if (form->isVisible()) {
            EXPECT_FALSE(form->Explorer()->CurrentItem()->Dirty());
            EXPECT_TRUE(form->close());
        }
    }
}

TEST_F(TallixViewFormSaveTest, ARefusedEntryStopsSavingClosingAndLeavingIt)
{
    // Two roads beyond saving and closing: Ctrl+Alt+S and making b.set, row 1, current.
    std::vector<Step> steps = SavesAndCloses;
    steps.push_back({"Ctrl+Alt+S", [](TallixViewForm&, QLineEdit* editor) {
                         QTest::keyClick(editor, Qt::Key_S, Qt::ControlModifier | Qt::AltModifier);
                     }});
    steps.push_back({"another item", [](TallixViewForm& form, QLineEdit*) { ClickItem(form, 1); }});
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        auto form = Start();
        ASSERT_EQ(CurrentName(*form), QStringLiteral("Run a"));
        ModalScript boxes;
        vtx::test::ScopedPrompter prompter;
        // The rate stored before the edit, compared afterwards to show the file was not rewritten.
        const double rate = vtx::Config::Open(File("a"))->DAQScan()->postPacerRate;
        // QPointer turns null if the editor or page is destroyed, which the check after the step
        // relies on to see whether the entry survived.
        const QPointer<QLineEdit> editor =
            Type(*form, 2, "ScanGrid", DAQPage::PostTrigger, DAQPage::Rate, QStringLiteral("99999999"));
        ASSERT_TRUE(editor);
        const QPointer<DAQPage> page = form->findChild<DAQPage*>();
        // Nothing is checked before the cell is left.
        ASSERT_TRUE(page->RowErrorText(DAQPage::PostTrigger).isEmpty());

        step.take(*form, editor);
        TallixTest::Settle();
        EXPECT_TRUE(form->isVisible());
        ASSERT_TRUE(page && editor) << "the editor with the entry is still shown";
        EXPECT_FALSE(page->RowErrorText(DAQPage::PostTrigger).isEmpty());
        // The grid's cell editor is still the very editor typed into, so the refused entry was
        // neither committed nor thrown away.
        EXPECT_EQ(form->findChild<QTableView*>(QStringLiteral("ScanGrid"))->findChild<QLineEdit*>(), editor);
        EXPECT_EQ(CurrentName(*form), QStringLiteral("Run a"));
        EXPECT_EQ(vtx::Config::Open(File("a"))->DAQScan()->postPacerRate, rate);
        // No box at all: the refusal stops the road before any Save Changes question.
        EXPECT_TRUE(boxes.titles.isEmpty()) << boxes.titles.join('|').toStdString();

        // Escape drops the refused entry so the window can close without questions.
        QTest::keyClick(editor, Qt::Key_Escape);
        EXPECT_TRUE(form->close());
    }
}

TEST_F(TallixViewFormSaveTest, AFailedSaveSaysWhyKeepsTheFileModifiedAndExitStays)
{
    auto form = Start();
    ASSERT_EQ(CurrentName(*form), QStringLiteral("Run a"));
    ModalScript boxes;
    // Three answers in order: Ok to the error from Ctrl+S, Yes to Exit's Save Changes question,
    // and Ok to the error from that second attempt.
    boxes.Then(ModalScript::Press(QMessageBox::Ok));
    boxes.Then(ModalScript::Press(QMessageBox::Yes));
    boxes.Then(ModalScript::Press(QMessageBox::Ok));
    const std::string before = SavedName(File("a"));
    QLineEdit* editor = Type(*form, 1, "AIGrid", 0, AIGridModel::NameColumn, QStringLiteral("Pump"));
    ASSERT_TRUE(editor);
    const vtx::LocationItemAdapterPtr item = form->Explorer()->CurrentItem();
    {
        // As a full disk does.
        const vtx::test::FileSizeLimit full(16);
        // Inside the block the 16-byte limit makes the write fail; the item must stay dirty rather
        // than be marked saved.
        QTest::keyClick(editor, Qt::Key_S, Qt::ControlModifier);
        EXPECT_TRUE(item->Dirty());
        // Exit asks, tries again on Yes, fails and keeps the window open instead of losing the
        // edit.
        TriggerExit(*form);
        EXPECT_TRUE(form->isVisible());
        EXPECT_TRUE(item->Dirty());
    }
    const QString name = item->DisplayName();
    // The middle box, the question, is checked by title only; both error boxes carry the item's
    // display name in title and text.
    EXPECT_EQ(boxes.titles, (QStringList{"Cannot Save " + name, "Save Changes...", "Cannot Save " + name}));
    const QString message = "Cannot save " + name + ".\n\nFile too large.";
    EXPECT_EQ(boxes.texts.value(0), message);
    EXPECT_EQ(boxes.texts.value(2), message);
    EXPECT_EQ(SavedName(File("a")), before);

    // Nothing was lost: the next try writes it.
    form->findChild<QAction*>(QStringLiteral("saveToolStripMenuItem"))->trigger();
    // The limit ended with the block, so the same edit now reaches the file and the item is clean.
    EXPECT_FALSE(item->Dirty());
    EXPECT_EQ(SavedName(File("a")), "Pump");
    EXPECT_TRUE(form->close());
}

// A logger's edited settings record is asked about at shut-down like a
// folder's file: by the window when it is shown, else with the folders' files.
TEST_F(TallixViewFormSaveTest, ClosingAsksAboutTheLoggersEditedSettings)
{
    struct Case {
        const char* what;
        bool showSettings;  // else the logger's device information is current
        bool answer;
        std::function<void(TallixViewForm&)> close;
    };
    const std::vector<Case> cases{
        {"close box, Yes", true, true, [](TallixViewForm& form) { form.close(); }},
        {"Exit with another item current, No", false, false, TriggerExit},
    };
    // One simulated logger stays attached for both cases; each case first stores a fresh "Run L"
    // record in it.
    vtx::SimulatedLogger logger = Attach("alpha", 252, "SN-0002");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        {
            USB2440QRTConfig record(vtx::QRT_7729);
            record.Name("Run L");
            ASSERT_TRUE(vtx::qrt7700::USB2440QRTDevice::EnumerateDevices().at(0)->SetConfig(
                std::make_shared<USB2440QRTConfig>(record)));
        }
        auto form = Start();
        // With a logger attached the window starts on it, device information current; row 1 is its
        // settings record.
        ASSERT_EQ(form->Explorer()->CurrentLocation()->Type(), vtx::LOGGER_DEVICE);
        ASSERT_EQ(form->Explorer()->CurrentItem()->Type(), vtx::DEVICE_INFO);
        ClickItem(*form, 1);
        ASSERT_EQ(CurrentName(*form), QStringLiteral("Run L"));
        // Appending to the name marks the record dirty, giving "Run L 2".
        QTest::keyClicks(form->findChild<QLineEdit*>(QStringLiteral("txtName")), QStringLiteral(" 2"));
        ASSERT_TRUE(form->Explorer()->CurrentItem()->Dirty());
        // Making the device information current again moves the question from a window box to the
        // prompter, which is why answers are queued differently below.
        if (!c.showSettings)
            ClickItem(*form, 0);

        ModalScript boxes;
        if (c.showSettings)
            boxes.Then(ModalScript::Press(c.answer ? QMessageBox::Yes : QMessageBox::No));
        vtx::test::ScopedPrompter prompter(c.showSettings ? std::deque<bool>{} : std::deque<bool>{c.answer});
        c.close(*form);
        EXPECT_FALSE(form->isVisible());
        // Gathers the one question from wherever it was asked, so both routes are held to the same
        // wording.
        const QStringList questions =
            c.showSettings ? boxes.texts
                           : QStringList{QString::fromStdString(prompter->shown().empty() ? "" : prompter->shown()[0].text)};
        EXPECT_EQ(boxes.titles.size() + prompter->shown().size(), 1);
        ASSERT_EQ(questions.size(), 1);
        EXPECT_TRUE(questions[0].startsWith("Do you want to save changes to \nRun L 2(Log Settings)"))
            << questions[0].toStdString();
        // The window is destroyed before reading the logger, so the record shows only what
        // shut-down wrote: "Run L 2" on Yes, "Run L" on No.
        form.reset();

        const auto stored = vtx::qrt7700::USB2440QRTDevice::EnumerateDevices().at(0)->GetConfig();
        ASSERT_TRUE(stored);
        EXPECT_EQ(stored->Name(), c.answer ? "Run L 2" : "Run L");
    }
}

// A save that fails at shut-down, by the close box or by Exit, of the
// settings shown or of others, keeps the window open with the reason, and the
// edit is still there to be saved by the next close.
TEST_F(TallixViewFormSaveTest, AFailedSaveAtShutDownKeepsTheWindowOpenWithTheReason)
{
    struct Case {
        const char* what;
        bool logger;  // else the settings folder's a.set
        bool shown;   // else another item is current
        std::function<void(TallixViewForm&)> close;
    };
    const std::function<void(TallixViewForm&)> closeBox = [](TallixViewForm& form) { form.close(); };
    const std::vector<Case> cases{
        {"file shown, close box", false, true, closeBox},
        {"file listed, Exit", false, false, TriggerExit},
        {"logger's shown, Exit", true, true, TriggerExit},
        {"logger's listed, close box", true, false, closeBox},
    };
    // Attached on the first logger case and kept for the later one.
    std::optional<vtx::SimulatedLogger> logger;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.logger) {
            if (!logger)
                logger = Attach("alpha", 252, "SN-0002");
            USB2440QRTConfig record(vtx::QRT_7729);
            record.Name("Run L");
            ASSERT_TRUE(vtx::qrt7700::USB2440QRTDevice::EnumerateDevices().at(0)->SetConfig(
                std::make_shared<USB2440QRTConfig>(record)));
        }
        auto form = Start();
        ASSERT_EQ(form->Explorer()->CurrentLocation()->Type(), c.logger ? vtx::LOGGER_DEVICE : vtx::SETTINGS_FOLDER);
        // In the folder a.set is row 0; on a logger row 0 is device information and row 1 the
        // settings. 1 − row below then picks the other of the two.
        const int row = c.logger ? 1 : 0;
        ClickItem(*form, row);
        const vtx::LocationItemAdapterPtr item = form->Explorer()->CurrentItem();
        QTest::keyClicks(form->findChild<QLineEdit*>(QStringLiteral("txtName")), QStringLiteral(" 2"));
        const std::string name = c.logger ? "Run L 2" : "Run a 2";
        ASSERT_EQ(item->Name().toStdString(), name);
        if (!c.shown)
            ClickItem(*form, 1 - row);
        // The failure is set up after the edit: the logger is switched to failing, whose reason is
        // checked below, or a.set is replaced by a folder so its write fails with "Is a
        // directory".
        if (c.logger) {
            Change(*logger, "fail", "writemem");
        } else {
            std::filesystem::remove(File("a"));
            std::filesystem::create_directory(File("a"));
        }

        // Listed items are asked about here in window boxes too, since each case expects "Save
        // Changes..." as the first title in boxes.
        TallixTest::WindowPrompter prompter(form.get());
        ModalScript boxes;
        // Yes to the question and Ok to the error on the failing close; the last Yes answers the
        // question of the second close.
        for (const QMessageBox::StandardButton answer : {QMessageBox::Yes, QMessageBox::Ok, QMessageBox::Yes})
            boxes.Then(ModalScript::Press(answer));
        c.close(*form);
        EXPECT_TRUE(form->isVisible());
        EXPECT_TRUE(item->Dirty());
        // Only two boxes on the failing close: after the error the window neither asks again nor
        // closes.
        ASSERT_EQ(boxes.titles.size(), 2) << boxes.titles.join('|').toStdString();
        EXPECT_EQ(boxes.titles[0], QStringLiteral("Save Changes..."));
        EXPECT_TRUE(boxes.titles[1].startsWith(QStringLiteral("Cannot Save "))) << boxes.titles[1].toStdString();
        const QString reason = c.logger ? QStringLiteral("The logger did not take the settings") : QStringLiteral("Is a directory");
        EXPECT_TRUE(boxes.texts[1].endsWith(".\n\n" + reason + ".")) << boxes.texts[1].toStdString();
        // The error names the item differently: a logger's record by name, the shown file by name
        // and file name, a listed file by file name alone.
        EXPECT_TRUE(boxes.texts[1].startsWith("Cannot save " + QString::fromStdString(c.logger ? name : c.shown ? name + " (a.set)" : "a.set")))
            << boxes.texts[1].toStdString();

        // Put right, the next close saves the edit and ends.
        if (c.logger)
            Change(*logger, "fail", "");
        else
            std::filesystem::remove(File("a"));
        // Second close: one more box, the question, and this time the save succeeds and the window
        // hides.
        c.close(*form);
        EXPECT_FALSE(form->isVisible());
        EXPECT_EQ(boxes.titles.size(), 3);
        // Destroyed before reading back, so the check sees what the close saved.
        form.reset();
        if (c.logger)
            EXPECT_EQ(vtx::qrt7700::USB2440QRTDevice::EnumerateDevices().at(0)->GetConfig()->Name(), name);
        else
            EXPECT_EQ(vtx::Config::Open(File("a"))->Name(), name);
    }
}

// With two loggers of one model attached, a box about the settings of one
// must say which: every way of saving them names the logger by its serial
// number, in the same words as the question at shut-down.
TEST_F(TallixViewFormSaveTest, AFailedSaveToALoggerNamesTheLoggerEveryWay)
{
    struct Way {
        const char* what;
        bool shown;  // else another item is current
        bool asked;  // a question comes first
        std::function<void(TallixViewForm&)> take;
    };
    const std::vector<Way> ways{
        {"Ctrl+S", true, false,
         [](TallixViewForm& form) {
             QTest::keyClick(form.findChild<QLineEdit*>(QStringLiteral("txtName")), Qt::Key_S, Qt::ControlModifier);
         }},
        {"Save button", true, false, [](TallixViewForm& form) { ClickToolButton(form, "saveToolStripButton"); }},
        {"Exit", true, true, TriggerExit},
        {"close box with another item shown", false, true, [](TallixViewForm& form) { form.close(); }},
    };
    // Two loggers of one model; alpha, SN-0002, is the one the window starts on and the one made
    // to fail.
    vtx::SimulatedLogger alpha = Attach("alpha", 252, "SN-0002");
    Attach("beta", 252, "SN-0003");
    for (const Way& way : ways) {
        SCOPED_TRACE(way.what);
        // Every logger gets a record named "Run L", so only the serial number tells their settings
        // apart.
        for (const auto& logger : vtx::qrt7700::USB2440QRTDevice::EnumerateDevices()) {
            USB2440QRTConfig record(vtx::QRT_7729);
            record.Name("Run L");
            ASSERT_TRUE(logger->SetConfig(std::make_shared<USB2440QRTConfig>(record)));
        }
        auto form = Start();
        ASSERT_EQ(form->Explorer()->CurrentLocation()->SerialNo(), QStringLiteral("SN-0002"));
        // The full name every box must use: record name, the current location's name, then the
        // serial number.
        const QString name = "Run L 2(Log Settings) on " + form->Explorer()->CurrentLocation()->Name()
            + ", Serial No.: SN-0002";
        ClickItem(*form, 1);
        QTest::keyClicks(form->findChild<QLineEdit*>(QStringLiteral("txtName")), QStringLiteral(" 2"));
        const vtx::LocationItemAdapterPtr item = form->Explorer()->CurrentItem();
        if (!way.shown)
            ClickItem(*form, 0);
        Change(alpha, "fail", "writemem");

        TallixTest::WindowPrompter prompter(form.get());
        ModalScript boxes;
        if (way.asked)
            boxes.Then(ModalScript::Press(QMessageBox::Yes));
        // Ok answers the error box; for Exit and the close box a Yes to the question is queued
        // ahead of it.
        boxes.Then(ModalScript::Press(QMessageBox::Ok));
        way.take(*form);
        EXPECT_TRUE(form->isVisible());
        EXPECT_TRUE(item->Dirty());
        QStringList titles{"Cannot Save " + name};
        QStringList texts{"Cannot save " + name + ".\n\nThe logger did not take the settings."};
        // When a question is asked it comes first in both lists and names the logger in the same
        // words.
        if (way.asked) {
            titles.prepend(QStringLiteral("Save Changes..."));
            texts.prepend("Do you want to save changes to \n" + name + "?");
        }
        EXPECT_EQ(boxes.titles, titles) << boxes.titles.join('|').toStdString();
        EXPECT_EQ(boxes.texts, texts) << boxes.texts.join('|').toStdString();

        // With the failure lifted, No answers the close's question, so the case ends without
        // saving and the next case starts clean.
        Change(alpha, "fail", "");
        ModalScript answers;
        answers.Then(ModalScript::Press(QMessageBox::No));
        EXPECT_TRUE(form->close());
    }

    // New settings the logger refuses at Finish: the wizard names it too, and stays open.
    const TallixTest::WizardInstalled wizard;
    // The wizard runs as a modal step: it names the settings "Own", goes to the last step and
    // presses Finish, notes whether the dialog is still up, then cancels.
    auto form = Start();
    const QString name = "Own(Log Settings) on " + form->Explorer()->CurrentLocation()->Name() + ", Serial No.: SN-0002";
    Change(alpha, "fail", "writemem");
    bool keptOpen = false;
    ModalScript boxes;
    boxes.Then([&](QWidget* dialog) {
        TallixTest::NameAndGoToLastStep(*dialog, QStringLiteral("Own"));
        QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("btnFinish")), Qt::LeftButton);
        keptOpen = dialog->isVisible();
        QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("btnCancel")), Qt::LeftButton);
    });
    // The error box comes up inside the Finish click, so this queued step answers it and it is
    // recorded as the second title.
    boxes.Then(ModalScript::Press(QMessageBox::Ok));
    ClickToolButton(*form, "newConfigToolStripButton");
    EXPECT_TRUE(keptOpen);
    ASSERT_EQ(boxes.titles.size(), 2) << boxes.titles.join('|').toStdString();
    EXPECT_EQ(boxes.titles[1], "Cannot Save " + name);
    EXPECT_EQ(boxes.texts[1], "Cannot save " + name + ".\n\nThe logger did not take the settings.");
    Change(alpha, "fail", "");
    EXPECT_TRUE(form->close());
}

// A data folder's path rules typed into its view reach the registry file when
// the edit ends, by every way out, and not at each key. A write that fails is
// said once for the change, in the same words whichever way was taken.
TEST_F(TallixViewFormSaveTest, PathRulesReachTheFileWhenTheEditEndsAndAFailureIsSaidOnce)
{
    const std::string registryFile = m_home.Path(".local/share/Veltrix/Tallix/locations.xml");
    // Reads the whole registry file; a missing file gives an empty string.
    const auto stored = [&] {
        std::ifstream in(registryFile, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    // Builds its own WatchedLists each time, so it works on whatever window it is given.
    const auto select = [](TallixViewForm& form, const char* location) {
        const TallixTest::WatchedLists lists(*form.Explorer());
        const QModelIndex entry = TallixTest::LocationEntry(*lists.locations, QString::fromLatin1(location));
        ASSERT_TRUE(entry.isValid()) << location;
        lists.locations->selectionModel()->select(entry, QItemSelectionModel::ClearAndSelect);
    };
    struct WayOut {
        const char* what;
        std::function<void(TallixViewForm&, QLineEdit* box)> take;
    };
    // "a pause in typing" does nothing itself; the wait below must then see the write arrive with
    // no way out taken.
    const std::vector<WayOut> waysOut{
        {"Enter", [](TallixViewForm&, QLineEdit* box) { QTest::keyClick(box, Qt::Key_Return); }},
        {"Tab to the next box", [](TallixViewForm&, QLineEdit* box) { QTest::keyClick(box, Qt::Key_Tab); }},
        {"a pause in typing", [](TallixViewForm&, QLineEdit*) {}},
        {"another location", [&](TallixViewForm& form, QLineEdit*) { select(form, "Logger Settings"); }},
        {"close box", [](TallixViewForm& form, QLineEdit*) { form.close(); }},
        {"Exit", [](TallixViewForm& form, QLineEdit*) { TriggerExit(form); }},
    };
    const std::string failure = "The locations could not be saved to\n" + registryFile + ".";
    // The first pass expects every way out to write, the second expects every one to fail.
    for (const bool fails : {false, true}) {
        for (const WayOut& way : waysOut) {
            SCOPED_TRACE(std::string(way.what) + (fails ? ", write fails" : ""));
            std::filesystem::remove_all(registryFile);
            auto form = Start();
            select(*form, "Data");
            auto* box = form->findChild<QLineEdit*>(QStringLiteral("txtDataBase"));
            ASSERT_TRUE(box);
            // Focus plus select-all makes the typed " run " replace "log"; the file is then
            // expected to hold "run", without the spaces.
            box->setFocus();
            box->selectAll();
            const std::string before = stored();
            ASSERT_NE(before.find("<_logBase>log</_logBase>"), std::string::npos);
            if (fails) {
                // A folder in the file's way makes every write fail, as a full disk would.
                std::filesystem::remove(registryFile);
                std::filesystem::create_directory(registryFile);
            }
            vtx::test::ScopedPrompter prompter;
            QTest::keyClicks(box, QStringLiteral(" run "));
            // Typing alone must leave the file as it was.
            if (!fails)
                EXPECT_EQ(stored(), before) << "written before the edit ended";

            way.take(*form, box);
            if (fails) {
                // Waits for the first failure message, then closes if still open; the count must
                // stay at one.
                ASSERT_TRUE(QTest::qWaitFor([&] { return !prompter->shown().empty(); }, 5000));
                // Leaving again, or closing, says nothing new about the same change.
                if (form->isVisible())
                    EXPECT_TRUE(form->close());
                QCoreApplication::processEvents();
                ASSERT_EQ(prompter->shown().size(), 1u);
                EXPECT_EQ(prompter->shown()[0].text, failure);
                EXPECT_EQ(prompter->shown()[0].caption, "Cannot Save Locations");
                // Removes the folder so the next case starts with no registry file.
                std::filesystem::remove(registryFile);
                continue;
            }
            // Up to five seconds, since after a pause the write comes some time after the last
            // key.
            ASSERT_TRUE(QTest::qWaitFor([&] { return stored().find("<_logBase>run</_logBase>") != std::string::npos; },
                                        5000));
            EXPECT_TRUE(prompter->shown().empty());
            if (form->isVisible())
                EXPECT_TRUE(form->close());
        }
    }

    // An option is written at its click; a failure is said once for each
    // choice, though a date option changes two buttons.
    std::filesystem::remove_all(registryFile);
    auto form = Start();
    select(*form, "Data");
    // The folder replaces the file after the window starts, so every option write fails.
    std::filesystem::remove(registryFile);
    std::filesystem::create_directory(registryFile);
    vtx::test::ScopedPrompter prompter;
    // Two clicks are two choices, hence two messages, though the date option changes two buttons.
    for (const char* option : {"radioSplitDateDir", "radioDoNothing"})
        form->findChild<QRadioButton*>(QLatin1String(option))->click();
    QCoreApplication::processEvents();
    EXPECT_EQ(prompter->shown().size(), 2u);
    EXPECT_TRUE(form->close());
    // Closing adds no third message: nothing new is left to write.
    EXPECT_EQ(prompter->shown().size(), 2u);
}

} // namespace

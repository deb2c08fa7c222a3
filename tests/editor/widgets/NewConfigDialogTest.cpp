/*
 * Drives the new-settings wizard through its buttons, its keys and its child controls found by
 * object name. The tests check the record it makes, where that record is listed, when it is
 * written and what the user is told. NewConfigDialogTest gives each test a settings repository in
 * a temporary tree behind a LocationAdapter, which is disposed in TearDown. Its helpers fill the
 * first step, press buttons, read the Back, Next and Finish states and walk the steps.
 * NewConfigLoggerTest attaches simulated loggers and opens the wizard on their locations, ending
 * with a run by keyboard alone for every model.
 */
#include "editor/widgets/NewConfigDialog.h"

#include "editor/widgets/AIGridModel.h"
#include "editor/widgets/DAQPage.h"
#include "editor/widgets/DeviceTypeSelectPanel.h"
#include "editor/widgets/NewConfigCreator.h"
#include "locations/Repository.h"
#include "logger/USB2440QRTConfig.h"
#include "logger/USB2440QRTDeviceConfig.h"
#include "ui/ConfigCreator.h"
#include "ui/LocationAdapter.h"
#include "ui/StringConversion.h"

#include "../../logger/SimulatedLoggers.h"
#include "../../shell/ModalScript.h"
#include "../../shell/ModalWindow.h"
#include "../../support/TempTree.h"
#include "GridEditing.h"
#include "KeyWalk.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QFontMetrics>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>

#include <filesystem>

using vtx::test::TempTree;
using Settings = vtx::qrt7700::USB2440QRTConfig;

namespace {

// The wizard over a settings folder, with its controls at hand.
class NewConfigDialogTest : public ::testing::Test {
protected:
    // Each test gets a fresh folder, so records one test lists or writes are never seen by the
    // next.
    void SetUp() override
    {
        m_folder = std::make_shared<vtx::Repository>("Settings", m_tree.Folder("settings"), vtx::SETTINGS_FOLDER);
        m_location = std::make_shared<vtx::LocationAdapter>(m_folder);
    }
    // The adapter is disposed after every test, whatever the test did with it.
    void TearDown() override { m_location->Dispose(); }

    // Finds a named child of type T; a missing one is reported with its name as a failure, and the
    // null is still returned to the caller.
    template <class T>
    static T* Child(const QWidget& parent, const char* name)
    {
        T* child = parent.findChild<T*>(QLatin1String(name));
        EXPECT_NE(child, nullptr) << name;
        return child;
    }

    // Sets the first step's fields directly, without key presses; options ticks or unticks all
    // five option boxes together.
    static void FillFirstStep(const QWidget& dialog, const QString& name, const QString& notes, bool options)
    {
        Child<QLineEdit>(dialog, "txtName")->setText(name);
        Child<QPlainTextEdit>(dialog, "txtNotes")->setPlainText(notes);
        for (const char* option :
             {"chkOverwriteWhenFull", "chkHourlyFolders", "chkAutoRestart", "chkAutoStart", "chkUseRelay"})
            Child<QCheckBox>(dialog, option)->setChecked(options);
    }

    static void Press(const QWidget& dialog, const char* button) { Child<QPushButton>(dialog, button)->click(); }

    // Back, Next and Finish enabled.
    static std::array<bool, 3> Buttons(const QWidget& dialog)
    {
        // The order is Back, Next, Finish, the same order as the std::array literals the tests
        // compare with.
        return {Child<QPushButton>(dialog, "btnBack")->isEnabled(), Child<QPushButton>(dialog, "btnNext")->isEnabled(),
                Child<QPushButton>(dialog, "btnFinish")->isEnabled()};
    }

    static std::shared_ptr<Settings> Record(const Tallix::NewConfigDialog& dialog)
    {
        // Null while the wizard has no record yet, or when its record is not a USB2440QRTConfig.
        return std::dynamic_pointer_cast<Settings>(dialog.Config());
    }

    // Presses Next up to the last step and gives the steps' titles with the
    // buttons each step showed.
    static std::vector<std::pair<QString, std::array<bool, 3>>> ForwardToLast(const QWidget& dialog)
    {
        // Next is pressed before each title is read, so the first step is never listed and the
        // last entry is the step on which Next turned disabled.
        std::vector<std::pair<QString, std::array<bool, 3>>> steps;
        while (Child<QPushButton>(dialog, "btnNext")->isEnabled()) {
            Press(dialog, "btnNext");
            // The caption's common prefix is removed so entries compare with bare step titles.
            steps.emplace_back(dialog.windowTitle().remove(QStringLiteral("New Log Settings -- ")), Buttons(dialog));
        }
        return steps;
    }
    static void BackToFirst(const QWidget& dialog)
    {
        // Presses Back until it disables, which on this wizard is the first step.
        while (Child<QPushButton>(dialog, "btnBack")->isEnabled())
            Press(dialog, "btnBack");
    }

    TempTree m_tree;
    std::shared_ptr<vtx::Repository> m_folder;
    std::shared_ptr<vtx::LocationAdapter> m_location;
};

TEST_F(NewConfigDialogTest, FirstStepOffersTheThreeModelsWithTheSevenTwentyNinePreselectedAndNothingChecked)
{
    // Before any Next the wizard has no record, and only Next is enabled.
    Tallix::NewConfigDialog dialog(*m_location);
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("New Log Settings -- Configuring Logging Session..."));
    EXPECT_EQ(Buttons(dialog), (std::array{false, true, false}));
    EXPECT_EQ(dialog.Config(), nullptr);

    auto* targets = Child<QComboBox>(dialog, "cboDeviceType");
    QStringList names;
    for (int index = 0; index < targets->count(); ++index)
        names << targets->itemText(index);
    EXPECT_EQ(names, (QStringList{"ZT-QRT-7725", "ZT-QRT-7727", "ZT-QRT-7729"}));
    EXPECT_EQ(targets->currentText(), QStringLiteral("ZT-QRT-7729"));

    auto* panel = Child<Tallix::DeviceTypeSelectPanel>(dialog, "DeviceTypeSelectPanel");
    EXPECT_EQ(panel->DeviceType(), vtx::QRT_7729);
    // The panel's setter and the combo box follow each other. USB2440QRT is not offered for a
    // folder location, so setting it leaves no model chosen and disables Next.
    panel->DeviceType(vtx::QRT_7725);
    EXPECT_EQ(targets->currentText(), QStringLiteral("ZT-QRT-7725"));
    panel->DeviceType(vtx::USB2440QRT);
    EXPECT_EQ(panel->DeviceType(), std::nullopt);
    EXPECT_FALSE(Child<QPushButton>(dialog, "btnNext")->isEnabled()) << "no model, no Next";
    panel->DeviceType(vtx::QRT_7727);
    EXPECT_TRUE(Child<QPushButton>(dialog, "btnNext")->isEnabled());

    // Every option box starts unticked.
    EXPECT_FALSE(panel->OverwriteWhenFull() || panel->HourlyFolders() || panel->AutoRestart() || panel->AutoStart()
                 || panel->UseRelay());
}

TEST_F(NewConfigDialogTest, NextMakesTheRecordInTheFolderAndFinishWritesIt)
{
    Tallix::NewConfigDialog dialog(*m_location);
    // The notes hold a newline and a tab so the description is shown to keep both unchanged.
    FillFirstStep(dialog, QStringLiteral("Bridge"), QStringLiteral("north pier\n\tgauge 3"), true);
    Press(dialog, "btnNext");

    const std::shared_ptr<Settings> record = Record(dialog);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->DeviceType(), vtx::QRT_7729);
    EXPECT_EQ(record->Name(), "Bridge");
    EXPECT_EQ(record->Description(), "north pier\n\tgauge 3");
    EXPECT_TRUE(record->AutoOverwrite() && record->AutoRestart() && record->HourlyFolders() && record->StartOnPowerUp()
                && record->UseRelay());
    // Next makes the record and lists it in the folder at once, but writes no file until Finish.
    EXPECT_EQ(m_folder->GetConfig(0, vtx::ANY_DEVICE), record) << "the folder lists the record at once";
    EXPECT_FALSE(m_tree.Exists("settings/log_cfg.set")) << "nothing is written before Finish";

    ForwardToLast(dialog);
    Press(dialog, "btnFinish");
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    // Finish saves and clears the dirty flag. The file is read back and matched by GUID, which
    // shows it holds this record.
    EXPECT_FALSE(record->IsDirty());
    const std::shared_ptr<Settings> saved = vtx::Config::Open(m_tree.Path("settings/log_cfg.set"));
    ASSERT_NE(saved, nullptr);
    EXPECT_EQ(saved->GUID(), record->GUID());
    EXPECT_EQ(saved->DeviceType(), vtx::QRT_7729);
    EXPECT_TRUE(saved->UseRelay());
}

// Next and Back take the cell being edited; an entry the cell refuses keeps
// its step, with the cell's error.
TEST_F(NewConfigDialogTest, AStepIsLeftOnlyWithItsOpenCellTaken)
{
    Tallix::NewConfigDialog dialog(*m_location);
    dialog.show();
    dialog.activateWindow();
    // The window must be active so that the keys typed below reach the grid.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    Press(dialog, "btnNext");
    auto* names = Child<QTableView>(dialog, "AIGrid");
    // Type leaves the name cell's editor open with Pump in it, without Enter, so the following
    // Next has to take the open entry for the label to reach the record.
    ASSERT_TRUE(TallixTest::Type(names, names->model()->index(0, Tallix::qrt7700::AIGridModel::NameColumn),
                                 QStringLiteral("Pump")));
    Press(dialog, "btnNext");
    EXPECT_EQ(Record(dialog)->AIList()[0]->label, "Pump");

    // Two more steps lead to the acquisition page, whose title is kept to tell whether a press
    // left it.
    Press(dialog, "btnNext");
    Press(dialog, "btnNext");
    const QString acquisition = dialog.windowTitle();
    auto* page = Child<Tallix::qrt7700::DAQPage>(dialog, "DAQPage");
    const QModelIndex rate = page->Grid()->model()->index(Tallix::qrt7700::DAQPage::PostTrigger,
                                                          Tallix::qrt7700::DAQPage::Rate);
    for (const char* button : {"btnNext", "btnBack"}) {
        SCOPED_TRACE(button);
        // The same refused value is typed into the post-trigger rate cell before Next and again
        // before Back.
        QLineEdit* refused = TallixTest::Type(page->Grid(), rate, QStringLiteral("99999999"));
        ASSERT_TRUE(refused);
        // The press keeps the step, puts the cell's error on the row and leaves the same editor
        // open; Escape then drops the entry so that the next round starts from a closed cell.
        Press(dialog, button);
        EXPECT_EQ(dialog.windowTitle(), acquisition);
        EXPECT_FALSE(page->RowErrorText(Tallix::qrt7700::DAQPage::PostTrigger).isEmpty());
        TallixTest::Settle();
        EXPECT_EQ(page->Grid()->findChild<QLineEdit*>(), refused);
        QTest::keyClick(refused, Qt::Key_Escape);
    }
    // With the refused entry dropped, Next leaves the step.
    Press(dialog, "btnNext");
    EXPECT_NE(dialog.windowTitle(), acquisition);
    Press(dialog, "btnCancel");
}

TEST_F(NewConfigDialogTest, APastedNameIsCutToWhatTheFileKeepsAndSavedAsShown)
{
    Tallix::NewConfigDialog dialog(*m_location);
    dialog.show();
    auto* name = Child<QLineEdit>(dialog, "txtName");
    // insert() acts as a paste; the 300 characters are cut to the 253 the name field accepts.
    name->insert(QString(300, QLatin1Char('n')));
    EXPECT_EQ(name->text(), QString(253, QLatin1Char('n')));
    ForwardToLast(dialog);
    Press(dialog, "btnFinish");
    const std::shared_ptr<Settings> saved = vtx::Config::Open(m_tree.Path("settings/log_cfg.set"));
    ASSERT_NE(saved, nullptr);
    // The name the file holds is the one shown in the field, converted with StlString.
    EXPECT_EQ(saved->Name(), vtx::StlString(name->text()));
}

TEST_F(NewConfigDialogTest, EscapeAsksBeforeItDropsWhatTheUserEntered)
{
    {
        Tallix::NewConfigDialog untouched(*m_location);
        untouched.show();
        // The script exists before Escape so that any box would be recorded; with nothing entered
        // none appears and the dialog closes.
        TallixTest::ModalScript script;
        QTest::keyClick(&untouched, Qt::Key_Escape);
        EXPECT_FALSE(untouched.isVisible()) << "nothing entered, nothing asked";
        EXPECT_TRUE(script.titles.isEmpty());
    }
    Tallix::NewConfigDialog dialog(*m_location);
    dialog.show();
    auto* name = Child<QLineEdit>(dialog, "txtName");
    name->setFocus();
    QTest::keyClicks(name, QStringLiteral("Bridge"));
    TallixTest::ModalScript script;
    // No keeps the dialog open with the typed name intact.
    script.Then(TallixTest::ModalScript::Press(QMessageBox::No));
    QTest::keyClick(name, Qt::Key_Escape);
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(script.texts, QStringList{QStringLiteral("Do you want to discard the new settings?")});
    EXPECT_EQ(name->text(), QStringLiteral("Bridge"));

    // Once Next has made the record, Yes closes the dialog as rejected and the record is taken
    // back out of the folder's list.
    Press(dialog, "btnNext");
    ASSERT_NE(Record(dialog), nullptr);
    script.Then(TallixTest::ModalScript::Press(QMessageBox::Yes));
    QTest::keyClick(&dialog, Qt::Key_Escape);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    // The texts hold both questions, the one answered No and the one answered Yes.
    EXPECT_EQ(script.texts.size(), 2);
    EXPECT_EQ(m_folder->GetConfigCount(vtx::ANY_DEVICE), 0) << "the dropped record is not left listed";
}

TEST_F(NewConfigDialogTest, SettingStepsFollowInOrderAndOnlyTheLastOffersFinish)
{
    Tallix::NewConfigDialog dialog(*m_location);
    dialog.show();
    // The title after each Next: only the last step disables Next and enables Finish, and Back is
    // enabled on every step after the first.
    const std::vector<std::pair<QString, std::array<bool, 3>>> steps{
        {"Configuring Analog Inputs...", {true, true, false}},
        {"Configuring Counter Inputs...", {true, true, false}},
        {"Configuring Digital Inputs...", {true, true, false}},
        {"Configuring Acquisition Startup, Timing and Duration...", {true, true, false}},
        {"Configuring Event Recording...", {true, false, true}},
    };
    EXPECT_EQ(ForwardToLast(dialog), steps);

    // One Back from the last step returns to acquisition with Next enabled again and Finish
    // disabled.
    Press(dialog, "btnBack");
    EXPECT_EQ(dialog.windowTitle(),
              QStringLiteral("New Log Settings -- Configuring Acquisition Startup, Timing and Duration..."));
    EXPECT_EQ(Buttons(dialog), (std::array{true, true, false}));
    dialog.close();
}

// The caption, drawn by the window manager in about the dialog's bold font
// beside an icon and three buttons, is not cut at any step, the window keeps
// its size from step to step, and it fits a 1024x600 screen.
TEST_F(NewConfigDialogTest, EveryCaptionFitsTheWindowWhichFitsASmallScreen)
{
    Tallix::NewConfigDialog dialog(*m_location);
    dialog.show();
    QFont bold = dialog.font();
    bold.setBold(true);
    // The first step's size is the one every later step must keep; it must fit 1024 pixels wide
    // and 600 high less 40.
    const QSize size = dialog.size();
    EXPECT_LE(size.width(), 1024);
    EXPECT_LE(size.height(), 600 - 40);
    do {
        // Events are processed before each check so the step's caption and layout have settled.
        QCoreApplication::processEvents();
        EXPECT_EQ(dialog.size(), size) << dialog.windowTitle().toStdString();
        // The caption's width in the bold font plus room for an icon and three buttons must fit
        // inside the dialog's width.
        EXPECT_GE(dialog.width(), QFontMetrics(bold).horizontalAdvance(dialog.windowTitle()) + 4 * 24)
            << dialog.windowTitle().toStdString();
        Press(dialog, "btnNext");
    } while (Child<QPushButton>(dialog, "btnNext")->isEnabled());
    dialog.close();
}

TEST_F(NewConfigDialogTest, SameModelOnTheNextPassKeepsRecordAndPagesAnotherModelStartsAfresh)
{
    Tallix::NewConfigDialog dialog(*m_location);
    dialog.show();
    // The first pass goes to the last step, so every page is built over the first record;
    // unticking chkButtonPress writes straight into it.
    FillFirstStep(dialog, QStringLiteral("First"), QStringLiteral("a"), true);
    ForwardToLast(dialog);
    const std::shared_ptr<Settings> first = Record(dialog);
    ASSERT_NE(first, nullptr);
    Child<QCheckBox>(dialog, "chkButtonPress")->setChecked(false);
    ASSERT_FALSE(first->EventConfig()->onButtonPress);

    BackToFirst(dialog);
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("New Log Settings -- Configuring Logging Session..."));
    EXPECT_EQ(Buttons(dialog), (std::array{false, true, false}));
    EXPECT_EQ(Child<QLineEdit>(dialog, "txtName")->text(), QStringLiteral("First")) << "going back keeps the entries";
    FillFirstStep(dialog, QStringLiteral("Renamed"), QStringLiteral("b"), false);
    ForwardToLast(dialog);
    // With the same model, the second pass keeps the same record object and writes the first
    // step's new values into it.
    EXPECT_EQ(Record(dialog), first);
    EXPECT_EQ(first->Name(), "Renamed");
    EXPECT_EQ(first->Description(), "b");
    EXPECT_FALSE(first->AutoOverwrite() || first->AutoRestart() || first->UseRelay());
    EXPECT_FALSE(Child<QCheckBox>(dialog, "chkButtonPress")->isChecked()) << "the later steps keep their entries";

    BackToFirst(dialog);
    // Choosing another model replaces the record. The new one's pages show its own defaults, and
    // the folder lists only the new record.
    Child<Tallix::DeviceTypeSelectPanel>(dialog, "DeviceTypeSelectPanel")->DeviceType(vtx::QRT_7725);
    ForwardToLast(dialog);
    const std::shared_ptr<Settings> second = Record(dialog);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(second, first);
    EXPECT_EQ(second->DeviceType(), vtx::QRT_7725);
    EXPECT_EQ(second->Name(), "Renamed");
    EXPECT_TRUE(Child<QCheckBox>(dialog, "chkButtonPress")->isChecked()) << "new pages show the new record";
    EXPECT_TRUE(second->EventConfig()->onButtonPress);
    EXPECT_EQ(m_folder->GetConfigCount(vtx::ANY_DEVICE), 1) << "the record of the other model is taken back";
    EXPECT_EQ(m_folder->GetConfig(0, vtx::ANY_DEVICE), second);
    dialog.close();
}

TEST_F(NewConfigDialogTest, ALocationWithoutSettingsKeepsTheFirstStepAndSays)
{
    // A data folder, where the wizard cannot make settings.
    auto data = std::make_shared<vtx::LocationAdapter>(
        std::make_shared<vtx::Repository>("Data", m_tree.Folder("data"), vtx::DATA_FOLDER));
    Tallix::NewConfigDialog dialog(*data);
    QString message;
    // The handler keeps the text of the message box that the Next press opens.
    TallixTest::OnNextModalWindow([&](QWidget* box) {
        if (auto* messageBox = qobject_cast<QMessageBox*>(box))
            message = messageBox->text();
    });
    Press(dialog, "btnNext");
    EXPECT_EQ(message, QStringLiteral("The new settings could not be made in this location."));
    // After the failure the wizard has no record and stays on its first step with the first step's
    // buttons.
    EXPECT_EQ(dialog.Config(), nullptr);
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("New Log Settings -- Configuring Logging Session..."));
    EXPECT_EQ(Buttons(dialog), (std::array{false, true, false}));
    data->Dispose();
}

// Finish says why it cannot save and keeps the wizard open with what was
// entered; once the cause is put right, Finish saves.
TEST_F(NewConfigDialogTest, AFailedSaveOnFinishSaysWhyAndKeepsTheWizardOpen)
{
    Tallix::NewConfigDialog dialog(*m_location);
    dialog.show();
    // The name is kept for the box's title, which is built from it and from the file name.
    Child<QLineEdit>(dialog, "txtName")->setText(QStringLiteral("Kept"));
    ForwardToLast(dialog);
    Child<QCheckBox>(dialog, "chkButtonPress")->setChecked(true);
    // The folder is replaced by a file: nothing can be written there now.
    std::filesystem::remove_all(m_tree.Path("settings"));
    m_tree.File("settings");

    QString title;
    QString message;
    // Records the title and text of the box Finish opens; a null widget leaves the title empty.
    TallixTest::OnNextModalWindow([&](QWidget* box) {
        title = box ? box->windowTitle() : QString();
        if (auto* messageBox = qobject_cast<QMessageBox*>(box))
            message = messageBox->text();
    });
    Press(dialog, "btnFinish");
    const QString name = QStringLiteral("Kept (log_cfg.set)");
    EXPECT_EQ(title, "Cannot Save " + name);
    // Only the first line of the text is checked; the reason that follows it is not.
    EXPECT_TRUE(message.startsWith("Cannot save " + name + ".\n\n")) << message.toStdString();
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_NE(dialog.result(), QDialog::Accepted);
    // The wizard stays on the last step with Back and Finish enabled and the ticked box kept.
    EXPECT_EQ(Buttons(dialog), (std::array{true, false, true}));
    EXPECT_TRUE(Child<QCheckBox>(dialog, "chkButtonPress")->isChecked());

    // With the folder back in place, a second Finish saves a record that still has the box ticked
    // from before the failure.
    std::filesystem::remove(m_tree.Path("settings"));
    m_tree.Folder("settings");
    Press(dialog, "btnFinish");
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    const auto saved = std::dynamic_pointer_cast<Settings>(vtx::Config::Open(m_tree.Path("settings/log_cfg.set")));
    ASSERT_TRUE(saved);
    EXPECT_TRUE(saved->EventConfig()->onButtonPress);
}

TEST_F(NewConfigDialogTest, TheNewCommandRunsTheWizardCancelGivesNothingFinishTheNewRow)
{
    // Installs the wizard as the creator behind Add, so Add on a location runs it; it is
    // uninstalled before the first assertion that could end the test early.
    vtx::ConfigCreator::Install(std::make_shared<Tallix::NewConfigCreator>());

    // Next makes the record and Cancel drops it, so Add gives null, writes no file and leaves
    // nothing listed.
    TallixTest::OnNextModalWindow([](QWidget* dialog) {
        ASSERT_NE(qobject_cast<Tallix::NewConfigDialog*>(dialog), nullptr);
        FillFirstStep(*dialog, QStringLiteral("Dropped"), QString(), false);
        Press(*dialog, "btnNext");
        Press(*dialog, "btnCancel");
    });
    EXPECT_EQ(m_location->Add(vtx::SETTINGS_FILE), nullptr);
    EXPECT_FALSE(m_tree.Exists("settings/log_cfg.set"));
    EXPECT_EQ(m_folder->GetConfigCount(vtx::ANY_DEVICE), 0) << "the cancelled record is not left listed";

    // Run to the end with Finish, Add gives a row for the written file named Kept.
    TallixTest::OnNextModalWindow([](QWidget* dialog) {
        FillFirstStep(*dialog, QStringLiteral("Kept"), QString(), false);
        ForwardToLast(*dialog);
        Press(*dialog, "btnFinish");
    });
    const vtx::LocationItemAdapterPtr row = m_location->Add(vtx::SETTINGS_FILE);
    vtx::ConfigCreator::Install(nullptr);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->Item()->Name(), "Kept");
    EXPECT_TRUE(std::filesystem::exists(row->Item()->FilePath()));
}

TEST(NewConfigDialogPlacementTest, OpensUpAndLeftOfTheMainWindow)
{
    // Pairs of the main window's position and the dialog position expected for it.
    const std::pair<QPoint, QPoint> cases[] = {
        {{40, 20}, {10, 10}}, {{120, 60}, {70, 10}}, {{51, 31}, {1, 1}}, {{50, 30}, {20, 15}}, {{0, 7}, {0, 3}}};
    for (const auto& [main, dialog] : cases)
        EXPECT_EQ(Tallix::NewConfigDialog::PlaceBelowMainWindow(main), dialog) << main.x() << "," << main.y();

    TempTree tree;
    vtx::LocationAdapter location(std::make_shared<vtx::Repository>("S", tree.Folder("s"), vtx::SETTINGS_FOLDER));
    QWidget mainWindow;
    // The main window is set up under the object name the wizard looks for, at the (120, 60) case,
    // so the shown dialog must land at (70, 10).
    mainWindow.setObjectName(QStringLiteral("TallixViewForm"));
    mainWindow.move(120, 60);
    mainWindow.show();
    Tallix::NewConfigDialog dialog(location);
    dialog.show();
    EXPECT_EQ(dialog.pos(), QPoint(70, 10));
    dialog.close();
    location.Dispose();
}

// An attached logger as the target: its own model preselected, Finish writes into its memory.
class NewConfigLoggerTest : public SimulatedLoggers {
protected:
    std::shared_ptr<vtx::LocationAdapter> Logger()
    {
        // A location over whichever attached board Device::Create finds; a null location fails the
        // test.
        auto logger = std::make_shared<vtx::LocationAdapter>(Device::Create(Device::AnyBoard, ""));
        EXPECT_NE(logger->Loc(), nullptr);
        return logger;
    }
    // A ZT-USB-2440-QRT and a logger of a model the device type list does
    // not name, attached: their locations, in that order.
    std::pair<std::shared_ptr<vtx::LocationAdapter>, std::shared_ptr<vtx::LocationAdapter>> UsbAndUnnamed()
    {
        Attach("usb", vtx::USB2440QRT, "SN-2440");
        Attach("old", vtx::VAR2440OZAR, "SN-2438");
        // Each call takes the next board in search order, so which of the two comes first is not
        // fixed; the swap below puts the USB logger first.
        std::shared_ptr<vtx::LocationAdapter> usb = Logger();
        std::shared_ptr<vtx::LocationAdapter> old = Logger();
        // The boards are searched model by model.
        if (std::dynamic_pointer_cast<Device>(usb->Loc())->PID() != vtx::USB2440QRT)
            std::swap(usb, old);
        return {usb, old};
    }
};

TEST_F(NewConfigLoggerTest, PreselectsTheLoggersModelAndFinishWritesTheSettingsIntoIt)
{
    // A 7727 attached alone, so the wizard's location is that logger.
    Attach("bench", vtx::QRT_7727, "SN-0727");
    const std::shared_ptr<vtx::LocationAdapter> logger = Logger();
    {
        Tallix::NewConfigDialog dialog(*logger);
        auto* panel = dialog.findChild<Tallix::DeviceTypeSelectPanel*>();
        ASSERT_NE(panel, nullptr);
        EXPECT_EQ(panel->DeviceType(), vtx::QRT_7727);
        dialog.findChild<QLineEdit*>(QStringLiteral("txtName"))->setText(QStringLiteral("On the bench"));
        auto* next = dialog.findChild<QPushButton*>(QStringLiteral("btnNext"));
        // Next is pressed until it disables, then Finish writes the settings into the logger.
        next->click();
        while (next->isEnabled())
            next->click();
        dialog.findChild<QPushButton*>(QStringLiteral("btnFinish"))->click();
        ASSERT_NE(dialog.Config(), nullptr);
        // After Finish the record is no longer dirty, which shows it was saved.
        EXPECT_FALSE(dialog.Config()->IsDirty());
    }
    // The location is disposed and made again so that the settings are read back from the logger,
    // not from the wizard's record.
    logger->Dispose();

    const std::shared_ptr<vtx::LocationAdapter> again = Logger();
    const auto stored = std::dynamic_pointer_cast<Device>(again->Loc())->GetConfig();
    ASSERT_NE(stored, nullptr);
    EXPECT_EQ(stored->DeviceType(), vtx::QRT_7727);
    EXPECT_EQ(stored->Name(), "On the bench");
    again->Dispose();
}

TEST_F(NewConfigLoggerTest, TheUSBLoggerIsOfferedItsOwnModelAndAModelWithoutANameNothing)
{
    const auto [usb, old] = UsbAndUnnamed();
    {
        Tallix::NewConfigDialog dialog(*usb);
        auto* targets = dialog.findChild<QComboBox*>(QStringLiteral("cboDeviceType"));
        // The USB logger adds its own model to the three QRT entries, and that model is current.
        EXPECT_EQ(targets->count(), 4);
        EXPECT_EQ(targets->currentText(), QStringLiteral("ZT-USB-2440-QRT"));
        EXPECT_EQ(dialog.findChild<Tallix::DeviceTypeSelectPanel*>()->DeviceType(), vtx::USB2440QRT);
        EXPECT_TRUE(dialog.findChild<QPushButton*>(QStringLiteral("btnNext"))->isEnabled());
    }
    {
        // The device type list has no entry for this model.
        Tallix::NewConfigDialog dialog(*old);
        auto* panel = dialog.findChild<Tallix::DeviceTypeSelectPanel*>();
        // For the unnamed model the list keeps its three entries with nothing chosen, so Next
        // stays disabled until a model is set.
        EXPECT_EQ(dialog.findChild<QComboBox*>(QStringLiteral("cboDeviceType"))->count(), 3);
        EXPECT_EQ(panel->DeviceType(), std::nullopt);
        EXPECT_FALSE(dialog.findChild<QPushButton*>(QStringLiteral("btnNext"))->isEnabled());
        panel->DeviceType(vtx::QRT_7729);
        EXPECT_TRUE(dialog.findChild<QPushButton*>(QStringLiteral("btnNext"))->isEnabled());
    }
    usb->Dispose();
    old->Dispose();
}

// The wizard by keys alone, for every model it makes settings for, on the
// location that offers it: each step opens with its first field focused; Tab
// walks its controls as drawn, every cell of a grid, and goes on to the
// buttons; Return outside the grids and the notes presses the default button,
// "Next >>" and at last "Finish"; the notes keep Tab, Ctrl+Tab leaves them.
TEST_F(NewConfigLoggerTest, EveryModelIsSetUpToFinishByKeysAlone)
{
    using TallixTest::FocusName;
    using TallixTest::Line;
    // A settings folder beside the two loggers, where the three QRT models are made.
    TempTree tree;
    auto folder = std::make_shared<vtx::LocationAdapter>(
        std::make_shared<vtx::Repository>("Settings", tree.Folder("settings"), vtx::SETTINGS_FOLDER));
    const auto [usb, old] = UsbAndUnnamed();

    struct Model {
        const char* what;
        vtx::LocationAdapter& location;
        // Keys that choose the model in the "Settings Target:" list.
        std::vector<Qt::Key> choose;
        vtx::eDeviceType made;
    };
    // The choose keys move from the list's starting entry: End from no selection reaches the 7729,
    // and Up once or twice from the 7729 reaches the 7727 or the 7725.
    const Model models[] = {
        {"ZT-USB-2440-QRT, its own logger", *usb, {}, vtx::USB2440QRT},
        {"a logger of a model the list does not name", *old, {Qt::Key_End}, vtx::QRT_7729},
        {"ZT-QRT-7725", *folder, {Qt::Key_Up, Qt::Key_Up}, vtx::QRT_7725},
        {"ZT-QRT-7727", *folder, {Qt::Key_Up}, vtx::QRT_7727},
        {"ZT-QRT-7729", *folder, {}, vtx::QRT_7729},
    };
    const QString name = QStringLiteral("Bench");
    const QString notes = QStringLiteral("north pier");
    for (const Model& model : models) {
        SCOPED_TRACE(model.what);
        // The 7725's last step has no digital event box.
        const bool reduced = model.made == vtx::QRT_7725;
        Tallix::NewConfigDialog dialog(model.location);
        dialog.show();
        dialog.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
        const auto step = [&dialog] { return dialog.windowTitle().remove(QStringLiteral("New Log Settings -- ")); };

        EXPECT_EQ(FocusName(), "cboDeviceType");
        for (Qt::Key key : model.choose)
            QTest::keyClick(QApplication::focusWidget(), key);
        // The walk stops at the notes, because from there Tab is typed into them.
        EXPECT_EQ(Line(TallixTest::WalkForward(QStringLiteral("txtNotes"))),
                  Line({"cboDeviceType", "txtName", "chkOverwriteWhenFull", "chkHourlyFolders", "chkAutoRestart",
                        "chkAutoStart", "chkUseRelay", "txtNotes"}));
        // Tab and Return typed into the notes stay there as text, which is why the description
        // ends with a tab and a newline.
        QTest::keyClicks(QApplication::focusWidget(), notes);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        EXPECT_EQ(FocusName(), "txtNotes");
        // Ctrl+Tab leaves the notes for the Next button.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, Qt::ControlModifier);
        EXPECT_EQ(FocusName(), "btnNext");
        // Round the buttons to the name, which Return takes on.
        EXPECT_EQ(Line(TallixTest::WalkForward(QStringLiteral("txtName"))),
                  Line({"btnNext", "btnCancel", "cboDeviceType", "txtName"}));
        // Return from the name presses the default button, Next.
        QTest::keyClicks(QApplication::focusWidget(), name);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);

        struct Step {
            QString title;
            QStringList stops;
        };
        const QStringList buttons{"btnBack", "btnNext"};
        // Each step's stops in Tab order, with a grid's cell count in brackets, ending with the
        // buttons; the last step has Back, Cancel and Finish.
        const Step steps[] = {
            {"Configuring Analog Inputs...", QStringList{"AIGrid[96]"} + buttons},
            {"Configuring Counter Inputs...",
             QStringList{"CIModeGrid[24]", "CIIndexGrid[24]", "rbDecimal", "CIDebounceGrid[24]"} + buttons},
            {"Configuring Digital Inputs...", QStringList{"DIGrid[4]"} + buttons},
            {"Configuring Acquisition Startup, Timing and Duration...",
             QStringList{"ScanGrid[6]", "chkOutputPacer", "chkTimeStamps", "cbTimeStamps", "cbTriggerType"}
                 + buttons},
            {"Configuring Event Recording...",
             QStringList{"chkButtonPress", "chkScanTrigger"} + (reduced ? QStringList() : QStringList{"chkDigitalEvent"})
                 + QStringList{"btnBack", "btnCancel", "btnFinish"}},
        };
        for (const Step& expected : steps) {
            ASSERT_EQ(step(), expected.title);
            // The cell count is cut from the first stop because FocusName gives the bare name.
            const QString first = expected.stops.front().section('[', 0, 0);
            EXPECT_EQ(FocusName(), first.toStdString());
            if (first.endsWith(QStringLiteral("Grid"))) {
                // A grid keeps Return.
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
                EXPECT_EQ(step(), expected.title);
                EXPECT_EQ(FocusName(), first.toStdString());
            }
            // The walk ends on the step's last button, the one the Return below presses.
            EXPECT_EQ(Line(TallixTest::WalkForward(expected.stops.back())), Line(expected.stops));
            // On steps that end with Back and Next, the third stop from the end is the last
            // control before the buttons; on the last step it is btnBack, never a grid.
            const QString last = expected.stops[expected.stops.size() - 3].section('[', 0, 0);
            if (last.endsWith(QStringLiteral("Grid"))) {
                // Back into the step's last grid: Ctrl+Tab leaves it for the buttons.
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
                EXPECT_EQ(FocusName(), last.toStdString());
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, Qt::ControlModifier);
                EXPECT_EQ(FocusName(), "btnBack");
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
                EXPECT_EQ(FocusName(), "btnNext");
            }
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        }

        // Return on the last step pressed Finish, which accepts and saves.
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
        const std::shared_ptr<vtx::Config> made = dialog.Config();
        ASSERT_NE(made, nullptr);
        EXPECT_EQ(made->DeviceType(), model.made);
        EXPECT_EQ(made->Name(), vtx::StlString(name));
        // The tab and newline typed into the notes earlier are kept at the end of the description.
        EXPECT_EQ(made->Description(), vtx::StlString(notes + "\t\n"));
        EXPECT_FALSE(made->IsDirty()) << "saved";
    }
    // Every location used in the loop is disposed once all models are done.
    usb->Dispose();
    old->Dispose();
    folder->Dispose();
}

} // namespace

#include "shell/TallixViewForm.h"
#include "shell/explorer/ItemRowDelegate.h"
#include "shell/explorer/LocationsExplorer.h"
#include "shell/explorer/VolumeMonitor.h"

#include "../logger/SimulatedLoggers.h"
#include "locations/DeviceStorage.h"
#include "locations/LocationsManager.h"
#include "locations/Repository.h"
#include "logger/USB2440QRTConfig.h"
#include "mkdat/DatFileWriter.h"

#include "../support/FakeDeviceMonitor.h"
#include "../support/FakeVolumes.h"
#include "../support/TempTree.h"
#include "ExplorerLists.h"
#include "ItemRowsInStep.h"
#include "ModalScript.h"
#include "PostedEvents.h"
#include "StartedWindow.h"
#include "TempHome.h"
#include "WindowPrompter.h"
#include "WizardInstalled.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QBrush>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTreeView>

#include <functional>
#include <memory>
#include <string>

using TallixTest::ItemRowsInStep;
using TallixTest::ModalScript;

// A card taken out or a logger unplugged: the window tells which settings
// edits went with it, reads the card mounted next anew even when it learns of
// the swap late, and shows a card that stopped answering as no card.
namespace {

const QString ChangesLost = QStringLiteral("Changes Lost");

class RemovedMediaTest : public SimulatedLoggers, protected TallixTest::StartedWindow {
protected:
    void SetUp() override
    {
        SimulatedLoggers::SetUp();
        m_card = m_tree.Folder("CARD");
        m_tree.Folder("data");
        WriteSettings("Daily");
        Record("CARD/log00001.dat", "First");
    }

    void TearDown() override
    {
        CloseWindow();
        if (m_installed)
            vtx::Volumes::Install(m_previous);
        SimulatedLoggers::TearDown();
    }

    // Starts the window over a data folder and the card's drive; cards have
    // unique mount ids unless told otherwise.
    void Start(bool uniqueMountIds = true)
    {
        m_volumes = std::make_shared<vtx::FakeVolumes>(uniqueMountIds);
        m_volumes->AddCard(m_card, "LOGGER", 0x1A2B3C);
        m_previous = vtx::Volumes::Install(m_volumes);
        m_installed = true;
        Launch({std::make_shared<vtx::Repository>("Data", m_tree.Path("data"), vtx::DATA_FOLDER),
                std::make_shared<vtx::DeviceStorage>("LOGGER", m_card, vtx::QRT_7729)});
        m_monitor = m_explorer ? m_explorer->findChild<Tallix::VolumeMonitor*>() : nullptr;
        ASSERT_TRUE(m_monitor);
    }

    void WriteSettings(const std::string& name)
    {
        vtx::qrt7700::USB2440QRTConfig settings(vtx::QRT_7729);
        settings.Name(name);
        ASSERT_TRUE(settings.Save(m_card + "/log_cfg.set"));
    }

    void Record(const std::string& relative, const std::string& name)
    {
        mkdat::DatDescription description;
        description.name = name;
        description.scans = 5;
        std::string error;
        ASSERT_TRUE(mkdat::DatFileWriter(description).Write(m_tree.Path(relative), error)) << error;
    }

    QString DriveName() const { return QString::fromStdString("LOGGER[" + m_card + "]"); }

    void ClickEntry(const QString& text)
    {
        const QModelIndex entry = Entry(text);
        ASSERT_TRUE(entry.isValid()) << "no entry " << text.toStdString();
        QTest::mouseClick(m_lists->locations->viewport(), Qt::LeftButton, {},
                          m_lists->locations->visualRect(entry).center());
        ASSERT_TRUE(TallixTest::ReadsTakenIn(*m_explorer));
    }

    void ClickRow(const QString& text)
    {
        const int row = static_cast<int>(Rows().indexOf(text));
        ASSERT_GE(row, 0) << text.toStdString() << " not in " << Rows().join('|').toStdString();
        const QModelIndex index = m_lists->items->model()->index(row, 0);
        QTest::mouseClick(m_lists->items->viewport(), Qt::LeftButton, {}, m_lists->items->visualRect(index).center());
    }

    // Types at the end of the shown settings' name.
    void TypeIntoName(const QString& text)
    {
        auto* name = m_form->findChild<QLineEdit*>(QStringLiteral("txtName"));
        ASSERT_TRUE(name && name->isVisible());
        name->setFocus();
        QTest::keyClick(name, Qt::Key_End);
        QTest::keyClicks(name, text);
        ASSERT_TRUE(m_explorer->CurrentItem() && m_explorer->CurrentItem()->Dirty());
    }

    // A logger holding the settings "Run L", attached before the window starts.
    vtx::SimulatedLogger AttachLoggerHoldingRunL()
    {
        vtx::SimulatedLogger logger = Attach("alpha", 252, "SN-0002");
        vtx::qrt7700::USB2440QRTConfig record(vtx::QRT_7729);
        record.Name("Run L");
        EXPECT_TRUE(vtx::qrt7700::USB2440QRTDevice::EnumerateDevices().at(0)->SetConfig(
            std::make_shared<vtx::qrt7700::USB2440QRTConfig>(record)));
        return logger;
    }

    // Chooses the logger's settings and edits their name; the logger's location.
    vtx::LocationAdapterPtr EditLoggerSettings()
    {
        EXPECT_EQ(m_explorer->FindLocations(vtx::LOGGER_DEVICE).size(), 1u);
        const vtx::LocationAdapterPtr location = m_explorer->FindLocations(vtx::LOGGER_DEVICE).at(0);
        ClickEntry(location->Name());
        ClickRow(QStringLiteral("Run L(Log Settings)"));
        TypeIntoName(QStringLiteral(" 2"));
        return location;
    }

    static QString LoggerLost(const QString& name)
    {
        return QStringLiteral("The logger %1, Serial No.: SN-0002, was unplugged before the changes to "
                              "Run L 2(Log Settings) were saved. They are lost.")
            .arg(name);
    }

    QString CardLost(const QString& settings) const
    {
        return QString::fromStdString("The card was removed from " + m_card + " before the changes to ")
            + settings + QStringLiteral(" were saved. They are lost.");
    }

    TallixTest::TempHome m_home;
    vtx::test::TempTree m_tree;
    std::string m_card;
    std::shared_ptr<vtx::FakeVolumes> m_volumes;
    std::shared_ptr<vtx::Volumes> m_previous;
    bool m_installed = false;
    Tallix::VolumeMonitor* m_monitor = nullptr;
};

TEST_F(RemovedMediaTest, ACardPulledWithUnsavedSettingsSaysTheyAreLost)
{
    Start();
    // Edited while shown, and edited and left for another location: either
    // way the card's going is told, once.
    for (const bool shown : {true, false}) {
        SCOPED_TRACE(shown);
        ClickEntry(DriveName());
        ClickRow(QStringLiteral("Daily (log_cfg.set)"));
        TypeIntoName(QStringLiteral(" A"));
        if (!shown)
            ClickEntry(QStringLiteral("Data"));

        ModalScript script;
        script.Then(ModalScript::Press(QMessageBox::Ok));
        m_volumes->SetReady(m_card, false);
        m_monitor->Rescan();
        ASSERT_TRUE(QTest::qWaitFor([&] { return script.Done(); }, 3000));
        EXPECT_EQ(script.titles, QStringList{ChangesLost});
        EXPECT_EQ(script.texts.value(0), CardLost(QStringLiteral("Daily A (log_cfg.set)")));
        EXPECT_EQ(m_explorer->CurrentLocation()->Name(), QStringLiteral("Data"));
        EXPECT_FALSE(m_form->findChild<QLineEdit*>(QStringLiteral("txtName")));

        // Back in, the card shows its file as it is; nothing more is told.
        m_volumes->SetReady(m_card, true);
        m_monitor->Rescan();
        ClickEntry(DriveName());
        EXPECT_EQ(Rows().value(0), QStringLiteral("Daily (log_cfg.set)"));
        EXPECT_TRUE(ItemRowsInStep(*m_explorer));
        ASSERT_TRUE(TallixTest::PostedEventsHandled());
        EXPECT_EQ(script.titles.size(), 1);
        EXPECT_FALSE(QApplication::activeModalWidget());
    }
}

// While a conversion runs the window holds the volume events. A card swapped
// meanwhile under the same mount-table id, on a kernel without unique mount
// ids, is read anew once the held removal is applied.
TEST_F(RemovedMediaTest, ACardSwappedWhileTheWindowIsBusyIsReadAnew)
{
    Start(false);
    ClickEntry(DriveName());
    ASSERT_EQ(Rows(), QStringList({"Daily (log_cfg.set)", "log00001.dat (First)"}));
    ClickRow(QStringLiteral("Daily (log_cfg.set)"));
    TypeIntoName(QStringLiteral(" A"));

    m_form->setEnabled(false);
    m_volumes->SetReady(m_card, false);
    m_monitor->Rescan();
    WriteSettings("Second");
    Record("CARD/log00002.dat", "Next");
    m_volumes->Remount(m_card);
    m_monitor->Rescan();

    ModalScript script;
    script.Then(ModalScript::Press(QMessageBox::Ok));
    m_form->setEnabled(true);
    ASSERT_TRUE(QTest::qWaitFor([&] { return script.Done(); }, 3000));
    ASSERT_TRUE(TallixTest::ReadsTakenIn(*m_explorer));
    EXPECT_EQ(script.titles, QStringList{ChangesLost});
    EXPECT_EQ(script.texts.value(0), CardLost(QStringLiteral("Daily A (log_cfg.set)")));
    EXPECT_EQ(Rows(), QStringList({"Second (log_cfg.set)", "log00002.dat (Next)", "log00001.dat (First)"}));
    EXPECT_TRUE(ItemRowsInStep(*m_explorer));
}

// The card is pulled while the new-settings wizard is open on its drive: the
// wizard says so, once, and keeps what was entered; Finish says why it cannot
// save until the card is back, and then saves onto it.
TEST_F(RemovedMediaTest, ACardPulledUnderTheWizardIsToldByItAndFinishWaitsForTheCard)
{
    Start();
    const TallixTest::WizardInstalled wizard;
    ClickEntry(DriveName());
    const std::string card = m_card;
    bool told = false;
    bool keptOpen = false;
    bool entriesKept = false;
    ModalScript script;
    script.Then([&](QWidget* dialog) {
        TallixTest::NameAndGoToLastStep(*dialog, QStringLiteral("MidPull"));
        auto* buttonPress = dialog->findChild<QCheckBox*>(QStringLiteral("chkButtonPress"));
        const bool pressed = !buttonPress->isChecked();
        buttonPress->setChecked(pressed);

        m_volumes->SetReady(card, false);
        m_monitor->Rescan();
        told = QTest::qWaitFor(
            [&] { return script.titles.size() == 2 && QApplication::activeModalWidget() == dialog; }, 3000);
        auto* finish = dialog->findChild<QPushButton*>(QStringLiteral("btnFinish"));
        QTest::mouseClick(finish, Qt::LeftButton);
        keptOpen = dialog->isVisible();
        entriesKept = buttonPress->isChecked() == pressed
            && dialog->findChild<QLineEdit*>(QStringLiteral("txtName"))->text() == QStringLiteral("MidPull");

        m_volumes->SetReady(card, true);
        m_monitor->Rescan();
        QTest::mouseClick(finish, Qt::LeftButton);
        // Whatever went wrong above, the test goes on.
        if (dialog->isVisible())
            dialog->close();
    });
    script.Then(ModalScript::Press(QMessageBox::Ok));
    script.Then(ModalScript::Press(QMessageBox::Ok));
    QTest::keyClick(m_lists->items, Qt::Key_N, Qt::ControlModifier);

    const QString name = QStringLiteral("MidPull (log_cfg.set)");
    ASSERT_EQ(script.titles.size(), 3) << script.titles.join('|').toStdString();
    EXPECT_TRUE(script.titles[0].startsWith(QStringLiteral("New Log Settings")));
    EXPECT_EQ(script.texts[1], QString::fromStdString("The card was removed from " + m_card
                                                      + ".\n\nPut it back to go on: what you entered is kept."));
    EXPECT_EQ(script.titles[2], "Cannot Save " + name);
    EXPECT_EQ(script.texts[2],
              "Cannot save " + name + QString::fromStdString(".\n\nThere is no card in the drive " + m_card + "."));
    EXPECT_TRUE(told);
    EXPECT_TRUE(keptOpen);
    EXPECT_TRUE(entriesKept);

    // Saved onto the card, and shown there.
    const auto written = vtx::Config::Open(m_card + "/log_cfg.set");
    ASSERT_TRUE(written);
    EXPECT_EQ(written->Name(), "MidPull");
    const auto settings = std::dynamic_pointer_cast<vtx::qrt7700::USB2440QRTConfig>(written);
    ASSERT_TRUE(settings);
    EXPECT_NE(settings->EventConfig()->onButtonPress, vtx::qrt7700::USB2440QRTConfig(vtx::QRT_7729).EventConfig()->onButtonPress);
    EXPECT_EQ(m_explorer->CurrentLocation()->Path(), QString::fromStdString(m_card));
    ASSERT_TRUE(m_explorer->CurrentItem());
    EXPECT_EQ(m_explorer->CurrentItem()->DisplayName(), name);
    EXPECT_FALSE(m_explorer->CurrentItem()->Dirty());
    EXPECT_TRUE(ItemRowsInStep(*m_explorer));
}

TEST_F(RemovedMediaTest, ALoggerUnpluggedWithUnsavedSettingsSaysTheyAreLost)
{
    vtx::SimulatedLogger logger = AttachLoggerHoldingRunL();
    Start();
    const vtx::LocationAdapterPtr location = EditLoggerSettings();
    const QString name = location->Name();
    const std::string path = location->Path().toStdString();

    ModalScript script;
    script.Then(ModalScript::Press(QMessageBox::Ok));
    Change(logger, "attached", "0");
    m_devices->Detach(path);
    ASSERT_TRUE(QTest::qWaitFor([&] { return script.Done(); }, 3000));
    EXPECT_TRUE(m_explorer->FindLocations(vtx::LOGGER_DEVICE).empty());
    EXPECT_EQ(script.titles, QStringList{ChangesLost});
    EXPECT_EQ(script.texts.value(0), LoggerLost(name));
}

// Exit asks whether to save the settings shown; the card or logger they
// belong to goes while it asks. Once their loss is told the question closes
// by itself, and the program ends.
class ExitWhileSettingsGoTest : public RemovedMediaTest {
protected:
    // Exits, and takes the settings away while Exit's question is open.
    void ExitAndTakeAway(const std::function<void()>& takeAway, const QString& lost)
    {
        bool closedByItself = false;
        ModalScript script;
        script.Then([&](QWidget* question) {
            takeAway();
            closedByItself = QTest::qWaitFor([&] { return !question->isVisible(); }, 3000);
            if (!closedByItself)
                ModalScript::Press(QMessageBox::No)(question);
        });
        script.Then(ModalScript::Press(QMessageBox::Ok));
        m_form->findChild<QAction*>(QStringLiteral("exitToolStripMenuItem"))->trigger();
        EXPECT_TRUE(closedByItself);
        EXPECT_EQ(script.titles, (QStringList{"Save Changes...", ChangesLost}));
        EXPECT_EQ(script.texts.value(1), lost);
        EXPECT_FALSE(m_form->isVisible());
    }
};

TEST_F(ExitWhileSettingsGoTest, ACardPulled)
{
    Start();
    ClickEntry(DriveName());
    ClickRow(QStringLiteral("Daily (log_cfg.set)"));
    TypeIntoName(QStringLiteral(" A"));
    ExitAndTakeAway(
        [this] {
            m_volumes->SetReady(m_card, false);
            m_monitor->Rescan();
        },
        CardLost(QStringLiteral("Daily A (log_cfg.set)")));
    EXPECT_EQ(vtx::Config::Open(m_card + "/log_cfg.set")->Name(), "Daily");
}

// Refused at Exit, the card's settings are asked about again as the window
// closes; the card pulled under that question takes them with it. Told so,
// the program ends whatever the answer.
TEST_F(ExitWhileSettingsGoTest, ACardPulledUnderTheClosingQuestion)
{
    Start();
    const TallixTest::WindowPrompter prompter(m_form.get());
    ClickEntry(DriveName());
    ClickRow(QStringLiteral("Daily (log_cfg.set)"));
    TypeIntoName(QStringLiteral(" A"));
    ModalScript script;
    script.Then(ModalScript::Press(QMessageBox::No));
    script.Then([&](QWidget* question) {
        m_volumes->SetReady(m_card, false);
        m_monitor->Rescan();
        EXPECT_TRUE(QTest::qWaitFor(
            [&] { return script.titles.size() == 3 && QApplication::activeModalWidget() == question; }, 3000));
        ModalScript::Press(QMessageBox::Yes)(question);
    });
    script.Then(ModalScript::Press(QMessageBox::Ok));
    m_form->findChild<QAction*>(QStringLiteral("exitToolStripMenuItem"))->trigger();
    EXPECT_EQ(script.titles, (QStringList{"Save Changes...", "Save Changes...", ChangesLost}));
    EXPECT_EQ(script.texts.value(1), QStringLiteral("Do you want to save changes to \nlog_cfg.set?"));
    EXPECT_EQ(script.texts.value(2), CardLost(QStringLiteral("Daily A (log_cfg.set)")));
    EXPECT_FALSE(m_form->isVisible());
    EXPECT_EQ(vtx::Config::Open(m_card + "/log_cfg.set")->Name(), "Daily");
}

TEST_F(ExitWhileSettingsGoTest, ALoggerUnplugged)
{
    vtx::SimulatedLogger logger = AttachLoggerHoldingRunL();
    Start();
    const vtx::LocationAdapterPtr location = EditLoggerSettings();
    const std::string path = location->Path().toStdString();
    ExitAndTakeAway(
        [&] {
            Change(logger, "attached", "0");
            m_devices->Detach(path);
        },
        LoggerLost(location->Name()));
}

// A card whose file system stopped answering stays in the mount table, so no
// volume event comes; chosen, its entry shows what its details show: no card,
// and the edits that went with it are told.
TEST_F(RemovedMediaTest, ACardThatStoppedAnsweringShowsNoCardInTheTreeAsInItsDetails)
{
    Start();
    ClickEntry(DriveName());
    ClickRow(QStringLiteral("Daily (log_cfg.set)"));
    TypeIntoName(QStringLiteral(" A"));
    ClickEntry(QStringLiteral("Data"));
    const QColor normal = Entry(DriveName()).data(Qt::ForegroundRole).value<QBrush>().color();
    m_volumes->SetReady(m_card, false);
    ModalScript script;
    script.Then(ModalScript::Press(QMessageBox::Ok));
    ClickEntry(DriveName());
    ASSERT_TRUE(QTest::qWaitFor([&] { return script.Done(); }, 3000));
    EXPECT_EQ(script.titles, QStringList{ChangesLost});
    EXPECT_EQ(script.texts.value(0), CardLost(QStringLiteral("Daily A (log_cfg.set)")));
    const QString noCard = QString::fromStdString("[" + m_card + "]");
    EXPECT_FALSE(Entry(DriveName()).isValid());
    const QModelIndex entry = Entry(noCard);
    ASSERT_TRUE(entry.isValid());
    EXPECT_NE(entry.data(Qt::ForegroundRole).value<QBrush>().color(), normal);
    auto* details = m_form->findChild<QLabel*>(QStringLiteral("lblLocationName"));
    ASSERT_TRUE(details);
    EXPECT_EQ(details->text(), noCard);
    EXPECT_TRUE(Rows().isEmpty());
}

} // namespace

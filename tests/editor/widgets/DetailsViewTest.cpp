/*
 * Checks the details view that hosts four editor pages for a USB2440QRTConfig, and checks that the
 * pages write back to the record and its saved file. The fixture names and locates a QRT_7727
 * record and wraps it in a LocationItemAdapter, which the view and the log setup page take. The
 * save tests instead open a record from a temporary file, edit it through the view, save it and
 * reopen it to check the stored value. The record's dirty flag, or the adapter's Dirty, shows
 * whether an edit counts as a change. Tab changes are checked to commit an open grid cell, or to
 * stay put when that cell refuses its entry.
 */
#include "editor/widgets/DetailsView.h"

#include "editor/widgets/AIGridModel.h"
#include "editor/widgets/ChanPage.h"
#include "editor/widgets/DAQPage.h"
#include "editor/widgets/DescPage.h"
#include "editor/widgets/EventPage.h"
#include "locations/Location.h"
#include "locations/LocationType.h"
#include "ui/GridCellDelegate.h"
#include "ui/StringConversion.h"

#include "../../support/TempTree.h"
#include "GridEditing.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <QKeyEvent>

#include <functional>

using vtx::qrt7700::USB2440QRTConfig;

namespace {

// SetUp gives the record a name, description and location before each test. The adapter is built
// from the same shared record, so the view and the test see the same data.
class DetailsViewTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_config->Name("Pumps");
        m_config->Description("north shaft");
        m_config->Loc(m_location);
    }

    std::shared_ptr<vtx::Location> m_location =
        std::make_shared<vtx::Location>("Bench Settings", "/srv/tallix/settings", vtx::SETTINGS_FOLDER);
    std::shared_ptr<USB2440QRTConfig> m_config = std::make_shared<USB2440QRTConfig>(vtx::QRT_7727);
    vtx::LocationItemAdapterPtr m_item = std::make_shared<vtx::LocationItemAdapter>(m_config);
};

TEST_F(DetailsViewTest, HostsThePagesWithTheLogSetupFirst)
{
    // The record is set clean after SetUp's writes, so only what the view itself does is measured.
    m_config->SetDirty(false);
    Tallix::qrt7700::DetailsView view(m_item);
    auto* tabs = view.findChild<QTabWidget*>();
    ASSERT_TRUE(tabs);
    // Opening the editor and turning through its pages writes nothing.
    view.show();
    // Visiting every tab must build and show each page without writing anything to the record.
    for (int tab = 0; tab < tabs->count(); ++tab)
        tabs->setCurrentIndex(tab);
    tabs->setCurrentIndex(0);
    EXPECT_FALSE(m_config->IsDirty());
    ASSERT_EQ(tabs->count(), 4);
    EXPECT_EQ(tabs->currentIndex(), 0);
    EXPECT_EQ(tabs->tabText(0), QStringLiteral("Log Setup"));
    EXPECT_TRUE(qobject_cast<Tallix::qrt7700::DescPage*>(tabs->widget(0)));
    EXPECT_EQ(tabs->tabText(1), QStringLiteral("Channels"));
    EXPECT_TRUE(qobject_cast<Tallix::qrt7700::ChanPage*>(tabs->widget(1)));
    EXPECT_EQ(tabs->tabText(2), QStringLiteral("Acquisition"));
    EXPECT_TRUE(qobject_cast<Tallix::qrt7700::DAQPage*>(tabs->widget(2)));
    EXPECT_EQ(tabs->tabText(3), QStringLiteral("Events"));
    EXPECT_TRUE(qobject_cast<Tallix::qrt7700::EventPage*>(tabs->widget(3)));
}

TEST_F(DetailsViewTest, LogSetupShowsTheFileAndWritesEditsBack)
{
    // HourlyFolders is set before the page is built, so its box should start checked, as the table
    // below expects.
    m_config->HourlyFolders(true);
    m_config->SetDirty(false);
    Tallix::qrt7700::DescPage page(m_item, *m_config);
    page.show();

    EXPECT_EQ(page.findChild<QLabel*>(QStringLiteral("txtTarget"))->text(), QStringLiteral("ZT-QRT-7727"));
    EXPECT_EQ(page.findChild<QLabel*>(QStringLiteral("txtLocation"))->text(), QStringLiteral("Bench Settings"));
    auto* name = page.findChild<QLineEdit*>(QStringLiteral("txtName"));
    auto* notes = page.findChild<QPlainTextEdit*>(QStringLiteral("txtNotes"));
    EXPECT_EQ(name->text(), QStringLiteral("Pumps"));
    EXPECT_EQ(notes->toPlainText(), QStringLiteral("north shaft"));
    EXPECT_FALSE(m_config->IsDirty());

    struct Option {
        const char* box;
        bool (USB2440QRTConfig::*get)() const;
        bool shown;
    };
    // Each row names a check box, the getter it should drive and the state it should first show
    // for this record.
    const Option options[] = {
        {"chkAutoOverwrite", &USB2440QRTConfig::AutoOverwrite, false},
        {"chkHourlyFolders", &USB2440QRTConfig::HourlyFolders, true},
        {"chkAutoRestart", &USB2440QRTConfig::AutoRestart, true},
        {"chkStartOnPowerUp", &USB2440QRTConfig::StartOnPowerUp, false},
        {"chkUseRelay", &USB2440QRTConfig::UseRelay, false},
    };
    for (const Option& option : options) {
        SCOPED_TRACE(option.box);
        auto* box = page.findChild<QCheckBox*>(QString::fromLatin1(option.box));
        ASSERT_TRUE(box);
        EXPECT_EQ(box->isChecked(), option.shown);
        m_config->SetDirty(false);
        box->click();
        // Calls the member-function pointer on the record to read the stored option back.
        EXPECT_EQ((*m_config.*option.get)(), !option.shown);
        EXPECT_TRUE(m_config->IsDirty());
        m_config->SetDirty(false);
        box->click();
        EXPECT_EQ((*m_config.*option.get)(), option.shown);
        EXPECT_TRUE(m_config->IsDirty());  // changed back, still a change
    }

    // The name is announced as it is typed; notes are saved with the file too.
    m_config->SetDirty(false);
    // The spy counts display-name announcements: an edit to the notes must cause none, and an edit
    // to the name exactly one.
    QSignalSpy renamed(m_item.get(), &vtx::LocationItemAdapter::OnDisplayNameChanged);
    notes->setPlainText(QStringLiteral("south shaft\n\tpump 2"));
    EXPECT_EQ(m_config->Description(), "south shaft\n\tpump 2");
    EXPECT_TRUE(m_config->IsDirty());
    EXPECT_EQ(renamed.count(), 0);
    m_config->SetDirty(false);
    name->setText(QStringLiteral("Pumps 2"));
    EXPECT_EQ(m_config->Name(), "Pumps 2");
    EXPECT_TRUE(m_config->IsDirty());
    EXPECT_EQ(renamed.count(), 1);
}

// Each edit on a saved file marks it modified, and saving it keeps the edit.
TEST(DetailsViewSaveTest, EveryEditReachesTheSavedFile)
{
    using vtx::eTimeStampType;
    vtx::test::TempTree tree;
    const std::string path = tree.Folder("settings") + "/pumps.set";
    {
        USB2440QRTConfig made(vtx::QRT_7729);
        // The file starts with a multi-channel trigger and OR logic, so clicking rbAnd below is a
        // real change.
        made.DAQTrig()->trigType = vtx::eTrigType::MultiChannelAnalog;
        made.DAQTrig()->mctLogic = vtx::eMCTLogic::OR;
        ASSERT_TRUE(made.Save(path));
    }
    const std::shared_ptr<USB2440QRTConfig> record = vtx::Config::Open(path);
    ASSERT_TRUE(record);
    auto item = std::make_shared<vtx::LocationItemAdapter>(record);
    Tallix::qrt7700::DetailsView view(item);
    view.show();
    auto* tabs = view.findChild<QTabWidget*>();
    auto* notes = view.findChild<QPlainTextEdit*>(QStringLiteral("txtNotes"));
    tabs->setCurrentIndex(2);
    auto* page = view.findChild<Tallix::qrt7700::DAQPage*>();
    ASSERT_TRUE(notes && page);
    // Commits pacing units straight through the grid's delegate, as Page::Commit does in the page
    // tests.
    const auto choosePacing = [page](vtx::eDAQPacing unit) {
        auto* delegate = static_cast<Tallix::qrt7700::GridCellDelegate*>(page->Grid()->itemDelegate());
        delegate->commit(page->Grid()->model()->index(Tallix::qrt7700::DAQPage::Units, Tallix::qrt7700::DAQPage::Rate),
                         static_cast<int>(unit));
    };
    const auto radio = [&view](const char* name) { return view.findChild<QRadioButton*>(QLatin1String(name)); };

    struct Edit {
        const char* what;
        std::function<void()> edit;
        std::function<bool(USB2440QRTConfig&)> found;
    };
    // The edits run in order and build on each other. The clock edge is set while External pacing
    // is chosen, and the last edit leaves External again.
    const Edit edits[] = {
        {"notes", [&] { notes->setPlainText(QStringLiteral("north shaft")); },
         [](USB2440QRTConfig& c) { return c.Description() == "north shaft"; }},
        {"time stamps",
         [&] {
             auto* list = view.findChild<QComboBox*>(QStringLiteral("cbTimeStamps"));
             list->setCurrentIndex(list->findData(static_cast<int>(eTimeStampType::SortableDateAndTime)));
         },
         [](USB2440QRTConfig& c) { return c.TimeStamp() == eTimeStampType::SortableDateAndTime; }},
        {"multi-channel logic", [&] { radio("rbAnd")->click(); },
         [](USB2440QRTConfig& c) { return c.DAQTrig()->mctLogic == vtx::eMCTLogic::AND; }},
        {"external clock", [&] { choosePacing(vtx::eDAQPacing::External); },
         [](USB2440QRTConfig& c) { return c.DAQScan()->pacerUnits == vtx::eDAQPacing::External; }},
        {"clock edge", [&] { radio("rbClockRising")->click(); },
         [](USB2440QRTConfig& c) { return c.DAQScan()->pacerEdge == vtx::eDAQEdge::Rising; }},
        {"own clock again", [&] { choosePacing(vtx::eDAQPacing::Hz); },
         [](USB2440QRTConfig& c) { return c.DAQScan()->pacerUnits != vtx::eDAQPacing::External; }},
    };
    for (const Edit& edit : edits) {
        SCOPED_TRACE(edit.what);
        // Each step starts clean because the previous step saved.
        ASSERT_FALSE(record->IsDirty());
        edit.edit();
        // Dirtiness is read through the adapter, which wraps the same record the view edits.
        EXPECT_TRUE(item->Dirty());
        ASSERT_TRUE(record->Save());
        EXPECT_FALSE(record->IsDirty());
        // Reopening from disk shows the edit was written to the file, not only held in memory.
        const std::shared_ptr<USB2440QRTConfig> reopened = vtx::Config::Open(path);
        ASSERT_TRUE(reopened);
        EXPECT_TRUE(edit.found(*reopened));
    }
}

// A page is left only with the cell being edited committed; an entry the
// cell refuses keeps its page in front, with the cell's error.
TEST_F(DetailsViewTest, ATabChangeTakesTheOpenCellOrStaysOnARefusedOne)
{
    Tallix::qrt7700::DetailsView view(m_item);
    view.show();
    view.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&view));
    auto* tabs = view.findChild<QTabWidget*>();
    tabs->setCurrentIndex(1);
    auto* names = view.findChild<QTableView*>(QStringLiteral("AIGrid"));
    ASSERT_TRUE(names);
    // Text typed into the first analog name cell must be committed when the tab changes, so the
    // label is Pump afterwards.
    ASSERT_TRUE(TallixTest::Type(names, names->model()->index(0, Tallix::qrt7700::AIGridModel::NameColumn),
                                 QStringLiteral("Pump")));
    tabs->setCurrentIndex(2);
    EXPECT_EQ(tabs->currentIndex(), 2);
    EXPECT_EQ(m_config->AIList()[0]->label, "Pump");

    auto* page = view.findChild<Tallix::qrt7700::DAQPage*>();
    const double rate = m_config->DAQScan()->postPacerRate;
    // 99999999 is above the rate limit, so the editor stays open and shows the row error.
    QLineEdit* refused = TallixTest::Type(page->Grid(), page->Grid()->model()->index(Tallix::qrt7700::DAQPage::PostTrigger,
                                                                                    Tallix::qrt7700::DAQPage::Rate),
                                          QStringLiteral("99999999"));
    ASSERT_TRUE(refused);
    // The request for tab 3 is turned back: the Acquisition page stays current, the same editor
    // keeps its text and focus, and the rate is unchanged.
    tabs->setCurrentIndex(3);
    EXPECT_EQ(tabs->currentIndex(), 2);
    EXPECT_FALSE(page->RowErrorText(Tallix::qrt7700::DAQPage::PostTrigger).isEmpty());
    TallixTest::Settle();
    ASSERT_EQ(page->Grid()->findChild<QLineEdit*>(), refused);
    EXPECT_EQ(refused->text(), QStringLiteral("99999999"));
    EXPECT_TRUE(refused->hasFocus());
    EXPECT_EQ(m_config->DAQScan()->postPacerRate, rate);

    // Given up with Escape, the entry no longer holds the page.
    QTest::keyClick(refused, Qt::Key_Escape);
    // After Escape the tab change goes through, and the stored rate is still the original.
    tabs->setCurrentIndex(3);
    EXPECT_EQ(tabs->currentIndex(), 3);
    EXPECT_EQ(m_config->DAQScan()->postPacerRate, rate);
}

// The file keeps 253 bytes of the name: the box takes no more, and what it
// shows is saved whole.
TEST(DetailsViewSaveTest, ANameIsLimitedToWhatTheFileKeeps)
{
    vtx::test::TempTree tree;
    const std::string path = tree.Folder("settings") + "/pumps.set";
    ASSERT_TRUE(USB2440QRTConfig(vtx::QRT_7729).Save(path));
    const std::shared_ptr<USB2440QRTConfig> record = vtx::Config::Open(path);
    ASSERT_TRUE(record);
    auto item = std::make_shared<vtx::LocationItemAdapter>(record);
    Tallix::qrt7700::DetailsView view(item);
    view.show();
    auto* name = view.findChild<QLineEdit*>(QStringLiteral("txtName"));
    name->clear();
    // Typed key by key; two bytes each in UTF-8.
    const QString letter(QChar(0x00E4));
    for (int typed = 0; typed < 300; ++typed) {
        // Each key is sent as an event, so the box's own length limit applies as it would to
        // typing.
        QKeyEvent key(QEvent::KeyPress, Qt::Key_Adiaeresis, Qt::NoModifier, letter);
        QApplication::sendEvent(name, &key);
    }
    EXPECT_EQ(name->text(), QString(126, QChar(0x00E4)));
    ASSERT_TRUE(record->Save());
    // The reopened name equals the shown text, so nothing was cut on save.
    EXPECT_EQ(vtx::Config::Open(path)->Name(), vtx::StlString(name->text()));
}

TEST_F(DetailsViewTest, ModelWithoutNameShowsItsCode)
{
    // VAR2440OZAR has no model name, so the target label shows its code, 238.
    auto config = std::make_shared<USB2440QRTConfig>(vtx::VAR2440OZAR);
    Tallix::qrt7700::DescPage page(std::make_shared<vtx::LocationItemAdapter>(config), *config);
    EXPECT_EQ(page.findChild<QLabel*>(QStringLiteral("txtTarget"))->text(), QStringLiteral("238"));
}

} // namespace

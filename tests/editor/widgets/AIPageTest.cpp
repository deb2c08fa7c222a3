/*
 * Drives the analog-input page through its grid model and through widgets on a shown page. The
 * fixture builds a record for a device type and creates the page with AIPage::Create, which
 * returns null for a record it refuses. It reads cells in the display role and clicks header
 * sections at their centre. The tests cover the shared range of channels 3 and 11, header clicks
 * that set a whole column, each model's own range list, warnings when a trigger input's range
 * changes, and the drop-down editors.
 */
#include "editor/widgets/AIPage.h"

#include "editor/widgets/AIGridModel.h"
#include "editor/widgets/ChannelGrid.h"
#include "ui/GridCellDelegate.h"
#include "../../shell/ModalScript.h"
#include "../../shell/ModalWindow.h"
#include "../../shell/PostedEvents.h"

#include <gtest/gtest.h>

#include <QAbstractItemModelTester>
#include <QComboBox>
#include <QHeaderView>
#include <QMessageBox>
#include <QSignalSpy>
#include <QTest>

#include <functional>
#include <memory>

using Tallix::qrt7700::AIGridModel;
using Tallix::qrt7700::AIPage;
using vtx::qrt7700::USB2440QRTConfig;

namespace {

class AIPageTest : public ::testing::Test {
protected:
    // Each call replaces the record, the page and the model, so a test can rebuild inside a loop.
    // The page is shown so that header and cell clicks land on real geometry.
    void Build(vtx::eDeviceType deviceType = vtx::USB2440QRT)
    {
        m_config = std::make_shared<USB2440QRTConfig>(deviceType);
        m_page.reset(AIPage::Create(m_config));
        ASSERT_TRUE(m_page);
        m_page->show();
        m_model = m_page->Model();
    }

    QString Shown(int row, int column) const { return m_model->index(row, column).data().toString(); }

    void ClickHeader(int column)
    {
        QHeaderView* header = m_page->Grid()->horizontalHeader();
        const QPoint at(header->sectionViewportPosition(column) + header->sectionSize(column) / 2,
                        header->height() / 2);
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, at);
    }

    std::shared_ptr<USB2440QRTConfig> m_config;
    std::unique_ptr<AIPage> m_page;
    AIGridModel* m_model = nullptr;
};

TEST_F(AIPageTest, APairsRangeShowsInBothRowsAtOnce)
{
    Build();
    QAbstractItemModelTester tester(m_model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    QSignalSpy changed(m_model, &QAbstractItemModel::dataChanged);
    const QModelIndex range3 = m_model->index(3, AIGridModel::RangeColumn);

    // Setting row 3 must also change row 11 and report it to views through dataChanged on row 11,
    // not only in the stored value.
    ASSERT_TRUE(m_model->setData(range3, static_cast<int>(vtx::eVRange::Bip30Volts), Qt::EditRole));
    EXPECT_EQ(Shown(11, AIGridModel::RangeColumn), QStringLiteral("±30 Volts"));
    bool row11Told = false;
    for (const auto& signal : changed)
        row11Told |= signal[0].toModelIndex().row() == 11;
    EXPECT_TRUE(row11Told);

    m_model->setData(m_model->index(11, AIGridModel::RangeColumn), static_cast<int>(vtx::eVRange::Bip5Volts),
                     Qt::EditRole);
    EXPECT_EQ(Shown(3, AIGridModel::RangeColumn), QStringLiteral("±5 Volts"));
}

TEST_F(AIPageTest, HeaderClicksSetAColumnOfEveryChannel)
{
    Build();
    // The first click on the log header clears every channel's enabled flag, and the second click
    // sets them all again.
    ClickHeader(AIGridModel::LogColumn);
    for (const auto& channel : m_config->AIList())
        EXPECT_FALSE(channel->enabled);
    ClickHeader(AIGridModel::LogColumn);
    for (const auto& channel : m_config->AIList())
        EXPECT_TRUE(channel->enabled);

    // Channels 0 to 7 start differential; 8 to 15 can only be single-ended.
    ClickHeader(AIGridModel::ModeColumn);
    for (const auto& channel : m_config->AIList())
        EXPECT_EQ(channel->mode, vtx::eAIMode::SingleEnded);
    ClickHeader(AIGridModel::ModeColumn);
    for (const auto& channel : m_config->AIList())
        EXPECT_EQ(channel->mode, channel->chan < 8 ? vtx::eAIMode::Differential : vtx::eAIMode::SingleEnded);

    // A click on the range header gives all sixteen rows the same range, which here is ±5 V.
    ClickHeader(AIGridModel::RangeColumn);
    for (int row = 0; row < 16; ++row)
        EXPECT_EQ(Shown(row, AIGridModel::RangeColumn), QStringLiteral("±5 Volts"));

    ClickHeader(AIGridModel::UnitsColumn);
    EXPECT_EQ(Shown(15, AIGridModel::UnitsColumn), QStringLiteral("Volts"));
}

TEST_F(AIPageTest, TheRangeClickWrapsToTheFirstRangeOfTheModel)
{
    // Each device type builds its own page in the loop, because the range list depends on the
    // model.
    for (vtx::eDeviceType deviceType : {vtx::USB2440QRT, vtx::QRT_7725}) {
        m_config = std::make_shared<USB2440QRTConfig>(deviceType);
        // Channel 0 starts at ±1 V, so the click must wrap from there to the first range the model
        // offers: ±30 V, or ±10 V on the reduced model, which offers no ±30 V.
        m_config->AIList()[0]->range = vtx::eVRange::Bip1Volts;
        m_page.reset(AIPage::Create(m_config));
        m_page->show();
        m_model = m_page->Model();
        ClickHeader(AIGridModel::RangeColumn);
        const auto expected = deviceType == vtx::QRT_7725 ? vtx::eVRange::Bip10Volts : vtx::eVRange::Bip30Volts;
        for (const auto& channel : m_config->AIList())
            EXPECT_EQ(channel->range, expected) << deviceType;
    }
}

TEST_F(AIPageTest, ChangingATriggerInputsRangeWarnsOnce)
{
    Build();
    // Marking channel 2 as an MCT input makes its range the range of a trigger input.
    m_config->AIList()[2]->mct = true;
    int warnings = 0;
    QString caption;
    // The handler receives the next modal window. Counting message boxes proves that only one
    // warning appears and lets the test check its title, icon and text.
    TallixTest::OnNextModalWindow([&](QWidget* modal) {
        if (auto* box = qobject_cast<QMessageBox*>(modal)) {
            ++warnings;
            caption = box->windowTitle();
            EXPECT_EQ(box->icon(), QMessageBox::Warning);
            EXPECT_TRUE(box->text().startsWith(QStringLiteral("Changing the range of this channel")));
        }
    });
    m_model->setData(m_model->index(2, AIGridModel::RangeColumn), static_cast<int>(vtx::eVRange::Bip1Volts),
                     Qt::EditRole);
    // The warning is on its way once the change is made.
    ASSERT_TRUE(TallixTest::PostedEventsHandled());
    EXPECT_EQ(warnings, 1);
    EXPECT_EQ(caption, QStringLiteral("Multi-Channel Trigger Input"));
    EXPECT_EQ(m_config->AIList()[2]->range, vtx::eVRange::Bip1Volts);

    // Channel 4 is not a trigger input, so a range change on it must not emit
    // TriggerInputRangeChanged.
    QSignalSpy warned(m_model, &AIGridModel::TriggerInputRangeChanged);
    m_model->setData(m_model->index(4, AIGridModel::RangeColumn), static_cast<int>(vtx::eVRange::Bip1Volts),
                     Qt::EditRole);
    EXPECT_TRUE(warned.isEmpty());
}

// A change that reaches a trigger input through the channel's partner, or
// through a header click, warns too: once per change.
TEST_F(AIPageTest, ARangeChangeReachingATriggerInputAnyWayWarnsOnce)
{
    // Returns a deferred edit of one row's range cell, so each case can hold its change and run it
    // after the record is set up.
    const auto setRange = [this](int row, vtx::eVRange range) {
        return [this, row, range] {
            m_model->setData(m_model->index(row, AIGridModel::RangeColumn), static_cast<int>(range), Qt::EditRole);
        };
    };
    struct Case {
        const char* what;
        vtx::eVRange pair;  // of channels 3 and 11 before
        int triggerInput;
        std::function<void()> change;
        int warnings;
    };
    // Per these cases, the partner follows a move into or out of ±30 V only. Moving channel 3 from
    // ±10 V to ±5 V leaves channel 11 unchanged, so no warning is due.
    const Case cases[] = {
        {"partner into ±30 V", vtx::eVRange::Bip10Volts, 11, setRange(3, vtx::eVRange::Bip30Volts), 1},
        {"partner out of ±30 V", vtx::eVRange::Bip30Volts, 3, setRange(11, vtx::eVRange::Bip5Volts), 1},
        {"partner unchanged", vtx::eVRange::Bip10Volts, 11, setRange(3, vtx::eVRange::Bip5Volts), 0},
        {"header click", vtx::eVRange::Bip10Volts, 6, [this] { ClickHeader(AIGridModel::RangeColumn); }, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Build();
        // Both partners start at the case's range and only the case's channel is a trigger input,
        // so a warning is due only if that channel's range really changes.
        m_config->AIList()[3]->range = m_config->AIList()[11]->range = c.pair;
        m_config->AIList()[static_cast<std::size_t>(c.triggerInput)]->mct = true;
        TallixTest::ModalScript script;
        c.change();
        ASSERT_TRUE(TallixTest::PostedEventsHandled());
        const QStringList warned(c.warnings, QStringLiteral("Multi-Channel Trigger Input"));
        // The titles that the script gathers must equal one warning caption for each expected
        // warning.
        EXPECT_EQ(script.titles, warned);
    }
}

TEST_F(AIPageTest, AFileOfTheReducedModelShowsItsThirtyVoltChannels)
{
    m_config = std::make_shared<USB2440QRTConfig>(vtx::QRT_7725);
    // A file can already hold ±30 V on the pair, and the page shows it even though the model does
    // not offer it.
    m_config->AIList()[3]->range = m_config->AIList()[11]->range = vtx::eVRange::Bip30Volts;
    m_page.reset(AIPage::Create(m_config));
    m_model = m_page->Model();
    EXPECT_EQ(Shown(3, AIGridModel::RangeColumn), QStringLiteral("±30 Volts"));
    EXPECT_EQ(Shown(4, AIGridModel::RangeColumn), QStringLiteral("±10 Volts"));
    // The model offers no ±30 V to choose.
    EXPECT_FALSE(m_model->index(3, AIGridModel::RangeColumn)
                     .data(Tallix::qrt7700::GridCellDelegate::ChoiceNamesRole)
                     .toStringList()
                     .contains(QStringLiteral("±30 Volts")));
}

TEST_F(AIPageTest, ADropDownOffersTheRowsOwnListAndCommitsTheChoice)
{
    Build();
    Tallix::qrt7700::ChannelGrid* grid = m_page->Grid();
    // Row 8 is one of the channels limited to single-ended mode, so its list has one entry.
    grid->setCurrentIndex(m_model->index(8, AIGridModel::ModeColumn));
    grid->edit(m_model->index(8, AIGridModel::ModeColumn));
    auto* combo = grid->viewport()->findChild<QComboBox*>();
    ASSERT_TRUE(combo);
    ASSERT_EQ(combo->count(), 1);
    EXPECT_EQ(combo->itemText(0), QStringLiteral("SingleEnded"));
    QTest::keyClick(combo, Qt::Key_Escape);
    // Escape closes the editor, and delivering deferred deletes removes its combo box, so the next
    // findChild finds only the new editor.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    const QModelIndex units = m_model->index(5, AIGridModel::UnitsColumn);
    grid->setCurrentIndex(units);
    grid->edit(units);
    combo = grid->viewport()->findChild<QComboBox*>();
    ASSERT_TRUE(combo);
    EXPECT_EQ(combo->currentText(), QStringLiteral("Counts"));
    // Emitting activated, as a user's pick does, commits the choice at index 2 to the record as
    // mVolts.
    combo->setCurrentIndex(2);
    emit combo->activated(2);
    EXPECT_EQ(m_config->AIList()[5]->units, vtx::eAIUnits::mVolts);
    EXPECT_TRUE(m_config->IsDirty());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // Once the choice is committed the editor closes, and after deferred deletion no combo box
    // remains.
    EXPECT_FALSE(grid->viewport()->findChild<QComboBox*>());
}

TEST_F(AIPageTest, ARecordWithoutSixteenAnalogChannelsGetsNoPage)
{
    auto config = std::make_shared<USB2440QRTConfig>(vtx::USB2440QRT);
    config->AIList().resize(8);
    EXPECT_EQ(AIPage::Create(config), nullptr);
}

} // namespace

namespace {

// A click on a drop-down cell shows its list: the first click, not a second one.
TEST_F(AIPageTest, OneClickOpensADropDownCellsList)
{
    Build();
    Tallix::qrt7700::ChannelGrid* grid = m_page->Grid();
    // Clicking row 2 twice checks that a cell whose editor was just closed opens again on one
    // click. Row 5 then checks another cell.
    for (int row : {2, 2, 5}) {
        QApplication::processEvents();
        const QModelIndex cell = m_model->index(row, AIGridModel::RangeColumn);
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(cell).center());
        // Waits until a combo box exists and its list is visible, which a single click must
        // achieve.
        ASSERT_TRUE(QTest::qWaitFor([grid] {
            auto* box = grid->viewport()->findChild<QComboBox*>();
            return box && box->view()->isVisible();
        })) << row;
        auto* box = grid->viewport()->findChild<QComboBox*>();
        EXPECT_EQ(box->currentText(), Shown(row, AIGridModel::RangeColumn));
        box->hidePopup();
        grid->closePersistentEditor(cell);
        QTest::keyClick(box, Qt::Key_Escape);
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

} // namespace

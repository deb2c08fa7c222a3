/*
 * Tests the counter-input page, built directly from a record. It covers which cells each counter
 * mode shows and offers, and the reduced model's limits. It also covers the decimal or hexadecimal
 * choice, which sets every counter's format and the base of modulo counts, how a modulo cell
 * refuses text that is not a count, and how the three grids share the current counter. Fixture
 * helpers read a cell's display text and, through ChoiceNamesRole, the names its drop-down offers.
 */
#include "editor/widgets/CIPage.h"

#include "editor/widgets/CIGridModel.h"
#include "editor/widgets/ChannelGrid.h"
#include "ui/GridCellDelegate.h"

#include <gtest/gtest.h>

#include <QAbstractItemModelTester>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTest>

#include <memory>

using Tallix::qrt7700::GridCellDelegate;
using Tallix::qrt7700::CIGridModel;
using Tallix::qrt7700::CIPage;
using vtx::qrt7700::USB2440QRTConfig;

namespace {

class CIPageTest : public ::testing::Test {
protected:
    // The page is constructed directly and not shown here; tests that edit through widgets show it
    // themselves.
    void Build(vtx::eDeviceType deviceType = vtx::USB2440QRT)
    {
        m_config = std::make_shared<USB2440QRTConfig>(deviceType);
        m_page = std::make_unique<CIPage>(m_config);
        m_model = m_page->Model();
    }

    QModelIndex Cell(int row, int column) const { return m_model->index(row, column); }
    QString Shown(int row, int column) const { return Cell(row, column).data().toString(); }
    QStringList Offered(int row, int column) const
    {
        return Cell(row, column).data(GridCellDelegate::ChoiceNamesRole).toStringList();
    }

    std::shared_ptr<USB2440QRTConfig> m_config;
    std::unique_ptr<CIPage> m_page;
    CIGridModel* m_model = nullptr;
};

TEST_F(CIPageTest, CellsShowOnlyWhatTheCountersModeUses)
{
    Build();
    QAbstractItemModelTester tester(m_model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    // A totalizing counter shows its option and no tick size. Pulse width shows the reverse, and
    // period shows an option again.
    EXPECT_EQ(Shown(0, CIGridModel::OptionColumn), QStringLiteral("Totalize"));
    EXPECT_EQ(Shown(0, CIGridModel::TickSizeColumn), QString());

    ASSERT_TRUE(m_model->setData(Cell(0, CIGridModel::ModeColumn), static_cast<int>(vtx::eCIMode::PulseWidth),
                                 Qt::EditRole));
    EXPECT_EQ(Shown(0, CIGridModel::OptionColumn), QString());
    EXPECT_EQ(Shown(0, CIGridModel::TickSizeColumn), QStringLiteral("20 nsec"));
    const QStringList ticks{QStringLiteral("20 nsec"), QStringLiteral("200 nsec"), QStringLiteral("2 µsec"),
                            QStringLiteral("20 µsec")};
    // Pulse width offers four tick sizes, each ten times the one before, starting at 20 nsec.
    EXPECT_EQ(Offered(0, CIGridModel::TickSizeColumn), ticks);
    EXPECT_EQ(Offered(0, CIGridModel::IndexColumn), (QStringList{QStringLiteral("No-Op"), QStringLiteral("Gate")}));

    ASSERT_TRUE(m_model->setData(Cell(0, CIGridModel::ModeColumn), static_cast<int>(vtx::eCIMode::Period),
                                 Qt::EditRole));
    EXPECT_EQ(Shown(0, CIGridModel::OptionColumn), QStringLiteral("1 Period"));
}

TEST_F(CIPageTest, TheReducedModelHasNoEncoderAndAFixedDebounceSwitch)
{
    Build(vtx::QRT_7725);
    EXPECT_FALSE(Offered(1, CIGridModel::ModeColumn).contains(QStringLiteral("Encoder")));
    EXPECT_EQ(Offered(1, CIGridModel::ModeColumn).size(), 5);
    const QModelIndex debounce = Cell(1, CIGridModel::DebounceColumn);
    // The debounce cell cannot be checked on this model, and a check-state write to it is refused,
    // so deb_apply stays set.
    EXPECT_FALSE(m_model->flags(debounce) & Qt::ItemIsUserCheckable);
    EXPECT_FALSE(m_model->setData(debounce, Qt::Unchecked, Qt::CheckStateRole));
    EXPECT_TRUE(m_config->CIList()[1]->deb_apply);

    // A stored encoder option the model cannot use shows no label.
    m_config->CIList()[2]->option = vtx::eCounterOption::_2X;
    EXPECT_EQ(Shown(2, CIGridModel::OptionColumn), QString());
}

TEST_F(CIPageTest, TheFormatChoiceSetsEveryCounterAndTheModuloBase)
{
    Build();
    // A new record's counters start in decimal, so the decimal button is checked and the largest
    // modulo shows in decimal.
    ASSERT_TRUE(m_page->DecimalButton()->isChecked());
    EXPECT_EQ(Shown(0, CIGridModel::ModuloNColumn), QStringLiteral("4294967295"));
    EXPECT_FALSE(m_config->IsDirty());

    // One click rewrites every counter's format and marks the record, and the modulo cells switch
    // to upper-case hexadecimal.
    m_page->HexadecimalButton()->click();
    for (const auto& counter : m_config->CIList())
        EXPECT_EQ(counter->format, vtx::eDIFormat::Hexadecimal);
    EXPECT_TRUE(m_config->IsDirty());
    EXPECT_EQ(Shown(0, CIGridModel::ModuloNColumn), QStringLiteral("FFFFFFFF"));

    // Typed text is now read as hexadecimal: "ff" stores 255 and shows back as FF, while a sign
    // makes the write fail.
    ASSERT_TRUE(m_model->setData(Cell(3, CIGridModel::ModuloNColumn), QStringLiteral("ff"), Qt::EditRole));
    EXPECT_EQ(m_config->CIList()[3]->moduloN, 255u);
    EXPECT_EQ(Shown(3, CIGridModel::ModuloNColumn), QStringLiteral("FF"));
    EXPECT_FALSE(m_model->setData(Cell(3, CIGridModel::ModuloNColumn), QStringLiteral("-1"), Qt::EditRole));

    // Back in decimal, the same stored count shows as 255.
    m_page->DecimalButton()->click();
    EXPECT_EQ(m_config->CIList()[3]->format, vtx::eDIFormat::Decimal);
    EXPECT_EQ(Shown(3, CIGridModel::ModuloNColumn), QStringLiteral("255"));
}

TEST_F(CIPageTest, ACountShownInHexadecimalIsReadInHexadecimal)
{
    // A counter format other than decimal shows the count in hexadecimal, so
    // typed counts must be read that way too.
    m_config = std::make_shared<USB2440QRTConfig>(vtx::USB2440QRT);
    m_config->CIList()[0]->format = vtx::eDIFormat::Binary;
    m_page = std::make_unique<CIPage>(m_config);
    m_model = m_page->Model();
    EXPECT_TRUE(m_page->HexadecimalButton()->isChecked());
    // "10" read in hexadecimal stores 16, and that count shows back as "10".
    ASSERT_TRUE(m_model->setData(Cell(0, CIGridModel::ModuloNColumn), QStringLiteral("10"), Qt::EditRole));
    EXPECT_EQ(m_config->CIList()[0]->moduloN, 16u);
    EXPECT_EQ(Shown(0, CIGridModel::ModuloNColumn), QStringLiteral("10"));
}

TEST_F(CIPageTest, AModuloCellKeepsEditingUntilItsTextIsACount)
{
    m_config = std::make_shared<USB2440QRTConfig>(vtx::USB2440QRT);
    for (const auto& counter : m_config->CIList())
        counter->format = vtx::eDIFormat::Hexadecimal;
    m_page = std::make_unique<CIPage>(m_config);
    m_model = m_page->Model();
    ASSERT_TRUE(m_page->HexadecimalButton()->isChecked());
    m_page->show();

    // The modulo column is edited in the index grid.
    Tallix::qrt7700::ChannelGrid* grid = m_page->IndexGrid();
    const QModelIndex cell = Cell(1, CIGridModel::ModuloNColumn);
    grid->setCurrentIndex(cell);
    grid->edit(cell);
    auto* line = grid->viewport()->findChild<QLineEdit*>();
    ASSERT_TRUE(line);
    line->clear();
    // Neither a minus sign nor g is a hexadecimal digit, so the editor accepts neither and stays
    // empty.
    QTest::keyClicks(line, QStringLiteral("-g"));
    EXPECT_EQ(line->text(), QString());
    // Return on empty text is refused: the same editor stays open and the row reports the
    // hexadecimal range.
    QTest::keyClick(line, Qt::Key_Return);
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_EQ(grid->viewport()->findChild<QLineEdit*>(), line);
    EXPECT_EQ(m_page->RowErrorText(1), QStringLiteral("Please enter a hexadecimal number from 0 to FFFFFFFF."));
    // Typing into the editor that is still open then commits 0x1A, which is 26.
    QTest::keyClicks(line, QStringLiteral("1a"));
    QTest::keyClick(line, Qt::Key_Return);
    QCoreApplication::processEvents();
    EXPECT_EQ(m_config->CIList()[1]->moduloN, 0x1Au);
}

TEST_F(CIPageTest, AModuloBeyondTheLargestCountIsRefusedNotCut)
{
    Build();
    m_config->CIList()[2]->moduloN = 1000;
    m_page->show();
    Tallix::qrt7700::ChannelGrid* grid = m_page->IndexGrid();
    const QModelIndex cell = Cell(2, CIGridModel::ModuloNColumn);
    // This value, set on the record before editing, must survive every refused commit.
    const std::uint32_t stored = 1000;
    grid->setCurrentIndex(cell);
    grid->edit(cell);
    auto* line = grid->viewport()->findChild<QLineEdit*>();
    ASSERT_TRUE(line);
    line->clear();
    QTest::keyClicks(line, QStringLiteral("4294967296"));
    // The editor lets all the digits through, so the refusal comes on commit rather than while
    // typing, and the value is never cut to 32 bits.
    EXPECT_EQ(line->text(), QStringLiteral("4294967296"));
    // Return and Tab each attempt a commit. Each must leave the same editor open, keep the stored
    // count, and show the decimal range in the row and in the error label.
    for (Qt::Key key : {Qt::Key_Return, Qt::Key_Tab}) {
        QTest::keyClick(line, key);
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ASSERT_EQ(grid->viewport()->findChild<QLineEdit*>(), line);
        EXPECT_EQ(m_config->CIList()[2]->moduloN, stored);
        // Said where the user looks, not only kept open.
        EXPECT_EQ(m_page->RowErrorText(2), QStringLiteral("Please enter a whole number from 0 to 4294967295."));
        EXPECT_TRUE(m_page->findChild<QLabel*>(QStringLiteral("lblError"))->isVisible());
    }
    // Replacing the last 6 with 5 gives 4294967295, the largest 32-bit count, which commits and
    // clears both the row error and the label.
    QTest::keyClick(line, Qt::Key_Backspace);
    QTest::keyClick(line, Qt::Key_5);
    QTest::keyClick(line, Qt::Key_Return);
    QCoreApplication::processEvents();
    EXPECT_EQ(m_config->CIList()[2]->moduloN, 4294967295u);
    EXPECT_TRUE(m_page->RowErrorText(2).isEmpty());
    EXPECT_FALSE(m_page->findChild<QLabel*>(QStringLiteral("lblError"))->isVisible());
}

TEST_F(CIPageTest, TheThreeGridsShareTheCurrentCounter)
{
    Build();
    // Moving the current cell in the mode grid moves the current row of the other two grids to the
    // same counter.
    m_page->ModeGrid()->setCurrentIndex(Cell(2, CIGridModel::NameColumn));
    EXPECT_EQ(m_page->IndexGrid()->currentIndex().row(), 2);
    EXPECT_EQ(m_page->DebounceGrid()->currentIndex().row(), 2);
    // Columns are split between the grids by hiding them: the index grid hides the mode column,
    // while the debounce grid shows the B edge column.
    EXPECT_TRUE(m_page->IndexGrid()->isColumnHidden(CIGridModel::ModeColumn));
    EXPECT_FALSE(m_page->DebounceGrid()->isColumnHidden(CIGridModel::BEdgeColumn));
}

TEST_F(CIPageTest, AnOptionDropDownHoldsTheModesOptionsAndCommitsTheChoice)
{
    Build();
    // An encoder counter with 4X stored opens a list of its three options, with 4X current.
    m_config->CIList()[0]->mode = vtx::eCIMode::Encoder;
    m_config->CIList()[0]->option = vtx::eCounterOption::_4X;
    m_page->show();
    Tallix::qrt7700::ChannelGrid* grid = m_page->ModeGrid();
    const QModelIndex cell = Cell(0, CIGridModel::OptionColumn);
    grid->setCurrentIndex(cell);
    grid->edit(cell);
    auto* combo = grid->viewport()->findChild<QComboBox*>();
    ASSERT_TRUE(combo);
    EXPECT_EQ(combo->count(), 3);
    EXPECT_EQ(combo->currentText(), QStringLiteral("4X"));
    combo->setCurrentIndex(1);
    // Emitting activated for index 1 commits 2X to the record.
    emit combo->activated(1);
    EXPECT_EQ(m_config->CIList()[0]->option, vtx::eCounterOption::_2X);
}

} // namespace

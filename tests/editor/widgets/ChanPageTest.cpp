/*
 * Tests the channel page that gathers the analog, counter and digital pages. It also tests the
 * digital page's grid model and the counter page's layout when a modulo entry is refused.
 * BoxTitles picks out the group boxes whose titles end in " Inputs", which leaves the counter
 * page's own boxes out, so the presence and order of the three pages can be checked from their
 * titles.
 */
#include "editor/widgets/ChanPage.h"

#include "editor/widgets/AIPage.h"
#include "editor/widgets/CIGridModel.h"
#include "editor/widgets/CIPage.h"
#include "editor/widgets/ChannelGrid.h"
#include "editor/widgets/DIGridModel.h"
#include "editor/widgets/DIPage.h"
#include "ui/GridCellDelegate.h"

#include "GridEditing.h"

#include <gtest/gtest.h>

#include <QAbstractItemModelTester>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include <memory>

using Tallix::qrt7700::ChanPage;
using Tallix::qrt7700::DIGridModel;
using vtx::qrt7700::USB2440QRTConfig;

namespace {

QStringList BoxTitles(const QWidget& page)
{
    QStringList titles;
    for (const QGroupBox* box : page.findChildren<QGroupBox*>()) {
        // The counter page has boxes of its own.
        if (box->title().endsWith(QStringLiteral(" Inputs")))
            titles << box->title();
    }
    return titles;
}

TEST(ChanPage, HoldsTheAnalogCounterAndDigitalPagesInThatOrder)
{
    auto config = std::make_shared<USB2440QRTConfig>(vtx::QRT_7729);
    ChanPage page(config);
    page.resize(560, 460);
    page.show();
    const QStringList titles{QStringLiteral("Analog Inputs"), QStringLiteral("Counter Inputs"),
                             QStringLiteral("Digital Inputs")};
    EXPECT_EQ(BoxTitles(page), titles);
    ASSERT_TRUE(page.AnalogPage() && page.CounterPage() && page.DigitalPage());
    EXPECT_FALSE(config->IsDirty());
}

TEST(ChanPage, RefusedAnalogChannelsAreReportedInTheirBox)
{
    auto config = std::make_shared<USB2440QRTConfig>(vtx::USB2440QRT);
    // The analog page refuses a count of twelve analog channels, so its box holds an error label
    // instead, while the digital page is still built.
    config->AIList().resize(12);
    ChanPage page(config);
    EXPECT_FALSE(page.AnalogPage());
    bool reported = false;
    for (const QLabel* label : page.findChildren<QLabel*>())
        reported |= label->text() == QStringLiteral("Invalid AI Count!");
    EXPECT_TRUE(reported);
    EXPECT_TRUE(page.DigitalPage());
}

TEST(DIPage, EditsOfThePortReachTheRecord)
{
    auto config = std::make_shared<USB2440QRTConfig>(vtx::USB2440QRT);
    Tallix::qrt7700::DIPage page(config);
    auto* model = qobject_cast<DIGridModel*>(page.Grid()->model());
    ASSERT_TRUE(model);
    QAbstractItemModelTester tester(model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    EXPECT_EQ(model->index(0, DIGridModel::FormatColumn).data().toString(), QStringLiteral("Hexadecimal"));
    // The name cell gives the cell delegate a maximum length of 32 characters through
    // MaxLengthRole.
    EXPECT_EQ(model->index(0, DIGridModel::NameColumn).data(Tallix::qrt7700::GridCellDelegate::MaxLengthRole), 32);

    // A name edit marks the record. The format and log edits that follow also land in the port's
    // section, and the log check sets enabled.
    ASSERT_TRUE(model->setData(model->index(0, DIGridModel::NameColumn), QStringLiteral("Switches"), Qt::EditRole));
    EXPECT_TRUE(config->IsDirty());
    model->setData(model->index(0, DIGridModel::FormatColumn), static_cast<int>(vtx::eDIFormat::Bitwise), Qt::EditRole);
    model->setData(model->index(0, DIGridModel::LogColumn), Qt::Checked, Qt::CheckStateRole);
    const auto& port = *config->DIList()[0];
    EXPECT_EQ(port.label, "Switches");
    EXPECT_EQ(port.format, vtx::eDIFormat::Bitwise);
    EXPECT_TRUE(port.enabled);
}

TEST(ChanPage, ARefusedModuloCountLeavesTheCounterGridsWhole)
{
    auto config = std::make_shared<USB2440QRTConfig>(vtx::QRT_7729);
    ChanPage page(config);
    // As wide as the main window shows it.
    page.resize(625, 425);
    page.show();
    Tallix::qrt7700::CIPage* counters = page.CounterPage();
    ASSERT_TRUE(counters);
    Tallix::qrt7700::ChannelGrid* grid = counters->IndexGrid();
    // The text is one past 4294967295, so Return must be refused and the row error shown.
    QLineEdit* line = TallixTest::Type(grid, grid->model()->index(0, Tallix::qrt7700::CIGridModel::ModuloNColumn),
                                       QStringLiteral("4294967296"));
    ASSERT_TRUE(line);
    QTest::keyClick(line, Qt::Key_Return);
    TallixTest::Settle();
    ASSERT_FALSE(counters->RowErrorText(0).isEmpty());
    const QLabel* error = counters->findChild<QLabel*>(QStringLiteral("lblError"));
    ASSERT_TRUE(error && error->isVisible());

    // Every grid of the counter page and the error line keep their full height in view.
    auto* inner = counters->findChild<QScrollArea*>();
    ASSERT_TRUE(inner);
    // A maximum of zero means the inner scroll area never scrolls, so showing the error line
    // pushed nothing out of view.
    EXPECT_EQ(inner->verticalScrollBar()->maximum(), 0);
    const QRect shown(QPoint(), inner->viewport()->size());
    // Each grid and the error row, mapped into the inner viewport's coordinates, must lie wholly
    // inside that viewport.
    for (const char* name : {"CIModeGrid", "CIIndexGrid", "CIDebounceGrid", "GridRowError"}) {
        auto* widget = counters->findChild<QWidget*>(QLatin1String(name));
        ASSERT_TRUE(widget) << name;
        EXPECT_TRUE(shown.contains(QRect(widget->mapTo(inner->viewport(), QPoint()), widget->size()))) << name;
    }
}

} // namespace

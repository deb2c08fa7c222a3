/*
 * Draws rows through the item-row delegate onto images and checks pixel colours, heap held over
 * many draws, the glyph hit span and the size hint. Row puts the delegate's roles on a model item;
 * Paint gives each call a fresh delegate and an 18-pixel-high row over an image filled black, so a
 * pixel the delegate leaves unpainted stays black and matches neither base nor highlight.
 */
#include "shell/explorer/ItemRowDelegate.h"

#include "HeapHeld.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QStandardItemModel>
#include <QStyleOptionViewItem>

using Tallix::ItemRowDelegate;

namespace {

// Sets all four roles, so expanded and dirty read as false rather than absent when not given;
// appendRow then takes the item.
QStandardItem* Row(const QString& text, int type, int level, bool expanded = false, bool dirty = false)
{
    auto* item = new QStandardItem(text);
    item->setData(type, ItemRowDelegate::TypeRole);
    item->setData(level, ItemRowDelegate::LevelRole);
    item->setData(expanded, ItemRowDelegate::ExpandedRole);
    item->setData(dirty, ItemRowDelegate::DirtyRole);
    return item;
}

QImage Paint(const QModelIndex& index, bool selected, int width = 300)
{
    ItemRowDelegate delegate;
    QStyleOptionViewItem option;
    // 18 pixels high, so y 9 in the tests is the row's middle line.
    option.rect = QRect(0, 0, width, 18);
    option.palette = QApplication::palette();
    option.font = QApplication::font();
    if (selected)
        option.state |= QStyle::State_Selected;
    QImage image(option.rect.size(), QImage::Format_RGB32);
    image.fill(Qt::black);
    QPainter painter(&image);
    delegate.paint(&painter, option, index);
    return image;
}

TEST(ItemRowDelegateTest, IndentGlyphAndSelectedTextArea)
{
    QStandardItemModel model;
    // Level 2 with 16-pixel steps puts the glyph at 32..48, so x 10 lies in the indent.
    model.appendRow(Row(QStringLiteral("log00012.dat/.evt (Tank 3)"), 2, 2));
    const QModelIndex row = model.index(0, 0);
    const QColor base = QApplication::palette().color(QPalette::Base);
    const QColor highlight = QApplication::palette().color(QPalette::Highlight);

    const QImage selected = Paint(row, true);
    // Left of the glyph (indent 2 x 16) the row is plain; the text area right of it is highlighted.
    EXPECT_EQ(selected.pixelColor(10, 9), base);
    EXPECT_EQ(selected.pixelColor(290, 9), highlight);
    const QImage plain = Paint(row, false);
    EXPECT_EQ(plain.pixelColor(290, 9), base);
    // The glyph draws something at 32..48.
    bool glyphDrawn = false;
    for (int x = 32; x < 48; ++x)
        glyphDrawn = glyphDrawn || plain.pixelColor(x, 9) != base;
    EXPECT_TRUE(glyphDrawn);
}

// A window left open for days draws its rows again and again: that must not
// leave memory behind. Every kind of glyph, drawn many times after a first
// time that loads the pictures and the font.
TEST(ItemRowDelegateTest, RowsDrawnAgainAndAgainHoldNoMoreMemory)
{
    QStandardItemModel model;
    model.appendRow(Row(QStringLiteral("Daily (log_cfg.set)"), 1, 0));
    model.appendRow(Row(QStringLiteral("log00001.dat/.evt (Tank)"), 2, 1));
    // These two rows differ only in the expanded flag, so both states of their glyph are drawn
    // every round.
    model.appendRow(Row(QStringLiteral("20240101"), 0x100, 0, false));
    model.appendRow(Row(QStringLiteral("20240102"), 0x100, 0, true));
    // 250 rounds of four rows make the 1,000 rows in the message; even rows are drawn selected,
    // odd ones plain.
    const long long held = TallixTest::HeapHeld(250, [&] {
        for (int row = 0; row < model.rowCount(); ++row)
            Paint(model.index(row, 0), row % 2 == 0);
    });
    // 64 KiB over 1,000 rows fails a leak of more than about 65 bytes per row drawn.
    EXPECT_LT(held, 64 * 1024) << "1,000 rows drawn held " << held << " bytes more";
}

TEST(ItemRowDelegateTest, GlyphSpanFollowsTheLevel)
{
    // The span for level L runs from L x 16 to L x 16 + 16, both ends included: level 0 hits 0..16
    // and misses 17, level 1 misses 15 and hits 16..32.
    EXPECT_TRUE(ItemRowDelegate::InGlyph(0, 0));
    EXPECT_TRUE(ItemRowDelegate::InGlyph(16, 0));
    EXPECT_FALSE(ItemRowDelegate::InGlyph(17, 0));
    EXPECT_FALSE(ItemRowDelegate::InGlyph(15, 1));
    EXPECT_TRUE(ItemRowDelegate::InGlyph(16, 1));
    EXPECT_TRUE(ItemRowDelegate::InGlyph(32, 1));
}

TEST(ItemRowDelegateTest, ModifiedRowsNeedTheBoldWidth)
{
    QStandardItemModel model;
    model.appendRow(Row(QStringLiteral("Daily (Daily.set)"), 1, 0, false, true));
    ItemRowDelegate delegate;
    QStyleOptionViewItem option;
    option.font = QApplication::font();
    QFont bold = option.font;
    bold.setBold(true);
    const QSize hint = delegate.sizeHint(option, model.index(0, 0));
    EXPECT_GE(hint.height(), 16);
    // The width is the 16-pixel step plus the text's advance in bold, so the bolder name of a
    // modified row fits.
    EXPECT_EQ(hint.width(), 16 + QFontMetrics(bold).horizontalAdvance(QStringLiteral("Daily (Daily.set)")));
}

} // namespace

/*
 * Paints an item row from the model's roles. It fills the background, draws a glyph chosen from
 * the type and expanded state at the row's indent, then draws the elided name, bold when dirty.
 * When the row is selected, the highlight goes only behind the text. sizeHint always measures in
 * bold, so a row does not grow when its item becomes dirty. InGlyph uses the same indent
 * arithmetic, so a click can be matched to the glyph that was drawn.
 */
#include "shell/explorer/ItemRowDelegate.h"

#include "shell/explorer/ExplorerImages.h"

#include "locations/eFileType.h"

#include <QPainter>

namespace Tallix {

namespace {

// Folder nodes have type codes from 0x100 up.
constexpr int FirstNodeType = 0x100;

ExplorerImages::Image Glyph(const QModelIndex& index)
{
    // Types below FirstNodeType are files; only settings files get their own glyph.
    const int type = index.data(ItemRowDelegate::TypeRole).toInt();
    if (type < FirstNodeType)
        return type == vtx::SETTINGS_FILE ? ExplorerImages::SettingsFile : ExplorerImages::PlainFile;
    return index.data(ItemRowDelegate::ExpandedRole).toBool() ? ExplorerImages::OpenFolder
                                                              : ExplorerImages::ClosedFolder;
}

} // namespace

bool ItemRowDelegate::InGlyph(int x, int level)
{
    // Example: at level 2, left is 32 and the span is 32 to 48, which is 17 pixels since both ends
    // count.
    const int left = IndentStep * level;
    return x >= left && x <= left + GlyphSize;
}

void ItemRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const QRect row = option.rect;
    const int indent = IndentStep * index.data(LevelRole).toInt();
    painter->save();
    // The fill is inset by one pixel at the top, bottom and right edges.
    painter->fillRect(row.adjusted(0, 1, -1, -1), option.palette.brush(QPalette::Base));

    const QRect glyph(row.left() + indent, row.top() + (row.height() - GlyphSize) / 2, GlyphSize, GlyphSize);
    ExplorerImages::Icon(Glyph(index)).paint(painter, glyph);

    // The text starts right after the glyph. Its width is clamped at 0 when a deep indent pushes
    // the glyph past the row's right edge.
    const QRect text(glyph.left() + GlyphSize, row.top(), qMax(0, row.right() - glyph.left() - GlyphSize + 1),
                     row.height());
    QFont font = option.font;
    font.setBold(index.data(DirtyRole).toBool());
    painter->setFont(font);
    const bool selected = option.state & QStyle::State_Selected;
    if (selected)
        painter->fillRect(text, option.palette.brush(QPalette::Highlight));
    painter->setPen(option.palette.color(selected ? QPalette::HighlightedText : QPalette::Text));
    const QString elided = QFontMetrics(font).elidedText(index.data(Qt::DisplayRole).toString(), Qt::ElideRight,
                                                         text.width());
    painter->drawText(text, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, elided);
    painter->restore();
}

QSize ItemRowDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QFont font = option.font;
    font.setBold(true);
    // A row is at least as tall as the glyph, and otherwise as tall as the bold font's height plus
    // 2.
    const int height = qMax(GlyphSize, QFontMetrics(font).height() + 2);
    const int width = IndentStep * index.data(LevelRole).toInt() + GlyphSize +
                      QFontMetrics(font).horizontalAdvance(index.data(Qt::DisplayRole).toString());
    return {width, height};
}

} // namespace Tallix

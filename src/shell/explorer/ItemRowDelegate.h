#pragma once

#include <QStyledItemDelegate>

namespace Tallix {

// Draws one row of the explorer's "Available Items": indented by its level,
// a glyph (settings file, other file, open or closed folder node), then its
// text on one line, bold while the item has unsaved changes, cut with an
// ellipsis when too long.
class ItemRowDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    enum Role {
        // The item type code (int).
        TypeRole = Qt::UserRole + 1,
        // The row's indent count (int).
        LevelRole,
        // A folder node's expanded state (bool).
        ExpandedRole,
        // The item has unsaved changes (bool).
        DirtyRole,
    };

    static constexpr int GlyphSize = 16;
    static constexpr int IndentStep = 16;

    using QStyledItemDelegate::QStyledItemDelegate;

    // The horizontal span of a row's glyph in the list's coordinates, both ends included.
    static bool InGlyph(int x, int level);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

} // namespace Tallix

#pragma once

#include <QRect>
#include <QWidget>

namespace TallixTest {

// The part of a rectangle of widget (in its own coordinates) that its window
// shows: what every parent, scroll area viewports among them, leaves in view.
inline QRect ShownPart(const QWidget& widget, const QRect& rect)
{
    const QWidget* window = widget.window();
    QRect shown(widget.mapTo(window, rect.topLeft()), rect.size());
    for (const QWidget* parent = &widget; parent && parent != window; parent = parent->parentWidget())
        shown = shown.intersected(QRect(parent->mapTo(window, QPoint()), parent->size()));
    return shown;
}

inline bool WhollyShown(const QWidget& widget, const QRect& rect)
{
    return widget.isVisible() && ShownPart(widget, rect).size() == rect.size();
}

inline bool WhollyShown(const QWidget& widget)
{
    return WhollyShown(widget, widget.rect());
}

} // namespace TallixTest

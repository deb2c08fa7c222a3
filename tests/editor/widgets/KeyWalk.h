#pragma once

#include <QAbstractItemView>
#include <QApplication>
#include <QStringList>
#include <QTabBar>
#include <QTest>

#include <string>

namespace TallixTest {

// The control the focus is on; a cell's editor counts as its grid.
inline QWidget* FocusStop()
{
    QWidget* focus = QApplication::focusWidget();
    for (QWidget* widget = focus; widget; widget = widget->parentWidget()) {
        if (qobject_cast<QAbstractItemView*>(widget))
            return widget;
    }
    return focus;
}

inline QString StopName(const QWidget* stop)
{
    if (!stop)
        return QStringLiteral("(nothing)");
    if (qobject_cast<const QTabBar*>(stop))
        return QStringLiteral("tabs");
    return stop->objectName().isEmpty() ? QString::fromLatin1(stop->metaObject()->className()) : stop->objectName();
}

inline std::string FocusName()
{
    return StopName(FocusStop()).toStdString();
}

// Presses the key on the focus widget, as the user does, until the focus
// comes to the control named until, comes back to where it started, or stays
// in a control that keeps the key (a text box that takes Tab); at most limit
// presses. Gives the controls in the order the focus came to them, starting
// with the one it started from: a grid once, with the number of presses that
// kept the focus in it, which for Tab is the number of its cells ("AIGrid[96]").
inline QStringList Walk(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier, const QString& until = {},
                        int limit = 400)
{
    QStringList stops;
    QWidget* const start = FocusStop();
    QWidget* previous = nullptr;
    int presses = 0;
    const auto countGrid = [&] {
        if (qobject_cast<QAbstractItemView*>(previous))
            stops.back() += QStringLiteral("[%1]").arg(presses);
    };
    for (int pressed = 0; pressed <= limit; ++pressed) {
        QWidget* stop = FocusStop();
        if (stop && stop == previous) {
            if (!qobject_cast<QAbstractItemView*>(stop))
                break;
            ++presses;
        } else {
            if (pressed > 0 && stop == start)
                break;
            countGrid();
            stops << StopName(stop);
            previous = stop;
            presses = 1;
            if (!stop || (!until.isEmpty() && StopName(stop) == until))
                return stops;
        }
        QTest::keyClick(QApplication::focusWidget(), key, modifiers);
    }
    countGrid();
    return stops;
}

// Stops as one line, for comparing and printing.
inline std::string Line(const QStringList& stops)
{
    return stops.join(QStringLiteral(" > ")).toStdString();
}

// Tab and Shift+Tab as a keyboard sends them.
inline QStringList WalkForward(const QString& until = {})
{
    return Walk(Qt::Key_Tab, Qt::NoModifier, until);
}

inline QStringList WalkBack(const QString& until = {})
{
    return Walk(Qt::Key_Backtab, Qt::ShiftModifier, until);
}

} // namespace TallixTest

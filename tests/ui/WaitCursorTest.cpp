/*
 * Checks that vtx::WaitCursor shows the wait cursor for as long as it lives and that a nested
 * guard keeps it until the outer one ends. It also checks that the widget's own cursor comes back
 * afterwards, or, for a widget without one, that the widget follows its parent again. Finally it
 * checks that the guard survives its widget being destroyed first, and a null widget.
 */
#include "ui/WaitCursor.h"

#include <gtest/gtest.h>

#include <QWidget>

#include <memory>

namespace {

TEST(WaitCursorTest, ShowsTheWaitCursorForItsLifeThenGivesTheOwnCursorBack)
{
    QWidget widget;
    widget.setCursor(Qt::IBeamCursor);
    {
        vtx::WaitCursor wait(&widget);
        EXPECT_EQ(widget.cursor().shape(), Qt::WaitCursor);
        {
            vtx::WaitCursor nested(&widget);
            EXPECT_EQ(widget.cursor().shape(), Qt::WaitCursor);
        }
        EXPECT_EQ(widget.cursor().shape(), Qt::WaitCursor);
    }
    EXPECT_EQ(widget.cursor().shape(), Qt::IBeamCursor);
}

TEST(WaitCursorTest, WidgetWithoutOwnCursorFollowsItsParentAgain)
{
    QWidget parent;
    parent.setCursor(Qt::CrossCursor);
    // The parent owns the child and deletes it.
    auto* child = new QWidget(&parent);
    {
        vtx::WaitCursor wait(child);
        EXPECT_EQ(child->cursor().shape(), Qt::WaitCursor);
    }
    // After the guard ends, the child has no cursor of its own, which is what lets the parent's
    // later change show through.
    EXPECT_FALSE(child->testAttribute(Qt::WA_SetCursor));
    parent.setCursor(Qt::PointingHandCursor);
    EXPECT_EQ(child->cursor().shape(), Qt::PointingHandCursor);
}

TEST(WaitCursorTest, SurvivesItsWidgetAndNoWidget)
{
    auto widget = std::make_unique<QWidget>();
    vtx::WaitCursor wait(widget.get());
    widget.reset();
    vtx::WaitCursor none(nullptr);
}

} // namespace

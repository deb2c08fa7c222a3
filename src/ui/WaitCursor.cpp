/*
 * Saves the widget's cursor and whether it set one itself, shows the wait cursor, and on
 * destruction restores or unsets it, unless the widget is gone.
 */
#include "ui/WaitCursor.h"

namespace vtx {

WaitCursor::WaitCursor(QWidget* parent)
    : m_parent(parent)
{
    if (!m_parent)
        return;
    m_orig = m_parent->cursor();
    m_hadOwnCursor = m_parent->testAttribute(Qt::WA_SetCursor);
    m_parent->setCursor(Qt::WaitCursor);
}

WaitCursor::~WaitCursor()
{
    if (!m_parent)
        return;
    if (m_hadOwnCursor)
        m_parent->setCursor(m_orig);
    else
        m_parent->unsetCursor();
}

} // namespace vtx

#include "editor/widgets/BitButton.h"

namespace Tallix::qrt7700 {

BitButton::BitButton(QWidget* parent, const QString& fixedText)
    : QPushButton(fixedText, parent)
    , m_state(fixedText.isEmpty() ? Qt::PartiallyChecked : Qt::Unchecked)
    , m_fixedText(!fixedText.isEmpty())
{
    setCheckable(true);
    ShowState();
}

void BitButton::SetCheckState(Qt::CheckState state)
{
    if (state == m_state)
        return;
    m_state = state;
    ShowState();
    emit CheckStateChanged(state);
}

void BitButton::nextCheckState()
{
    switch (m_state) {
    case Qt::Unchecked:
        SetCheckState(Qt::Checked);
        break;
    case Qt::Checked:
        SetCheckState(Qt::PartiallyChecked);
        break;
    case Qt::PartiallyChecked:
        SetCheckState(Qt::Unchecked);
        break;
    }
}

void BitButton::ShowState()
{
    // The button looks pressed only for "1"; its own toggling is replaced by
    // nextCheckState, so the pressed look is set here.
    setChecked(m_state == Qt::Checked);
    if (m_fixedText)
        return;
    setText(m_state == Qt::Checked ? QStringLiteral("1")
            : m_state == Qt::Unchecked ? QStringLiteral("0") : QStringLiteral("X"));
}

} // namespace Tallix::qrt7700

/*
 * Lays out a two-row grid with small bit-number labels above a row of sixteen bit buttons. The
 * buttons run from bit 15 down, with a gap column after each group of four, then All and a
 * stretching column. Each button's state change goes out as BitChanged with its bit number. All
 * pushes its own state onto every bit. SetWords turns a mask word and a pattern word into the
 * buttons' three states.
 */
#include "editor/widgets/PatternBitsBox.h"

#include "editor/widgets/BitButton.h"

#include <QGridLayout>
#include <QLabel>

namespace Tallix::qrt7700 {

namespace {

constexpr int BitsPerGroup = 4;
constexpr int GroupGap = 8;

QLabel* SmallLabel(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    QFont font = label->font();
    // The end labels over the buttons use three quarters of the label's usual point size.
    font.setPointSizeF(font.pointSizeF() * 0.75);
    label->setFont(font);
    return label;
}

} // namespace

PatternBitsBox::PatternBitsBox(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("PatternBitsBox"));
    auto* layout = new QGridLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setHorizontalSpacing(1);
    layout->setVerticalSpacing(0);

    // Columns: the bits left to right from bit 15, an empty column as the gap
    // after each group of four, then "All".
    int column = 0;
    for (int bit = BitCount - 1; bit >= 0; --bit) {
        auto* button = new BitButton(this);
        button->setObjectName(QStringLiteral("bit%1").arg(bit));
        button->setFixedSize(16, 21);
        m_bits[static_cast<std::size_t>(bit)] = button;
        layout->addWidget(button, 1, column);
        if (bit == BitCount - 1)
            layout->addWidget(SmallLabel(QStringLiteral("15"), this), 0, column, Qt::AlignLeft | Qt::AlignBottom);
        if (bit == 0)
            layout->addWidget(SmallLabel(QStringLiteral("0"), this), 0, column, Qt::AlignHCenter | Qt::AlignBottom);
        ++column;
        // A gap column follows bits 12, 8, 4 and 0, so bits 15 to 12 take columns 0 to 3 and the
        // gap is 4. After bit 0 in column 18 the last gap is 19 and All lands in column 20.
        if (bit % BitsPerGroup == 0) {
            layout->setColumnMinimumWidth(column, GroupGap);
            ++column;
        }
        connect(button, &BitButton::CheckStateChanged, this,
                [this, bit](Qt::CheckState state) { emit BitChanged(bit, state); });
    }
    m_all = new BitButton(this, QStringLiteral("All"));
    m_all->setObjectName(QStringLiteral("bitAll"));
    layout->addWidget(m_all, 1, column);
    layout->setColumnStretch(column + 1, 1);

    connect(m_all, &BitButton::CheckStateChanged, this, [this](Qt::CheckState state) {
        for (int bit = 0; bit < BitCount; ++bit)
            Bit(bit)->SetCheckState(state);
    });
}

void PatternBitsBox::SetWords(std::uint16_t onMask, std::uint16_t patternMask)
{
    for (int bit = 0; bit < BitCount; ++bit) {
        const bool inMask = (onMask >> bit & 1u) != 0;
        const bool level = (patternMask >> bit & 1u) != 0;
        // For example, onMask 0x0001 and patternMask 0x0001 make bit 0 Checked and bits 1 to 15
        // PartiallyChecked.
        Bit(bit)->SetCheckState(!inMask ? Qt::PartiallyChecked : level ? Qt::Checked : Qt::Unchecked);
    }
}

} // namespace Tallix::qrt7700

#pragma once

#include <QWidget>

#include <array>
#include <cstdint>

namespace Tallix::qrt7700 {

class BitButton;

// Sixteen three-state buttons for the bits of a 16-bit digital pattern, bit 15
// at the left, and "All", which gives every bit its own state. A bit shows
// "X" when it takes no part (mask bit 0), else "1" or "0" by its pattern bit.
class PatternBitsBox : public QWidget {
    Q_OBJECT
public:
    static constexpr int BitCount = 16;

    explicit PatternBitsBox(QWidget* parent = nullptr);

    // Shows the pattern words; every bit whose state changes announces it.
    void SetWords(std::uint16_t onMask, std::uint16_t patternMask);

    BitButton* Bit(int bit) const { return m_bits.at(static_cast<std::size_t>(bit)); }
    BitButton* All() const { return m_all; }

    // What a bit's state writes: the mask bit is whether the bit takes part;
    // the pattern bit is written only when it does.
    static bool InMask(Qt::CheckState state) { return state != Qt::PartiallyChecked; }
    static bool Level(Qt::CheckState state) { return state == Qt::Checked; }

signals:
    void BitChanged(int bit, Qt::CheckState state);

private:
    std::array<BitButton*, BitCount> m_bits{};
    BitButton* m_all = nullptr;
};

} // namespace Tallix::qrt7700

#pragma once

#include <QString>

namespace Tallix {

// Text for a message box in which a word longer than a line (a long file or
// settings name) may break between any two characters: a box wraps at spaces
// only, and such a word would run off its edge.
class WrappableText {
public:
    static QString Of(const QString& text);
};

} // namespace Tallix

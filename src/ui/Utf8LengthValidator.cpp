#include "ui/Utf8LengthValidator.h"

#include <algorithm>

namespace Tallix {

namespace {

std::size_t Utf8Size(QStringView text)
{
    return static_cast<std::size_t>(text.toUtf8().size());
}

// The start of the character that ends at end, keeping surrogate pairs whole.
qsizetype CharacterBefore(const QString& text, qsizetype end)
{
    if (end >= 2 && text[end - 1].isLowSurrogate() && text[end - 2].isHighSurrogate())
        return end - 2;
    return end - 1;
}

} // namespace

Utf8LengthValidator::Utf8LengthValidator(std::size_t maxBytes, QObject* parent)
    : QValidator(parent)
    , m_maxBytes(maxBytes)
{
}

QValidator::State Utf8LengthValidator::validate(QString& input, int& pos) const
{
    std::size_t size = Utf8Size(input);
    if (size <= m_maxBytes)
        return Acceptable;
    // What was typed or pasted ends at the cursor: its end goes first, and
    // the text after the cursor stays.
    qsizetype start = std::clamp<qsizetype>(pos, 0, input.size());
    const qsizetype end = start;
    while (size > m_maxBytes && start > 0) {
        const qsizetype character = CharacterBefore(input, start);
        size -= Utf8Size(QStringView(input).mid(character, start - character));
        start = character;
    }
    input.remove(start, end - start);
    pos = static_cast<int>(start);
    while (size > m_maxBytes && !input.isEmpty()) {
        const qsizetype character = CharacterBefore(input, input.size());
        size -= Utf8Size(QStringView(input).mid(character));
        input.truncate(character);
    }
    pos = std::min(pos, static_cast<int>(input.size()));
    return Acceptable;
}

} // namespace Tallix

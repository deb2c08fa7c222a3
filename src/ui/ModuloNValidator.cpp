#include "ui/ModuloNValidator.h"

#include "editor/ModuloNText.h"
#include "ui/StringConversion.h"

#include <algorithm>
#include <cctype>

namespace Tallix::qrt7700 {

ModuloNValidator::ModuloNValidator(bool hexadecimal, QObject* parent)
    : QValidator(parent)
    , m_hexadecimal(hexadecimal)
{
}

QValidator::State ModuloNValidator::validate(QString& input, int&) const
{
    if (vtx::qrt7700::ModuloNText::Parse(vtx::StlString(input), m_hexadecimal))
        return Acceptable;
    // On the way to a number: nothing yet, a sign still waiting for digits,
    // or digits beyond the largest count. The last stay as typed, so that the
    // cell refuses them rather than keeping a number the user did not type.
    QStringView digits = QStringView(input).trimmed();
    if (!m_hexadecimal && (digits.startsWith(u'+') || digits.startsWith(u'-')))
        digits = digits.mid(1);
    const auto isDigit = [this](QChar c) {
        return m_hexadecimal ? c.unicode() < 128 && std::isxdigit(c.unicode()) != 0 : c >= u'0' && c <= u'9';
    };
    return std::all_of(digits.begin(), digits.end(), isDigit) ? Intermediate : Invalid;
}

} // namespace Tallix::qrt7700

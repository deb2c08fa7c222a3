#include "editor/widgets/ModuloNValidator.h"

#include "editor/ModuloNText.h"
#include "shell/StringConversion.h"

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
    // On the way to a number: nothing yet, or a sign still waiting for digits.
    const QString started = input.trimmed();
    if (started.isEmpty() || (!m_hexadecimal && (started == QLatin1String("+") || started == QLatin1String("-"))))
        return Intermediate;
    return Invalid;
}

} // namespace Tallix::qrt7700

/*
 * Turns doubles into locale text and back. Both fixed formats share one helper and differ only in
 * whether group separators are written. The general format writes 15 significant digits, and
 * parsing accepts only finite values that the locale's own reader takes.
 */
#include "ui/NumberText.h"

#include <cmath>

namespace Tallix::qrt7700 {

namespace {

QString Fixed(const QLocale& locale, double value, int decimals, bool trimZeros, bool grouped)
{
    QLocale format = locale;
    const QLocale::NumberOptions options = locale.numberOptions();
    // Only the group separator flag changes, so any other number options set on the caller's
    // locale still apply to the text.
    format.setNumberOptions(grouped ? options & ~QLocale::OmitGroupSeparator : options | QLocale::OmitGroupSeparator);
    QString text = format.toString(value, 'f', decimals);
    if (!trimZeros || decimals == 0)
        return text;
    // The locale's own decimal point, so that the rule holds in every number format.
    const QString point = locale.decimalPoint();
    // A text without the locale's point has no decimals to trim, so integer zeros such as those of
    // 100 stay.
    if (!text.contains(point))
        return text;
    // With two decimals, 100 gives 100.00, which is chopped to 100. and then gets one zero back,
    // giving 100.0.
    while (text.endsWith(QLatin1Char('0')))
        text.chop(1);
    if (text.endsWith(point))
        text += QLatin1Char('0');
    return text;
}

} // namespace

QString NumberText::Format(const QLocale& locale, double value, int decimals, bool trimZeros)
{
    return Fixed(locale, value, decimals, trimZeros, true);
}

QString NumberText::EditText(const QLocale& locale, double value, int decimals, bool trimZeros)
{
    return Fixed(locale, value, decimals, trimZeros, false);
}

QString NumberText::General(const QLocale& locale, double value)
{
    QLocale plain = locale;
    plain.setNumberOptions(locale.numberOptions() | QLocale::OmitGroupSeparator);
    return plain.toString(value, 'g', 15);
}

std::optional<double> NumberText::Parse(const QLocale& locale, const QString& text)
{
    bool ok = false;
    const double value = locale.toDouble(text.trimmed(), &ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

} // namespace Tallix::qrt7700

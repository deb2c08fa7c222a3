#pragma once

#include <QLocale>
#include <QString>

#include <optional>

namespace Tallix::qrt7700 {

// Numbers of the editor grids in the user's number format: group separators
// and a fixed number of decimals.
class NumberText {
public:
    // With trimZeros, trailing zeros of the decimals go, but one stays after
    // the decimal point (12.5 stays 12.5, 100 shows as 100.0).
    static QString Format(const QLocale& locale, double value, int decimals, bool trimZeros = false);
    // Format without group separators: the text a cell's editor opens with,
    // so that editing it keeps a number.
    static QString EditText(const QLocale& locale, double value, int decimals, bool trimZeros = false);
    // The general format: up to 15 significant digits, no group separators.
    static QString General(const QLocale& locale, double value);
    // A finite number written in the user's format; group separators allowed.
    static std::optional<double> Parse(const QLocale& locale, const QString& text);
};

} // namespace Tallix::qrt7700

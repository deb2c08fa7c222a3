/*
 * Each item type maps to a display name and an extension for Save Copy As. Types with no copy get
 * an empty Kind, so Filter and Extension are empty for them. Of appends the extension to a chosen
 * name unless the name already ends with it.
 */
#include "shell/SaveCopyTarget.h"

#include "locations/eFileType.h"

namespace Tallix {

namespace {

struct Kind {
    QString name;
    QString extension;
};

Kind KindOf(int itemType)
{
    switch (itemType) {
    case vtx::SETTINGS_FILE:
        return {QStringLiteral("Log Settings"), QStringLiteral(".set")};
    case vtx::DATA_LOG:
        return {QStringLiteral("Data Log"), QStringLiteral(".dat")};
    case vtx::CSV_LOG:
        return {QStringLiteral("Comma-Separated"), QStringLiteral(".csv")};
    default:
        return {};
    }
}

} // namespace

QString SaveCopyTarget::Filter(int itemType)
{
    const Kind kind = KindOf(itemType);
    // DATA_LOG gives "Data Log (*.dat)".
    return kind.name.isEmpty() ? QString() : QStringLiteral("%1 (*%2)").arg(kind.name, kind.extension);
}

QString SaveCopyTarget::Extension(int itemType)
{
    return KindOf(itemType).extension;
}

QString SaveCopyTarget::Of(const QString& chosen, const QString& extension)
{
    // An empty extension leaves the name untouched.
    if (extension.isEmpty() || chosen.endsWith(extension, Qt::CaseInsensitive))
        return chosen;
    // leaf is the index after the last slash, 0 when there is none.
    const qsizetype leaf = chosen.lastIndexOf(QLatin1Char('/')) + 1;
    qsizetype end = chosen.size();
    // Trailing dots are dropped but the leaf's first character is kept, so "A2." gives "A2.dat"
    // and "dir/..." gives "dir/..dat".
    while (end > leaf + 1 && chosen[end - 1] == QLatin1Char('.'))
        --end;
    return chosen.left(end) + extension;
}

} // namespace Tallix

/*
 * Both directions go through UTF-8. The view's length is passed, so the text need not end in a
 * null.
 */
#include "ui/StringConversion.h"

namespace vtx {

QString NetString(std::string_view text)
{
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

std::string StlString(const QString& text)
{
    return text.toStdString();
}

} // namespace vtx

#pragma once

#include "ui/CompanyInfoValues.h"

#include <QByteArrayView>
#include <QHash>
#include <QString>
#include <QStringView>

#include <optional>

namespace Tallix {

// Reads the company-information file "CompanyInfo.resources" of a folder.
//
// The file is UTF-8 text with one entry per line, "kind Key = value", where the
// kind is "text", "icon" or "image". Blank lines and lines starting with '#'
// are skipped; in a value "\n" stands for a line break and "\\" for a
// backslash. Icon and image values name a picture file in the same folder.
class CompanyInfoReader {
public:
    static constexpr QStringView FileName = u"CompanyInfo.resources";

    enum class Kind { Text, Icon, Image };
    struct Entry {
        Kind kind;
        QString value;
        bool operator==(const Entry&) const = default;
    };
    using Entries = QHash<QString, Entry>;

    // The values of the file in folder, read key by key in a fixed order. A
    // missing, unreadable or damaged file gives no values; an entry of the
    // wrong kind, or a picture file that does not decode, ends the reading
    // there, keeping what was read before it; a missing key, or a picture whose
    // file is missing or not a plain file name, leaves only its own value
    // absent. An empty folder reads nothing.
    static CompanyInfoValues Read(const QString& folder);

    // The entries of the file's bytes; nothing when the text is not UTF-8, a
    // line is malformed or a key appears twice.
    static std::optional<Entries> Parse(QByteArrayView bytes);

    // The absolute path of the picture file name in folder, or nothing when
    // the name could reach outside folder or the file does not exist.
    static std::optional<QString> PicturePath(const QString& folder, const QString& name);

    // Whether the file decodes as a picture.
    static bool IsPicture(const QString& path);

private:
    static std::optional<std::pair<QString, Entry>> ParseLine(QStringView line);
    static std::optional<QString> Unescape(QStringView value);
};

} // namespace Tallix

/*
 * Turns the bytes of the company-information file into branding values in three stages. Parse
 * decodes the UTF-8 text and hands each line to ParseLine, which splits it into kind, key and
 * unescaped value. Read then matches those entries against the fixed Keys table. Picture entries
 * go through PicturePath and IsPicture before their absolute path is stored. A failure while
 * parsing discards the whole file, while a failure while matching stops at that key and keeps the
 * values read before it.
 */
#include "ui/CompanyInfoReader.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QStringDecoder>

#include <algorithm>

namespace Tallix {

namespace {

// Pairs a key's name and the kind it must have with the field it fills; the member pointer lets
// the one loop in Read assign any of the fields.
struct Key {
    QStringView name;
    CompanyInfoReader::Kind kind;
    std::optional<QString> CompanyInfoValues::*member;
};

// The order matters: an entry of the wrong kind stops the reading, so every
// key after it stays absent.
constexpr Key Keys[] = {
    {u"ApplicationName", CompanyInfoReader::Kind::Text, &CompanyInfoValues::appName},
    {u"CompanyName", CompanyInfoReader::Kind::Text, &CompanyInfoValues::companyName},
    {u"CompanyFolder", CompanyInfoReader::Kind::Text, &CompanyInfoValues::companyFolder},
    {u"ApplicationFolder", CompanyInfoReader::Kind::Text, &CompanyInfoValues::appFolder},
    {u"Copyright", CompanyInfoReader::Kind::Text, &CompanyInfoValues::copyRight},
    {u"Email", CompanyInfoReader::Kind::Text, &CompanyInfoValues::email},
    {u"Website", CompanyInfoReader::Kind::Text, &CompanyInfoValues::website},
    {u"Phone", CompanyInfoReader::Kind::Text, &CompanyInfoValues::phone},
    {u"Fax", CompanyInfoReader::Kind::Text, &CompanyInfoValues::fax},
    {u"Address1", CompanyInfoReader::Kind::Text, &CompanyInfoValues::streetAddress},
    {u"Address2", CompanyInfoReader::Kind::Text, &CompanyInfoValues::cityAddress},
    {u"CompanyIcon", CompanyInfoReader::Kind::Icon, &CompanyInfoValues::companyIcon},
    {u"AboutImage", CompanyInfoReader::Kind::Image, &CompanyInfoValues::aboutImage},
    {u"SplashScreen", CompanyInfoReader::Kind::Image, &CompanyInfoValues::splashImage},
};

// Compares case-sensitively, so "Text" gives nothing; ParseLine then rejects the line, and Parse
// the whole file.
std::optional<CompanyInfoReader::Kind> KindOf(QStringView word)
{
    if (word == u"text")
        return CompanyInfoReader::Kind::Text;
    if (word == u"icon")
        return CompanyInfoReader::Kind::Icon;
    if (word == u"image")
        return CompanyInfoReader::Kind::Image;
    return std::nullopt;
}

} // namespace

CompanyInfoValues CompanyInfoReader::Read(const QString& folder)
{
    CompanyInfoValues values;
    // An empty folder would mean the current directory, which is not the program's.
    if (folder.isEmpty())
        return values;

    QFile file(QDir(folder).filePath(FileName.toString()));
    if (!file.open(QIODevice::ReadOnly))
        return values;
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return values;
    const std::optional<Entries> entries = Parse(bytes);
    if (!entries)
        return values;

    for (const Key& key : Keys) {
        // Keys in the file that the table does not list are ignored.
        const auto found = entries->constFind(key.name.toString());
        if (found == entries->cend())
            continue;
        if (found->kind != key.kind)
            break;
        if (key.kind == Kind::Text) {
            // Stored as unescaped, even when the text is empty.
            values.*key.member = found->value;
            continue;
        }
        // A missing file or a name that is not plain gives nothing; storing that leaves only this
        // value absent and the loop goes on.
        std::optional<QString> picture = PicturePath(folder, found->value);
        // A file that is no picture is an entry of the wrong kind.
        if (picture && !IsPicture(*picture))
            break;
        values.*key.member = std::move(picture);
    }
    return values;
}

std::optional<CompanyInfoReader::Entries> CompanyInfoReader::Parse(QByteArrayView bytes)
{
    QStringDecoder decoder(QStringDecoder::Utf8);
    const QString text = decoder.decode(bytes);
    if (decoder.hasError())
        return std::nullopt;

    Entries entries;
    // A "\r" left by Windows line ends goes with the trim below, and a '#' after the start of a
    // line stays part of the value.
    for (QStringView line : QStringView(text).tokenize(u'\n')) {
        line = line.trimmed();
        if (line.isEmpty() || line.startsWith(u'#'))
            continue;
        auto entry = ParseLine(line);
        // Even a repeated key with the same value rejects the whole file.
        if (!entry || entries.contains(entry->first))
            return std::nullopt;
        entries.insert(entry->first, entry->second);
    }
    return entries;
}

// Splits at the first '=', so a value may hold '=' but a key may not. For example, "text
// CompanyName = Acme" gives the head "text  CompanyName", the kind word ends at 4, and the key is
// "CompanyName" with the value "Acme". "text = Acme" (empty key) and "text Company Name = Acme"
// (space in the key) are both refused.
std::optional<std::pair<QString, CompanyInfoReader::Entry>> CompanyInfoReader::ParseLine(QStringView line)
{
    const qsizetype equals = line.indexOf(u'=');
    if (equals < 0)
        return std::nullopt;
    const QStringView head = line.first(equals).trimmed();
    qsizetype gap = 0;
    while (gap < head.size() && !head[gap].isSpace())
        ++gap;
    const std::optional<Kind> kind = KindOf(head.first(gap));
    const QStringView key = head.sliced(gap).trimmed();
    if (!kind || key.isEmpty() || std::any_of(key.begin(), key.end(), [](QChar c) { return c.isSpace(); }))
        return std::nullopt;
    std::optional<QString> value = Unescape(line.sliced(equals + 1).trimmed());
    if (!value)
        return std::nullopt;
    return std::pair{key.toString(), Entry{*kind, std::move(*value)}};
}

std::optional<QString> CompanyInfoReader::Unescape(QStringView value)
{
    QString text;
    text.reserve(value.size());
    for (qsizetype i = 0; i < value.size(); ++i) {
        if (value[i] != u'\\') {
            text.append(value[i]);
            continue;
        }
        // A backslash at the very end, or followed by anything but 'n' or another backslash, makes
        // the line malformed; the file text "a\\b" gives "a\b".
        if (++i == value.size())
            return std::nullopt;
        if (value[i] == u'n')
            text.append(u'\n');
        else if (value[i] == u'\\')
            text.append(u'\\');
        else
            return std::nullopt;
    }
    return text;
}

bool CompanyInfoReader::IsPicture(const QString& path)
{
    QImageReader reader(path);
    // Reads the whole image. A format Qt has no reader for counts as no picture.
    return !reader.read().isNull();
}

std::optional<QString> CompanyInfoReader::PicturePath(const QString& folder, const QString& name)
{
    // Only a plain name of a file in the folder itself: no separator, no
    // "." or "..", and no NUL, which would cut the path short.
    if (folder.isEmpty() || name.isEmpty() || name == u"." || name == u".." || name.contains(u'/')
        || name.contains(QChar(0)))
        return std::nullopt;
    const QFileInfo info(QDir(folder).filePath(name));
    // A directory or a missing file gives nothing.
    if (!info.isFile())
        return std::nullopt;
    // Absolute, so the stored path does not depend on the current directory later.
    return info.absoluteFilePath();
}

} // namespace Tallix

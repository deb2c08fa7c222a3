#include "ui/WrappableText.h"

#include <QTextBoundaryFinder>

namespace Tallix {

namespace {

// Words up to this length wrap as words; no line of a box is this narrow.
constexpr qsizetype LongestWord = 40;
constexpr QChar BreakHere(0x200B);  // zero width space: invisible, a place to break

} // namespace

QString WrappableText::Of(const QString& text)
{
    QString result;
    result.reserve(text.size());
    qsizetype start = 0;
    for (qsizetype end = 0; end <= text.size(); ++end) {
        if (end < text.size() && !text.at(end).isSpace())
            continue;
        const QString word = text.mid(start, end - start);
        if (word.size() <= LongestWord) {
            result += word;
        } else {
            // Between characters as the reader sees them, never inside one.
            QTextBoundaryFinder characters(QTextBoundaryFinder::Grapheme, word);
            qsizetype from = 0;
            for (qsizetype at = characters.toNextBoundary(); at > 0; at = characters.toNextBoundary()) {
                if (from > 0)
                    result += BreakHere;
                result += QStringView(word).mid(from, at - from);
                from = at;
            }
        }
        if (end < text.size())
            result += text.at(end);
        start = end + 1;
    }
    return result;
}

} // namespace Tallix

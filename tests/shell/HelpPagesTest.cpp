#include "shell/HelpTopics.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <QUrl>

namespace {

// The local files a page links to or loads, as absolute paths.
QStringList Links(const QString& page)
{
    QFile file(page);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << page.toStdString();
    const QString text = QString::fromUtf8(file.readAll());
    static const QRegularExpression link(QStringLiteral(R"((?:href|src)="([^"#]+)[^"]*")"));
    QStringList paths;
    for (const auto& match : link.globalMatch(text)) {
        const QUrl url(match.captured(1));
        if (url.isRelative())
            paths << QFileInfo(QFileInfo(page).dir(), url.path()).absoluteFilePath();
    }
    return paths;
}

// Walks the help from the page Help Topics opens: every page and picture it
// reaches lies beside the program, and the main tasks each have their page.
TEST(HelpPagesTest, EveryLinkFromTheFirstPageReachesAShippedFile)
{
    const QString first = Tallix::HelpTopics::Path();
    ASSERT_TRUE(QFileInfo(first).isFile()) << first.toStdString();

    QSet<QString> seen{QFileInfo(first).absoluteFilePath()};
    QStringList pending{first};
    while (!pending.isEmpty()) {
        const QString page = pending.takeFirst();
        for (const QString& target : Links(page)) {
            EXPECT_TRUE(QFileInfo(target).isFile()) << target.toStdString() << " linked from " << page.toStdString();
            if (seen.contains(target))
                continue;
            seen.insert(target);
            if (target.endsWith(QStringLiteral(".html")) && QFileInfo(target).isFile())
                pending << target;
        }
    }
    const QDir topics(QFileInfo(first).dir().filePath(QStringLiteral("TallixHelp")));
    for (const char* topic : {"locations.html", "settings.html", "data.html", "path-rules.html", "help.css"})
        EXPECT_TRUE(seen.contains(topics.absoluteFilePath(QString::fromLatin1(topic)))) << topic;
}

} // namespace

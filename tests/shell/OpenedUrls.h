#pragma once

#include <QDesktopServices>
#include <QList>
#include <QObject>
#include <QUrl>

namespace TallixTest {

class UrlRecorder : public QObject {
    Q_OBJECT
public:
    QList<QUrl> urls;

public slots:
    void Open(const QUrl& url) { urls.append(url); }
};

// Catches the URLs the program hands to the desktop, for one test.
class OpenedUrls {
public:
    OpenedUrls() { QDesktopServices::setUrlHandler(QStringLiteral("file"), &m_recorder, "Open"); }
    ~OpenedUrls() { QDesktopServices::unsetUrlHandler(QStringLiteral("file")); }
    const QList<QUrl>& Urls() const { return m_recorder.urls; }

private:
    UrlRecorder m_recorder;
};

} // namespace TallixTest

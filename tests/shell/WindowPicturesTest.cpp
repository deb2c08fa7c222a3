#include "shell/TallixViewForm.h"
#include "shell/dialogs/AboutForm.h"
#include "shell/dialogs/SplashForm.h"
#include "ui/CompanyInfo.h"

#include "TempHome.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QMenu>
#include <QPixmap>

namespace {

// Renders the windows as the program shows them, with the company information
// shipped beside the program, into pictures a developer can look at.
TEST(WindowPicturesTest, RendersTheWindowsToPngFiles)
{
    const QDir folder(QStringLiteral(TALLIX_SCREENSHOT_DIR));
    ASSERT_TRUE(folder.mkpath(QStringLiteral(".")));
    const auto save = [&](QWidget& widget, const char* name) {
        const QString path = folder.filePath(QString::fromLatin1(name));
        EXPECT_TRUE(widget.grab().save(path, "PNG")) << path.toStdString();
    };
    const Tallix::CompanyInfoValues& shipped = Tallix::CompanyInfo::Values();

    {
        Tallix::SplashForm splash(shipped);
        splash.show();
        save(splash, "splash.png");
    }

    // A first run: the default folders in a home of the test's own.
    const TallixTest::TempHome home;
    Tallix::TallixViewForm window(shipped);
    window.show();
    QCoreApplication::processEvents();
    save(window, "main-window.png");
    auto* file = window.findChild<QMenu*>(QStringLiteral("fileToolStripMenuItem"));
    ASSERT_TRUE(file);
    file->adjustSize();
    save(*file, "file-menu.png");

    Tallix::AboutForm about(shipped, &window);
    about.show();
    save(about, "about.png");
    Tallix::AboutForm plainAbout(Tallix::CompanyInfoValues{}, &window);
    plainAbout.show();
    save(plainAbout, "about-without-company-information.png");
}

} // namespace

/*
 * Checks the splash window in three ways. It must show frameless as a splash in the middle of the
 * screen. It must paint its own picture when the company values are empty. It must draw a company
 * picture centred at its own size. Each test builds a fresh window from company values.
 */
#include "shell/dialogs/SplashForm.h"

#include "CompanyPictures.h"

#include <gtest/gtest.h>

#include <QPixmap>
#include <QScreen>

using Tallix::CompanyInfoValues;
using Tallix::SplashForm;
using TallixTest::CompanyPictures;

namespace {

// Converts the grab to 32-bit RGB, so that pixels compare equal to a picture loaded in another
// format.
QImage Rendered(SplashForm& splash)
{
    return splash.grab().toImage().convertToFormat(QImage::Format_RGB32);
}

TEST(SplashFormTest, IsAFramelessSplashWindowInTheMiddleOfTheScreen)
{
    SplashForm splash(CompanyInfoValues{});
    splash.ShowNow();
    EXPECT_TRUE(splash.isVisible());
    EXPECT_EQ(splash.size(), QSize(498, 298));
    // A splash window has no title bar and stays out of the task bar.
    EXPECT_EQ(splash.windowType(), Qt::SplashScreen);
    EXPECT_TRUE(splash.windowFlags().testFlag(Qt::FramelessWindowHint));
    ASSERT_TRUE(splash.screen());
    const QPoint offCentre = splash.frameGeometry().center() - splash.screen()->availableGeometry().center();
    // Allows two pixels of rounding in total across both axes between the frame's centre and the
    // centre of the screen's free area.
    EXPECT_LE(offCentre.manhattanLength(), 2);
}

TEST(SplashFormTest, WithoutCompanyPictureShowsItsOwn)
{
    SplashForm splash(CompanyInfoValues{});
    const QImage own =
        QPixmap(QStringLiteral(":/images/splash.svg")).toImage().convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(own.size(), QSize(498, 298));
    // Inside the one-pixel frame the window is its picture.
    const QRect inside(1, 1, 496, 296);
    EXPECT_EQ(Rendered(splash).copy(inside), own.copy(inside));
}

TEST(SplashFormTest, CompanyPictureIsDrawnCentredAndUnscaled)
{
    const CompanyPictures company;
    SplashForm splash(company.Values());
    const QImage shown = Rendered(splash);
    // A 100 x 60 picture in a 498 x 298 window: columns 199 to 298, rows 119 to 178.
    const QColor picture = CompanyPictures::SplashColour;
    // The corners come from centring: across, (498 − 100) / 2 = 199 and 199 + 99 = 298; down, (298
    // − 60) / 2 = 119 and 119 + 59 = 178. The four checks below lie one pixel outside each edge,
    // so a scaled or shifted picture fails.
    EXPECT_EQ(shown.pixelColor(199, 119), picture);
    EXPECT_EQ(shown.pixelColor(298, 178), picture);
    EXPECT_NE(shown.pixelColor(198, 150), picture);
    EXPECT_NE(shown.pixelColor(299, 150), picture);
    EXPECT_NE(shown.pixelColor(250, 118), picture);
    EXPECT_NE(shown.pixelColor(250, 179), picture);
}

} // namespace

/*
 * Tests the About dialog built from company information values: the application name, company
 * line, rights text and pictures come from those values when present and fall back to the dialog's
 * own otherwise, while the version line shows the project version.
 */
#include "shell/dialogs/AboutForm.h"

#include "CompanyPictures.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QRegularExpression>

#include <optional>

using Tallix::AboutForm;
using Tallix::CompanyInfoValues;
using TallixTest::CompanyPictures;

namespace {

QLabel* Label(const AboutForm& form, const char* name)
{
    // Records a failure naming the missing label, so a wrong object name is reported by name.
    auto* label = form.findChild<QLabel*>(QString::fromLatin1(name));
    EXPECT_TRUE(label) << name;
    return label;
}

QColor CentreOf(const QPixmap& picture)
{
    // The centre pixel is enough to tell the company pictures apart from the dialog's own.
    const QImage image = picture.toImage();
    return image.pixelColor(image.width() / 2, image.height() / 2);
}

TEST(AboutFormTest, ShowsTheNamesOfTheCompanyInformationOrItsOwn)
{
    const CompanyPictures company;
    CompanyInfoValues withoutCompanyName = company.Values();
    withoutCompanyName.companyName.reset();
    CompanyInfoValues emptyCompanyName = company.Values();
    // A set but empty name differs from no name: the first still shows an empty company line, the
    // second hides it.
    emptyCompanyName.companyName = QString();

    // The application name becomes Tallix Pro with any company information, even without a company
    // name.
    const struct {
        const char* what;
        CompanyInfoValues values;
        QString applicationName;
        std::optional<QString> companyLine;
    } cases[] = {
        {"no company information", {}, QStringLiteral("Tallix"), std::nullopt},
        {"complete", company.Values(), QStringLiteral("Tallix Pro"), QStringLiteral("Veltrix Instruments")},
        {"no company name", withoutCompanyName, QStringLiteral("Tallix Pro"), std::nullopt},
        {"empty company name", emptyCompanyName, QStringLiteral("Tallix Pro"), QString()},
    };
    for (const auto& c : cases) {
        AboutForm form(c.values);
        // Shown so that isVisible reflects the form's own choices.
        form.show();
        EXPECT_EQ(form.windowTitle(), QStringLiteral("About Tallix")) << c.what;
        EXPECT_EQ(Label(form, "lblApplicationName")->text(), c.applicationName) << c.what;
        EXPECT_TRUE(Label(form, "lblApplicationName")->font().bold()) << c.what;
        EXPECT_EQ(Label(form, "lblApplicationVersion")->text(), QStringLiteral("Version " TALLIX_VERSION)) << c.what;
        EXPECT_FALSE(Label(form, "lblCopyrightInfo")->isVisible()) << c.what;
        EXPECT_EQ(Label(form, "lblCompanyName")->isVisible(), c.companyLine.has_value()) << c.what;
        if (c.companyLine) {
            EXPECT_EQ(Label(form, "lblCompanyName")->text(), *c.companyLine) << c.what;
        }
        // The form is at least 409 by 103 in every case.
        EXPECT_GE(form.width(), 409) << c.what;
        EXPECT_GE(form.height(), 103) << c.what;
    }
}

TEST(AboutFormTest, VersionIsTheProjectVersion)
{
    AboutForm form(CompanyInfoValues{});
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^Version \\d+\\.\\d+\\.\\d+$"))
                    .match(Label(form, "lblApplicationVersion")->text())
                    .hasMatch());
}

TEST(AboutFormTest, TakesTheCompanyPicturesOrKeepsItsOwn)
{
    const CompanyPictures company;
    AboutForm branded(company.Values());
    const QPixmap picture = Label(branded, "pbxAboutIcon")->pixmap();
    EXPECT_EQ(picture.size(), CompanyPictures::PictureSize);
    // The company pictures are used at their own size, for both the label and the window icon,
    // while the label is sized 81 by 76.
    EXPECT_EQ(CentreOf(picture), CompanyPictures::AboutColour);
    EXPECT_EQ(CentreOf(branded.windowIcon().pixmap(32, 32)), CompanyPictures::IconColour);
    EXPECT_EQ(Label(branded, "pbxAboutIcon")->size(), QSize(81, 76));

    AboutForm plain(CompanyInfoValues{});
    const QPixmap own = Label(plain, "pbxAboutIcon")->pixmap();
    ASSERT_FALSE(own.isNull());
    // Without company information the form keeps a non-null picture and icon of its own.
    EXPECT_NE(CentreOf(own), CompanyPictures::AboutColour);
    ASSERT_FALSE(plain.windowIcon().isNull());
    EXPECT_NE(CentreOf(plain.windowIcon().pixmap(32, 32)), CompanyPictures::IconColour);
}

TEST(AboutFormTest, RightsTextIsTakenButNeverShown)
{
    const CompanyPictures company;
    AboutForm form(company.Values());
    form.show();
    // The rights text is put into the label, but the label stays hidden.
    EXPECT_EQ(Label(form, "lblCopyrightInfo")->text(), QStringLiteral("(c) Veltrix Instruments"));
    EXPECT_FALSE(Label(form, "lblCopyrightInfo")->isVisible());
}

} // namespace

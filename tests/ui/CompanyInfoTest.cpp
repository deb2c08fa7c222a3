/*
 * Checks CompanyInfoReader, which reads a file of "kind key = value" lines from a program folder
 * into CompanyInfoValues, and the process-wide CompanyInfo. The fixture makes a temporary folder
 * holding three small PNG pictures. ReadWith writes the information file there and reads the
 * folder back, and Complete gives every key with its expected kind. A missing file or any
 * malformed line yields no values at all, and a missing key drops only its own value. An entry of
 * the wrong kind, or a picture that does not decode, ends the reading there and keeps what came
 * before.
 */
#include "ui/CompanyInfo.h"
#include "ui/CompanyInfoReader.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <future>
#include <vector>

using Tallix::CompanyInfo;
using Tallix::CompanyInfoReader;
using Tallix::CompanyInfoValues;
using Kind = CompanyInfoReader::Kind;
using namespace Qt::StringLiterals;

namespace {

// True only when the file opens, takes every byte and flushes.
bool WriteFile(const QString& path, QByteArrayView bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes.data(), bytes.size()) == bytes.size()
        && file.flush();
}

bool WritePicture(const QString& path, QColor colour)
{
    // An 8 × 6 picture in a single colour. PicturesAsWindowsShowThem checks its size and colour.
    QImage picture(8, 6, QImage::Format_RGB32);
    picture.fill(colour);
    return picture.save(path, "PNG");
}

class CompanyInfoReaderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A failing ASSERT in SetUp ends the test before its body runs.
        ASSERT_TRUE(m_dir.isValid());
        m_folder = m_dir.filePath(QStringLiteral("program"));
        ASSERT_TRUE(QDir().mkpath(m_folder));
        ASSERT_TRUE(WritePicture(Path(u"icon.png"), Qt::red));
        ASSERT_TRUE(WritePicture(Path(u"about.png"), Qt::green));
        ASSERT_TRUE(WritePicture(Path(u"splash.png"), Qt::blue));
    }

    QString Path(QStringView name) const { return QDir(m_folder).filePath(name.toString()); }

    // Uses EXPECT rather than ASSERT, since the ASSERT macros only work in functions returning
    // void.
    CompanyInfoValues ReadWith(QByteArrayView content)
    {
        EXPECT_TRUE(WriteFile(Path(CompanyInfoReader::FileName), content));
        return CompanyInfoReader::Read(m_folder);
    }

    // Every key, each with the kind it expects.
    static constexpr const char* Complete = "text ApplicationName = Tallix\n"
                                            "text CompanyName = Veltrix\n"
                                            "text CompanyFolder = Veltrix Folder\n"
                                            "text ApplicationFolder = Tallix Folder\n"
                                            "text Copyright = (c) Veltrix\n"
                                            "text Email = info@example.com\n"
                                            "text Website = https://example.com/\n"
                                            "text Phone = +49 1\n"
                                            "text Fax = +49 2\n"
                                            "text Address1 = Street 1\n"
                                            "text Address2 = 12345 City\n"
                                            "icon CompanyIcon = icon.png\n"
                                            "image AboutImage = about.png\n"
                                            "image SplashScreen = splash.png\n";

    // The values follow the order of Complete's lines, with pictures as full paths inside the
    // folder.
    CompanyInfoValues CompleteValues() const
    {
        return {u"Tallix"_s, u"Veltrix"_s, u"Veltrix Folder"_s, u"Tallix Folder"_s, u"(c) Veltrix"_s,
                u"info@example.com"_s, u"https://example.com/"_s, u"+49 1"_s, u"+49 2"_s, u"Street 1"_s,
                u"12345 City"_s, Path(u"icon.png"), Path(u"about.png"), Path(u"splash.png")};
    }

    static QByteArray Without(QByteArray content, const char* line)
    {
        const qsizetype at = content.indexOf(line);
        // Reports a line that is not in content, so a typo cannot quietly leave the complete file
        // in place.
        EXPECT_GE(at, 0) << line;
        return content.remove(at, qstrlen(line));
    }

    static QByteArray Replaced(QByteArray content, const char* line, const char* by)
    {
        EXPECT_GE(content.indexOf(line), 0) << line;
        // QByteArray::replace changes every occurrence, so each line given should occur once.
        return content.replace(line, by);
    }

    QTemporaryDir m_dir;
    QString m_folder;
};

TEST_F(CompanyInfoReaderTest, ReadsEveryKeyOfACompleteFile)
{
    EXPECT_EQ(ReadWith(Complete), CompleteValues());
}

TEST_F(CompanyInfoReaderTest, MissingOrUnreadableFileGivesNoValues)
{
    // Neither a folder without the file nor a folder that does not exist yields values.
    EXPECT_EQ(CompanyInfoReader::Read(m_folder), CompanyInfoValues{});
    EXPECT_EQ(CompanyInfoReader::Read(m_dir.filePath(QStringLiteral("no such folder"))), CompanyInfoValues{});

    // A folder with the file's name cannot be read as the file.
    ASSERT_TRUE(QDir(m_folder).mkdir(CompanyInfoReader::FileName.toString()));
    EXPECT_EQ(CompanyInfoReader::Read(m_folder), CompanyInfoValues{});
}

TEST_F(CompanyInfoReaderTest, EmptyFolderDoesNotMeanTheCurrentDirectory)
{
    ASSERT_TRUE(WriteFile(Path(CompanyInfoReader::FileName), Complete));
    const QString previous = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(m_folder));
    // Even with the file in the current directory, an empty folder name finds nothing.
    const CompanyInfoValues values = CompanyInfoReader::Read(QString());
    // The working directory is restored before the check, so later tests see it unchanged even
    // when the expectation fails.
    QDir::setCurrent(previous);
    EXPECT_EQ(values, CompanyInfoValues{});
}

TEST_F(CompanyInfoReaderTest, MissingKeyLeavesOnlyItsOwnValueAbsent)
{
    CompanyInfoValues expected = CompleteValues();
    expected.companyName.reset();
    // Only companyName is absent, and every key after it is still read.
    EXPECT_EQ(ReadWith(Without(Complete, "text CompanyName = Veltrix\n")), expected);

    expected = CompleteValues();
    expected.companyIcon.reset();
    EXPECT_EQ(ReadWith(Without(Complete, "icon CompanyIcon = icon.png\n")), expected);
}

TEST_F(CompanyInfoReaderTest, EntryOfTheWrongKindEndsTheReading)
{
    // A picture where the icon belongs: the texts before it stay, no picture is read.
    CompanyInfoValues expected = CompleteValues();
    expected.companyIcon.reset();
    expected.aboutImage.reset();
    expected.splashImage.reset();
    // The icon line names an image. The eleven texts before it stay, and the icon and both images
    // after it are absent, even though their own lines are right.
    EXPECT_EQ(ReadWith(Replaced(Complete, "icon CompanyIcon", "image CompanyIcon")), expected);

    // A picture where a text belongs, halfway through the texts.
    expected = CompanyInfoValues{};
    expected.appName = u"Tallix"_s;
    expected.companyName = u"Veltrix"_s;
    expected.companyFolder = u"Veltrix Folder"_s;
    expected.appFolder = u"Tallix Folder"_s;
    EXPECT_EQ(ReadWith(Replaced(Complete, "text Copyright = (c) Veltrix", "icon Copyright = icon.png")), expected);

    // A text where the last picture belongs.
    expected = CompleteValues();
    expected.splashImage.reset();
    // The wrong kind on the last key costs only that key.
    EXPECT_EQ(ReadWith(Replaced(Complete, "image SplashScreen", "text SplashScreen")), expected);
}

TEST_F(CompanyInfoReaderTest, PictureThatDoesNotDecodeIsOfTheWrongKind)
{
    // An icon that is no picture: no picture after it is read either.
    ASSERT_TRUE(WriteFile(Path(u"icon.png"), "not a picture"));
    CompanyInfoValues expected = CompleteValues();
    expected.companyIcon.reset();
    expected.aboutImage.reset();
    expected.splashImage.reset();
    EXPECT_EQ(ReadWith(Complete), expected);

    // A truncated about image: the icon before it stays.
    ASSERT_TRUE(WritePicture(Path(u"icon.png"), Qt::red));
    QFile about(Path(u"about.png"));
    ASSERT_TRUE(about.open(QIODevice::ReadWrite));
    // Half of a PNG's bytes no longer decode.
    ASSERT_TRUE(about.resize(about.size() / 2));
    about.close();
    expected = CompleteValues();
    expected.aboutImage.reset();
    expected.splashImage.reset();
    EXPECT_EQ(ReadWith(Complete), expected);
}

TEST_F(CompanyInfoReaderTest, PicturesAsWindowsShowThem)
{
    const CompanyInfoValues values = ReadWith(Complete);
    // The pictures are decoded from the stored paths. The pixel (3, 3) lies inside the 8 × 6
    // picture and shows its fill colour.
    ASSERT_FALSE(values.Icon().isNull());
    EXPECT_EQ(values.Icon().pixmap(8, 6).toImage().pixelColor(3, 3), QColor(Qt::red));
    EXPECT_EQ(values.AboutPixmap().toImage().pixelColor(3, 3), QColor(Qt::green));
    EXPECT_EQ(values.SplashPixmap().size(), QSize(8, 6));

    // Absent values give a null icon and null pixmaps.
    const CompanyInfoValues none;
    EXPECT_TRUE(none.Icon().isNull());
    EXPECT_TRUE(none.AboutPixmap().isNull());
    EXPECT_TRUE(none.SplashPixmap().isNull());
}

TEST_F(CompanyInfoReaderTest, DamagedFileGivesNoValues)
{
    // Each case adds or changes one line of an otherwise complete file, and that one line makes
    // the whole reading give no values.
    const struct {
        const char* what;
        QByteArray content;
    } cases[] = {
        {"line without '='", QByteArray(Complete) + "text Broken\n"},
        {"unknown kind", QByteArray(Complete) + "sound Jingle = a.wav\n"},
        {"kind in capitals", Replaced(Complete, "text CompanyName", "Text CompanyName")},
        {"no key", QByteArray(Complete) + "text = value\n"},
        {"key with a space", QByteArray(Complete) + "text Company Name = Veltrix\n"},
        {"key given twice", QByteArray(Complete) + "text CompanyName = Other\n"},
        {"unknown escape", QByteArray(Complete) + "text Note = a\\tb\n"},
        {"escape at the end", QByteArray(Complete) + "text Note = a\\\n"},
        {"not UTF-8", QByteArray(Complete) + "text Note = \xff\xfe\n"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ReadWith(c.content), CompanyInfoValues{}) << c.what;
}

TEST_F(CompanyInfoReaderTest, ParsesCommentsSpacingEscapesAndLineEnds)
{
    // Covers a byte-order mark, a comment containing '=', CRLF line ends, a line of blanks and
    // tabs, tabs around the key, and the escapes \n and \\. It also covers trimmed spaces around
    // the value, a '=' inside the value, and a last line with no line end.
    const auto entries = CompanyInfoReader::Parse("\xEF\xBB\xBF# comment = not an entry\r\n"
                                                  "\r\n"
                                                  "   \t\n"
                                                  "  text\tCopyright\t=  Line one\\nC:\\\\Veltrix = yes  \r\n"
                                                  "text Empty =\n"
                                                  "image Unused = x.png"); // last line without a line end
    ASSERT_TRUE(entries);
    // Each key maps to its kind and value, and the empty value of Empty comes back as a null
    // QString.
    const CompanyInfoReader::Entries expected = {
        {u"Copyright"_s, {Kind::Text, u"Line one\nC:\\Veltrix = yes"_s}},
        {u"Empty"_s, {Kind::Text, QString()}},
        {u"Unused"_s, {Kind::Image, u"x.png"_s}},
    };
    EXPECT_EQ(*entries, expected);

    // Empty input is a valid file with no entries, not a failure.
    ASSERT_TRUE(CompanyInfoReader::Parse(""));
    EXPECT_TRUE(CompanyInfoReader::Parse("")->isEmpty());
}

TEST_F(CompanyInfoReaderTest, EmptyTextIsPresent)
{
    // An empty text counts as given, unlike a key with no line at all.
    const CompanyInfoValues values = ReadWith("text Copyright =\n");
    ASSERT_TRUE(values.copyRight);
    EXPECT_TRUE(values.copyRight->isEmpty());
    EXPECT_FALSE(values.appName);
}

TEST_F(CompanyInfoReaderTest, PictureNamesStayInsideTheFolder)
{
    // The files outside the folder and in a subfolder exist, so the cases below fail because of
    // where they are, not because they are missing.
    ASSERT_TRUE(WriteFile(m_dir.filePath(QStringLiteral("outside.png")), "outside"));
    ASSERT_TRUE(QDir(m_folder).mkdir(QStringLiteral("sub")));
    ASSERT_TRUE(WriteFile(Path(u"sub/inner.png"), "inner"));

    const struct {
        QString name;
        std::optional<QString> path;
    } cases[] = {
        {u"about.png"_s, Path(u"about.png")},
        {u"missing.png"_s, std::nullopt},
        {u"../outside.png"_s, std::nullopt},
        {m_dir.filePath(QStringLiteral("outside.png")), std::nullopt},
        {u"sub/inner.png"_s, std::nullopt},
        {u"sub"_s, std::nullopt},
        {u"."_s, std::nullopt},
        {u".."_s, std::nullopt},
        {QString(), std::nullopt},
        {u"about.png"_s + QChar(0) + u"x"_s, std::nullopt},
    };
    // Only the plain name of an existing file directly inside the folder gives a path. Parent and
    // absolute paths, subfolder paths, directories, ".", "..", the empty name and a name with an
    // embedded NUL give none.
    for (const auto& c : cases)
        EXPECT_EQ(CompanyInfoReader::PicturePath(m_folder, c.name), c.path) << c.name.toStdString();
}

TEST_F(CompanyInfoReaderTest, MissingPictureLeavesLaterPicturesRead)
{
    // A missing picture file drops only its own value, unlike one that fails to decode, and the
    // later pictures are still read.
    ASSERT_TRUE(QFile::remove(Path(u"icon.png")));
    CompanyInfoValues expected = CompleteValues();
    expected.companyIcon.reset();
    EXPECT_EQ(ReadWith(Complete), expected);
}

// The test program runs from the build's program folder, where the build puts
// the shipped company information.
TEST(CompanyInfoInstanceTest, ReadsTheFileBesideTheProgramOnce)
{
    // Eight threads ask for the instance at once, and all must get the same object.
    std::vector<std::future<const CompanyInfo*>> askers;
    for (int i = 0; i < 8; ++i)
        askers.push_back(std::async(std::launch::async, [] { return &CompanyInfo::Instance(); }));
    for (auto& asker : askers)
        EXPECT_EQ(asker.get(), &CompanyInfo::Instance());

    // The shipped file's folder values differ from Complete's, and all three of its pictures come
    // back null.
    EXPECT_EQ(CompanyInfo::AppName(), u"Tallix"_s);
    EXPECT_EQ(CompanyInfo::CompanyName(), u"Veltrix"_s);
    EXPECT_EQ(CompanyInfo::CompanyFolder(), u"Veltrix"_s);
    EXPECT_EQ(CompanyInfo::AppFolder(), u"Tallix"_s);
    EXPECT_TRUE(CompanyInfo::CompanyIcon().isNull());
    EXPECT_TRUE(CompanyInfo::AboutImage().isNull());
    EXPECT_TRUE(CompanyInfo::SplashImage().isNull());
    // Values() hands back the same object on every call.
    EXPECT_EQ(&CompanyInfo::Values(), &CompanyInfo::Values());
}

} // namespace

#include "logger/KDL.h"
#include "platform/ProgramFiles.h"
#include "shell/HelpTopics.h"
#include "ui/CompanyInfoReader.h"

#include "../support/TempTree.h"

#include <gtest/gtest.h>

#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>

using vtx::ProgramFiles;
using Tallix::CompanyInfoReader;
using Tallix::CompanyInfoValues;
namespace fs = std::filesystem;

namespace {

std::string Text(QStringView text)
{
    return text.toString().toStdString();
}

std::string ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// The build installed into a fresh prefix of its own with cmake --install,
// as a package build would do it.
class InstalledProgramTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        QProcess install;
        install.setProcessChannelMode(QProcess::MergedChannels);
        install.start(QStringLiteral(TALLIX_CMAKE_COMMAND),
                      {QStringLiteral("--install"), QStringLiteral(TALLIX_BUILD_DIR), QStringLiteral("--prefix"),
                       QString::fromStdString(Prefix())});
        ASSERT_TRUE(install.waitForFinished(120000)) << "cmake --install did not finish";
        ASSERT_TRUE(install.exitStatus() == QProcess::NormalExit && install.exitCode() == 0)
            << install.readAll().toStdString();
    }

    std::string Prefix(const std::string& relative = {}) const { return m_prefix.Path(relative); }

    // Every file under the prefix, relative to it.
    std::set<std::string> InstalledFiles() const
    {
        std::set<std::string> files;
        for (const fs::directory_entry& entry : fs::recursive_directory_iterator(Prefix())) {
            if (!entry.is_directory())
                files.insert(fs::relative(entry.path(), Prefix()).string());
        }
        return files;
    }

    vtx::test::TempTree m_prefix;
};

TEST_F(InstalledProgramTest, LaysOutItsFilesAsALinuxPackage)
{
    std::set<std::string> expected = {
        "bin/tallix",
        "lib/tallix/" + std::string(vtx::KDL::LibraryName),
        "share/tallix/" + Text(CompanyInfoReader::FileName),
        "share/tallix/" + Text(Tallix::HelpTopics::FileName),
        "share/applications/tallix.desktop",
        "share/icons/hicolor/scalable/apps/tallix.svg",
    };
    for (const fs::directory_entry& topic : fs::directory_iterator(TALLIX_SOURCE_DIR "/resources/TallixHelp"))
        expected.insert("share/tallix/TallixHelp/" + topic.path().filename().string());
    EXPECT_EQ(InstalledFiles(), expected);
}

// The installed program asks the same lookup for its files, from its bin folder.
TEST_F(InstalledProgramTest, ItsCompanyInformationHelpAndDriverLieWhereTheProgramLooks)
{
    const std::string program = Prefix("bin");
    const std::string data = Prefix("share/tallix");
    EXPECT_EQ(ProgramFiles::FolderHolding(Text(CompanyInfoReader::FileName), ProgramFiles::Kind::Data, program), data);
    EXPECT_EQ(ProgramFiles::FolderHolding(Text(Tallix::HelpTopics::FileName), ProgramFiles::Kind::Data, program), data);
    EXPECT_EQ(ProgramFiles::FolderHolding(vtx::KDL::LibraryName, ProgramFiles::Kind::Library, program),
              Prefix("lib/tallix"));

    // The installed company information reads as the shipped one, every
    // picture it names found beside it.
    const CompanyInfoValues installed = CompanyInfoReader::Read(QString::fromStdString(data));
    CompanyInfoValues expected = CompanyInfoReader::Read(QStringLiteral(TALLIX_SOURCE_DIR "/resources"));
    ASSERT_TRUE(expected.companyName.has_value());
    for (std::optional<QString>* picture : {&expected.companyIcon, &expected.aboutImage, &expected.splashImage}) {
        if (*picture)
            *picture = QString::fromStdString(data) + u'/' + QFileInfo(**picture).fileName();
    }
    EXPECT_EQ(installed, expected);
}

// The installed program, started by itself in a throw-away home, loads the
// installed driver and takes its folder names from the installed company
// information. It stops when both are seen.
TEST_F(InstalledProgramTest, StartsAndFindsItsDriverAndCompanyInformation)
{
    // A company folder name that only the installed file holds.
    const std::string companyFile = Prefix("share/tallix/" + Text(CompanyInfoReader::FileName));
    QString company = QString::fromStdString(ReadAll(companyFile));
    const QRegularExpression folderLine(QStringLiteral(R"(^text\s+CompanyFolder\s*=.*$)"),
                                        QRegularExpression::MultilineOption);
    ASSERT_TRUE(company.contains(folderLine));
    company.replace(folderLine, QStringLiteral("text CompanyFolder = InstalledCompany"));
    std::ofstream(companyFile, std::ios::binary | std::ios::trunc) << company.toStdString();

    const vtx::test::TempTree home;
    const std::string runtime = home.Folder("runtime");
    fs::permissions(runtime, fs::perms::owner_all);
    // Only what a desktop session hands a program: no driver path, no library path.
    QProcessEnvironment environment;
    environment.insert(QStringLiteral("PATH"), qEnvironmentVariable("PATH"));
    environment.insert(QStringLiteral("HOME"), QString::fromStdString(home.Root()));
    environment.insert(QStringLiteral("XDG_DATA_HOME"), QString::fromStdString(home.Path(".local/share")));
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), QString::fromStdString(home.Path(".config")));
    environment.insert(QStringLiteral("XDG_DOCUMENTS_DIR"), QString::fromStdString(home.Path("Documents")));
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), QString::fromStdString(runtime));
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QStringLiteral("unix:path=/nonexistent/tallix-bus"));

    QProcess tallix;
    tallix.setProcessEnvironment(environment);
    tallix.setWorkingDirectory(QString::fromStdString(home.Root()));
    tallix.start(QString::fromStdString(Prefix("bin/tallix")), {});
    ASSERT_TRUE(tallix.waitForStarted(30000)) << tallix.errorString().toStdString();

    // The driver as the program mapped it (the program names itself by its real path).
    const std::string driver = fs::canonical(Prefix("lib/tallix/" + std::string(vtx::KDL::LibraryName))).string();
    const std::string maps = "/proc/" + std::to_string(tallix.processId()) + "/maps";
    const std::string companyFolders = home.Path("Documents/InstalledCompany/Tallix");
    bool driverLoaded = false;
    bool companyRead = false;
    for (int waited = 0; waited < 60000 && !(driverLoaded && companyRead); waited += 50) {
        if (tallix.waitForFinished(50))
            break;
        driverLoaded = driverLoaded || ReadAll(maps).find(driver) != std::string::npos;
        companyRead = companyRead || fs::is_directory(companyFolders);
    }
    const bool running = tallix.state() == QProcess::Running;
    tallix.terminate();
    if (!tallix.waitForFinished(10000)) {
        tallix.kill();
        tallix.waitForFinished(10000);
    }
    const std::string errors = tallix.readAllStandardError().toStdString();
    EXPECT_TRUE(running) << "the program ended by itself, code " << tallix.exitCode() << ":\n" << errors;
    EXPECT_TRUE(driverLoaded) << "the program did not load " << driver << "\n" << errors;
    EXPECT_TRUE(companyRead) << "the program did not make " << companyFolders << "\n" << errors;
}

} // namespace

#include "logger/KDL.h"
#include "platform/ProgramFiles.h"
#include "shell/HelpTopics.h"
#include "ui/CompanyInfoReader.h"

#include "../support/PlainUser.h"
#include "../support/TempTree.h"

#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>

#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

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

    // Gives the installed company information a company folder name that
    // only it holds.
    void UseCompanyFolder(const QString& name) const
    {
        const std::string companyFile = Prefix("share/tallix/" + Text(CompanyInfoReader::FileName));
        QString company = QString::fromStdString(ReadAll(companyFile));
        const QRegularExpression folderLine(QStringLiteral(R"(^text\s+CompanyFolder\s*=.*$)"),
                                            QRegularExpression::MultilineOption);
        ASSERT_TRUE(company.contains(folderLine));
        company.replace(folderLine, QStringLiteral("text CompanyFolder = ") + name);
        std::ofstream(companyFile, std::ios::binary | std::ios::trunc) << company.toStdString();
    }

    // Starts the installed program by itself in the throw-away home, with
    // only what a desktop session hands a program: no driver path, no
    // library path. Its session's runtime folder and display are those
    // named, below home and by Qt's platform.
    void Start(QProcess& tallix, const vtx::test::TempTree& home, const std::string& runtimeFolder = "runtime",
               const QString& platform = QStringLiteral("offscreen")) const
    {
        const std::string runtime = home.Path(runtimeFolder);
        if (!fs::exists(runtime)) {
            home.Folder(runtimeFolder);
            fs::permissions(runtime, fs::perms::owner_all);
        }
        QProcessEnvironment environment;
        environment.insert(QStringLiteral("PATH"), qEnvironmentVariable("PATH"));
        environment.insert(QStringLiteral("HOME"), QString::fromStdString(home.Root()));
        environment.insert(QStringLiteral("XDG_DATA_HOME"), QString::fromStdString(home.Path(".local/share")));
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), QString::fromStdString(home.Path(".config")));
        environment.insert(QStringLiteral("XDG_DOCUMENTS_DIR"), QString::fromStdString(home.Path("Documents")));
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), QString::fromStdString(runtime));
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), platform);
        environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"),
                           QStringLiteral("unix:path=/nonexistent/tallix-bus"));
        tallix.setProcessEnvironment(environment);
        tallix.setWorkingDirectory(QString::fromStdString(home.Root()));
        tallix.start(QString::fromStdString(Prefix("bin/tallix")), {});
    }

    // Whether the running program has mapped the installed driver (the
    // program names it by its real path).
    bool DriverLoaded(const QProcess& tallix) const
    {
        const std::string driver = fs::canonical(Prefix("lib/tallix/" + std::string(vtx::KDL::LibraryName))).string();
        return ReadAll("/proc/" + std::to_string(tallix.processId()) + "/maps").find(driver) != std::string::npos;
    }

    // Waits until the running program has loaded its driver, which it does
    // past its lock and its registry; false when it ended first or took too long.
    bool WaitForDriver(QProcess& tallix) const
    {
        for (QDeadlineTimer deadline(60000); !deadline.hasExpired();) {
            if (DriverLoaded(tallix))
                return true;
            if (tallix.waitForFinished(50))
                return false;
        }
        return false;
    }

    // What the program writes on its standard error until it has written
    // text, has ended, or took too long.
    static QByteArray SaidUntil(QProcess& tallix, const char* text)
    {
        QByteArray said;
        for (QDeadlineTimer deadline(30000); !deadline.hasExpired() && !said.contains(text);) {
            if (tallix.waitForFinished(50))
                break;
            said += tallix.readAllStandardError();
        }
        return said + tallix.readAllStandardError();
    }

    static void Stop(QProcess& tallix)
    {
        tallix.terminate();
        if (!tallix.waitForFinished(10000)) {
            tallix.kill();
            tallix.waitForFinished(10000);
        }
    }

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
    UseCompanyFolder(QStringLiteral("InstalledCompany"));

    const vtx::test::TempTree home;
    QProcess tallix;
    Start(tallix, home);
    ASSERT_TRUE(tallix.waitForStarted(30000)) << tallix.errorString().toStdString();

    const std::string companyFolders = home.Path("Documents/InstalledCompany/Tallix");
    bool driverLoaded = false;
    bool companyRead = false;
    for (int waited = 0; waited < 60000 && !(driverLoaded && companyRead); waited += 50) {
        if (tallix.waitForFinished(50))
            break;
        driverLoaded = driverLoaded || DriverLoaded(tallix);
        companyRead = companyRead || fs::is_directory(companyFolders);
    }
    const bool running = tallix.state() == QProcess::Running;
    Stop(tallix);
    const std::string errors = tallix.readAllStandardError().toStdString();
    EXPECT_TRUE(running) << "the program ended by itself, code " << tallix.exitCode() << ":\n" << errors;
    EXPECT_TRUE(driverLoaded) << "the program did not load its driver\n" << errors;
    EXPECT_TRUE(companyRead) << "the program did not make " << companyFolders << "\n" << errors;
}

// A registry file as the program writes it, with two data folders in home.
std::string RegistryText(const vtx::test::TempTree& home)
{
    std::string text = R"(<?xml version="1.0" encoding="UTF-8" standalone="yes" ?>
<!DOCTYPE boost_serialization>
<boost_serialization signature="serialization::archive" version="18">
<LocationsManager class_id="0" tracking_level="0" version="0">
	<locations class_id="3" tracking_level="0" version="0">
		<count>2</count>
		<item_version>1</item_version>
		<item class_id="4" tracking_level="0" version="1">
			<px class_id="1" tracking_level="1" version="0" object_id="_0">
				<Location class_id="5" tracking_level="1" version="1" object_id="_1">
					<name>one</name>
					<path>@ONE@</path>
					<locType>4</locType>
					<description></description>
					<pather class_id="6" tracking_level="0" version="1">
						<px class_id="7" tracking_level="1" version="0" object_id="_2">
							<_evtBase>evt</_evtBase>
							<_logBase>log</_logBase>
							<_extension>csv</_extension>
							<_insertDeviceName>0</_insertDeviceName>
							<_insertDeviceSN>1</_insertDeviceSN>
							<_splitDirDate>0</_splitDirDate>
							<_hyphDirDate>1</_hyphDirDate>
						</px>
					</pather>
				</Location>
			</px>
		</item>
		<item>
			<px class_id_reference="1" object_id="_3">
				<Location object_id="_4">
					<name>two</name>
					<path>@TWO@</path>
					<locType>4</locType>
					<description></description>
					<pather>
						<px class_id_reference="7" object_id="_5">
							<_evtBase>evt</_evtBase>
							<_logBase>log</_logBase>
							<_extension>csv</_extension>
							<_insertDeviceName>0</_insertDeviceName>
							<_insertDeviceSN>1</_insertDeviceSN>
							<_splitDirDate>0</_splitDirDate>
							<_hyphDirDate>1</_hyphDirDate>
						</px>
					</pather>
				</Location>
			</px>
		</item>
	</locations>
	<defaultDataLogLocations class_id="8" tracking_level="0" version="0">
		<count>0</count>
		<item_version>0</item_version>
	</defaultDataLogLocations>
</LocationsManager>
</boost_serialization>

)";
    text.replace(text.find("@ONE@"), 5, home.Folder("one"));
    text.replace(text.find("@TWO@"), 5, home.Folder("two"));
    return text;
}

// The installed program starts whatever stands in the place of its registry
// file. It reads the registry before it asks for attached loggers, which
// loads the driver; then it goes on running.
TEST_F(InstalledProgramTest, StartsWhateverStandsInThePlaceOfItsRegistryFile)
{
    UseCompanyFolder(QStringLiteral("InstalledCompany"));
    const auto cut = [](std::size_t bytes) {
        return [bytes](const vtx::test::TempTree& home, const std::string& path) {
            const std::string text = RegistryText(home);
            std::ofstream(path, std::ios::binary) << text.substr(0, text.size() - bytes);
        };
    };
    const auto ending = [](const std::string& end) {
        return [end](const vtx::test::TempTree& home, const std::string& path) {
            const std::string text = RegistryText(home);
            std::ofstream(path, std::ios::binary) << text.substr(0, text.rfind("</LocationsManager>")) + end;
        };
    };
    struct Case {
        std::string what;
        std::function<void(const vtx::test::TempTree&, const std::string&)> make;
    };
    const std::vector<Case> cases = {
        {"sound", cut(0)},
        {"cut by 4 bytes", cut(4)},
        {"cut by 25 bytes", cut(25)},
        {"cut by 200 bytes", cut(200)},
        {"without closing tags", ending("")},
        {"with the registry's closing tag doubled",
         ending("</LocationsManager>\n</LocationsManager>\n</boost_serialization>\n")},
        {"a FIFO",
         [](const vtx::test::TempTree&, const std::string& path) { ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0); }},
        {"a link to an endless device",
         [](const vtx::test::TempTree&, const std::string& path) { fs::create_symlink("/dev/zero", path); }},
    };

    struct Run {
        vtx::test::TempTree home;
        QProcess tallix;
        bool driverLoaded = false;
    };
    std::vector<std::unique_ptr<Run>> runs;
    for (const Case& each : cases) {
        runs.push_back(std::make_unique<Run>());
        const vtx::test::TempTree& home = runs.back()->home;
        home.Folder(".local/share/InstalledCompany/Tallix");
        each.make(home, home.Path(".local/share/InstalledCompany/Tallix/locations.xml"));
        Start(runs.back()->tallix, home);
    }
    QDeadlineTimer deadline(60000);
    for (bool pending = true; pending && !deadline.hasExpired();) {
        pending = false;
        for (const auto& run : runs) {
            if (run->driverLoaded || run->tallix.waitForFinished(10))
                continue;
            run->driverLoaded = DriverLoaded(run->tallix);
            pending = pending || !run->driverLoaded;
        }
    }
    // Past the registry, a fault would end the program now.
    const QDeadlineTimer settled(1000);
    for (const auto& run : runs)
        run->tallix.waitForFinished(static_cast<int>(settled.remainingTime()));
    for (std::size_t i = 0; i < runs.size(); ++i) {
        SCOPED_TRACE(cases[i].what);
        QProcess& tallix = runs[i]->tallix;
        const bool running = tallix.state() == QProcess::Running;
        Stop(tallix);
        const std::string errors = tallix.readAllStandardError().toStdString();
        EXPECT_TRUE(runs[i]->driverLoaded) << "the program did not get past its registry\n" << errors;
        EXPECT_TRUE(running) << "the program ended by itself, code " << tallix.exitCode() << ":\n" << errors;
    }
}

} // namespace

namespace {

// Later starts meet the running program by its registry, whatever their
// session, and quit without touching the registry: one on the same display
// hands over, even with a runtime folder it cannot use; one on another
// display is told where the program runs. The registry holds what the
// program set up the moment it did, so a program killed with SIGKILL keeps
// it, and its lock does not block the next start, which holds it in turn.
TEST_F(InstalledProgramTest, LaterStartsMeetTheProgramByItsRegistryAndAKilledOneKeepsIt)
{
    UseCompanyFolder(QStringLiteral("InstalledCompany"));
    const vtx::test::TempTree home;
    const std::string registry = home.Path(".local/share/InstalledCompany/Tallix/locations.xml");
    const std::string data = home.Path("Documents/InstalledCompany/Tallix/Data");

    // The first start writes its default folders at once.
    QProcess first;
    Start(first, home);
    ASSERT_TRUE(first.waitForStarted(30000)) << first.errorString().toStdString();
    std::string written;
    for (QDeadlineTimer deadline(60000); !deadline.hasExpired() && first.state() == QProcess::Running;) {
        written = ReadAll(registry);
        if (written.find("</boost_serialization>") != std::string::npos)
            break;
        first.waitForFinished(50);
    }
    ASSERT_NE(written.find(data), std::string::npos) << first.readAllStandardError().toStdString();
    const auto writtenAt = fs::last_write_time(registry);
    const auto untouched = [&] {
        EXPECT_EQ(first.state(), QProcess::Running);
        EXPECT_EQ(ReadAll(registry), written);
        EXPECT_EQ(fs::last_write_time(registry), writtenAt);
    };

    // Its runtime folder is a file: no folder of its own to meet the first in.
    home.File("runtime-file");
    QProcess second;
    Start(second, home, "runtime-file");
    ASSERT_TRUE(second.waitForFinished(30000)) << "the second start did not quit";
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.exitCode(), 0) << second.readAllStandardError().toStdString();
    untouched();

    // A start on another display is told where the program runs, in a message
    // box that waits for the user and on its terminal.
    QProcess elsewhere;
    Start(elsewhere, home, "runtime-elsewhere", QStringLiteral("minimal"));
    const QByteArray said = SaidUntil(elsewhere, "Tallix is already running");
    EXPECT_TRUE(said.contains("Tallix is already running on display offscreen.\n")) << said.toStdString();
    untouched();
    Stop(elsewhere);

    first.kill();
    ASSERT_TRUE(first.waitForFinished(10000));
    EXPECT_EQ(ReadAll(registry), written);

    // The next start runs, and reads the registry whole: nothing is kept aside as damaged.
    QProcess next;
    Start(next, home);
    ASSERT_TRUE(next.waitForStarted(30000));
    const bool driverLoaded = WaitForDriver(next);
    const bool running = next.state() == QProcess::Running;
    QProcess again;
    Start(again, home);
    EXPECT_TRUE(again.waitForFinished(30000) && again.exitCode() == 0)
        << "a start after the next one did not hand over to it:\n" << again.readAllStandardError().toStdString();
    Stop(next);
    EXPECT_TRUE(running) << "the next start ended by itself, code " << next.exitCode() << ":\n"
                         << next.readAllStandardError().toStdString();
    EXPECT_TRUE(driverLoaded);
    EXPECT_FALSE(fs::exists(registry + ".bad"));
    EXPECT_NE(ReadAll(registry).find(data), std::string::npos);
}

} // namespace

namespace {

// Where no lock can be made beside the registry, the program runs all the
// same, and says once that another start could change the same locations.
TEST_F(InstalledProgramTest, StartsWhereNoLockCanBeMadeAndSaysSoOnce)
{
    UseCompanyFolder(QStringLiteral("InstalledCompany"));
    const vtx::test::TempTree home;
    home.Folder(".local/share/InstalledCompany/Tallix/locations.xml.lock");

    QProcess tallix;
    Start(tallix, home);
    ASSERT_TRUE(tallix.waitForStarted(30000)) << tallix.errorString().toStdString();
    const bool driverLoaded = WaitForDriver(tallix);
    // The message follows the window onto the screen.
    QByteArray said = SaidUntil(tallix, "this one runs.");
    const bool running = tallix.state() == QProcess::Running;
    Stop(tallix);
    said += tallix.readAllStandardError();
    EXPECT_TRUE(running) << "the program ended by itself, code " << tallix.exitCode() << ":\n" << said.toStdString();
    EXPECT_TRUE(driverLoaded);
    EXPECT_EQ(said.count("Another start of Tallix could change the same locations while this one runs."), 1)
        << said.toStdString();
}

} // namespace

namespace {

// A lock file the user may only read, as a run under sudo leaves it (root's,
// when the tests run as root; else the user's own, read-only), still keeps
// a second start of the plain user's out: it is told that the program runs,
// and the registry is not touched.
TEST_F(InstalledProgramTest, ALockFileTheUserMayOnlyReadStillKeepsASecondStartOut)
{
    UseCompanyFolder(QStringLiteral("InstalledCompany"));
    const std::optional<vtx::test::PlainUser> user = vtx::test::PlainUser::Get();
    ASSERT_TRUE(user);
    const vtx::test::TempTree home;
    const std::string folder = home.Folder(".local/share/InstalledCompany/Tallix");
    home.Folder("runtime");
    // The plain user's home, and an installed program it can run.
    for (const std::string& reachable : {home.Root(), Prefix()})
        ASSERT_EQ(::chmod(reachable.c_str(), 0755), 0);
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(home.Root()))
        ASSERT_EQ(::lchown(entry.path().c_str(), user->uid, user->gid), 0);
    ASSERT_EQ(::chown(home.Root().c_str(), user->uid, user->gid), 0);
    const std::string lock = home.File(".local/share/InstalledCompany/Tallix/locations.xml.lock", "");
    ASSERT_EQ(::chmod(lock.c_str(), vtx::test::PlainUser::TestsRunAsRoot() ? 0644 : 0444), 0);
    const std::string registry = folder + "/locations.xml";

    const auto asUser = [&](QProcess& tallix) {
        if (vtx::test::PlainUser::TestsRunAsRoot()) {
            tallix.setChildProcessModifier([uid = user->uid, gid = user->gid] {
                if (::setgroups(0, nullptr) != 0 || ::setgid(gid) != 0 || ::setuid(uid) != 0)
                    ::_exit(125);
            });
        }
        Start(tallix, home);
    };
    QProcess first;
    asUser(first);
    ASSERT_TRUE(first.waitForStarted(30000)) << first.errorString().toStdString();
    ASSERT_TRUE(WaitForDriver(first)) << first.readAllStandardError().toStdString();
    EXPECT_NE(ReadAll("/proc/" + std::to_string(first.processId()) + "/status")
                  .find("\nUid:\t" + std::to_string(user->uid) + "\t"),
              std::string::npos);
    const std::string written = ReadAll(registry);
    ASSERT_NE(written.find("</boost_serialization>"), std::string::npos);

    QProcess second;
    asUser(second);
    const QByteArray said = SaidUntil(second, "Tallix is already running");
    EXPECT_TRUE(said.contains("Tallix is already running.\n")) << said.toStdString();
    Stop(second);

    const bool running = first.state() == QProcess::Running;
    Stop(first);
    const QByteArray firstSaid = first.readAllStandardError();
    EXPECT_TRUE(running) << firstSaid.toStdString();
    EXPECT_FALSE(firstSaid.contains("Another start of Tallix could change")) << firstSaid.toStdString();
    EXPECT_EQ(ReadAll(registry), written);
}

} // namespace


/*
 * Checks how the documents folder, the defaults file path and the company and app folder names
 * follow the environment and AppFolders::Set, and also checks two helpers: fresh braced GUIDs and
 * the program directory. Before each test the fixture points XDG_DOCUMENTS_DIR and XDG_DATA_HOME
 * into a temporary tree. It puts both back afterwards, so every expected path lies below that
 * tree.
 */
#include "locations/AppFolders.h"
#include "locations/AppNames.h"
#include "locations/Guid.h"
#include "locations/StandardPaths.h"

#include "../support/TempTree.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <set>
#include <stdlib.h>

using namespace vtx;
using vtx::test::TempTree;
namespace fs = std::filesystem;

namespace {

// Points the documents and data folders at a fresh temporary folder.
class StandardPathsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Both variables are set before any path is asked for, and the expected paths assume the
        // paths follow them.
        Remember("XDG_DOCUMENTS_DIR", m_tree.Path("Documents"));
        Remember("XDG_DATA_HOME", m_tree.Path("share"));
    }
    void TearDown() override
    {
        // Each variable gets back its earlier value, or is removed if it had none, so no test
        // leaks environment into the next.
        for (const auto& [name, value] : m_saved) {
            if (value)
                setenv(name.c_str(), value->c_str(), 1);
            else
                unsetenv(name.c_str());
        }
        // Empty names bring back the default folders, as the first row of
        // FolderNamesThatAreNotPlainNamesKeepTheDefaults shows. Without this, a Set from one test
        // would change the paths the next test expects.
        AppFolders::Set("", "");
    }
    void Remember(const std::string& name, const std::string& value)
    {
        const char* old = getenv(name.c_str());
        // nullopt records that the variable was unset, which TearDown must tell apart from a
        // variable set to an empty value.
        m_saved.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
        setenv(name.c_str(), value.c_str(), 1);
    }

    TempTree m_tree;
    std::vector<std::pair<std::string, std::optional<std::string>>> m_saved;
};

} // namespace

TEST_F(StandardPathsTest, DocumentsPathGetsCompanyAndAppFolders)
{
    // Before any Set, the folders are COMPANY_NAME and APP_NAME, which this test expects to be
    // Veltrix and Tallix. The call also creates the folder.
    EXPECT_EQ(MyDocumentsPath(), m_tree.Path("Documents/Veltrix/Tallix"));
    EXPECT_TRUE(fs::is_directory(m_tree.Path("Documents/Veltrix/Tallix")));

    ASSERT_TRUE(AppFolders::Set("Acme Loggers", "Tally"));
    EXPECT_EQ(MyDocumentsPath(), m_tree.Path("Documents/Acme Loggers/Tally"));
    EXPECT_TRUE(fs::is_directory(m_tree.Path("Documents/Acme Loggers/Tally")));
}

TEST_F(StandardPathsTest, DefaultsPathNamesTheRegistryFileWithoutCreatingIt)
{
    // The leaf stays Tallix.xml even after Set changes the folders (next block): only the folders
    // follow Set.
    EXPECT_EQ(DefaultsPath(), m_tree.Path("share/Veltrix/Tallix/Tallix.xml"));
    EXPECT_TRUE(fs::is_directory(m_tree.Path("share/Veltrix/Tallix")));
    EXPECT_FALSE(m_tree.Exists("share/Veltrix/Tallix/Tallix.xml"));

    ASSERT_TRUE(AppFolders::Set("Acme", "Tally"));
    EXPECT_EQ(DefaultsPath(), m_tree.Path("share/Acme/Tally/Tallix.xml"));
}

TEST_F(StandardPathsTest, FolderNamesThatAreNotPlainNamesKeepTheDefaults)
{
    struct Case { const char* company; const char* app; bool accepted; const char* companyFolder; const char* appFolder; };
    // Each row gives the call's result and the two folders afterwards. A refused call still takes
    // its other name when that one is valid: row three keeps "Tally" and row four keeps "Acme".
    const Case cases[] = {
        {"", "", true, COMPANY_NAME, APP_NAME},
        {"Acme", "", true, "Acme", APP_NAME},
        {"../../etc", "Tally", false, COMPANY_NAME, "Tally"},
        {"Acme", "a/b", false, "Acme", APP_NAME},
        {"..", ".", false, COMPANY_NAME, APP_NAME},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.company) + "|" + c.app);
        // The state is read after every call. A refused name falls back to the default instead of
        // keeping the previous row's value: after row two sets "Acme", row three expects
        // COMPANY_NAME.
        EXPECT_EQ(AppFolders::Set(c.company, c.app), c.accepted);
        EXPECT_EQ(AppFolders::CompanyFolder(), c.companyFolder);
        EXPECT_EQ(AppFolders::AppFolder(), c.appFolder);
    }
    // The string is built with an explicit length of 3 so the embedded zero byte is kept, and a
    // name holding it is refused.
    EXPECT_FALSE(AppFolders::Set(std::string("A\0B", 3), ""));
    EXPECT_EQ(AppFolders::CompanyFolder(), COMPANY_NAME);
}

TEST(GuidTest, NewGuidIsBracedLowerCaseAndFresh)
{
    // Lowercase hex in braces, with version digit 4 and variant digit 8, 9, a or b: 32 digits, 4
    // hyphens and 2 braces make the 38 characters checked below.
    const std::regex form("\\{[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}\\}");
    std::set<std::string> seen;
    for (int i = 0; i < 100; ++i) {
        const std::string guid = NewGuid();
        EXPECT_EQ(guid.size(), 38u);
        EXPECT_TRUE(std::regex_match(guid, form)) << guid;
        seen.insert(guid);
    }
    // A hundred distinct values show that repeated calls give no repeats.
    EXPECT_EQ(seen.size(), 100u);
}

TEST(ProgramDirectoryTest, HoldsTheRunningExecutable)
{
    const std::string folder = ProgramDirectory();
    ASSERT_FALSE(folder.empty());
    // The test binary is named tallix_locations_tests, so the folder must be the one holding the
    // running executable, not the working directory.
    EXPECT_TRUE(fs::exists(fs::path(folder) / "tallix_locations_tests"));
}

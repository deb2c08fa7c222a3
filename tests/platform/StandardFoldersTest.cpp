/*
 * Tests how the home, documents, data and program folders are worked out from HOME, the XDG
 * variables and the user-dirs.dirs file, with each test run against a temporary home.
 */
#include "platform/StandardFolders.h"

#include "../support/TempTree.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <stdlib.h>

using vtx::StandardFolders;
namespace fs = std::filesystem;

namespace {

// A fresh home with no XDG variables set; everything is restored afterwards.
class StandardFoldersTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Set("HOME", m_home);
        for (const char* name : {"XDG_DOCUMENTS_DIR", "XDG_CONFIG_HOME", "XDG_DATA_HOME"})
            Set(name, std::nullopt);
    }
    void TearDown() override
    {
        // Restoring in reverse makes the earliest saved value win when a variable was set twice,
        // so the value from before the test is the one left in place.
        for (auto it = m_saved.rbegin(); it != m_saved.rend(); ++it)
            Apply(it->first, it->second);
    }
    void Set(const std::string& name, const std::optional<std::string>& value)
    {
        // The getenv result is copied into the saved list before Apply can change the variable.
        const char* old = getenv(name.c_str());
        m_saved.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
        Apply(name, value);
    }
    static void Apply(const std::string& name, const std::optional<std::string>& value)
    {
        // An empty optional unsets the variable rather than setting it to an empty string.
        if (value)
            setenv(name.c_str(), value->c_str(), 1);
        else
            unsetenv(name.c_str());
    }
    void WriteUserDirs(const std::string& folder, const std::string& text)
    {
        fs::create_directories(folder);
        std::ofstream(folder + "/user-dirs.dirs") << text;
    }

    vtx::test::TempTree m_tree;
    const std::string m_home = m_tree.Root();
    std::vector<std::pair<std::string, std::optional<std::string>>> m_saved;
};

} // namespace

TEST_F(StandardFoldersTest, DocumentsFollowTheUserDirectoryConventions)
{
    EXPECT_EQ(StandardFolders::Home(), m_home);
    EXPECT_EQ(StandardFolders::Documents(), m_home + "/Documents");

    // With XDG_CONFIG_HOME unset the file is read from HOME/.config, and $HOME in its value is
    // expanded.
    WriteUserDirs(m_home + "/.config", "# written by xdg-user-dirs-update\n"
                                       "XDG_DESKTOP_DIR=\"$HOME/Desktop\"\n"
                                       "XDG_DOCUMENTS_DIR=\"$HOME/Dokumente\"\n");
    EXPECT_EQ(StandardFolders::Documents(), m_home + "/Dokumente");

    Set("XDG_CONFIG_HOME", m_home + "/cfg");
    WriteUserDirs(m_home + "/cfg", "XDG_DOCUMENTS_DIR=\"/srv/docs/\"\n");
    // XDG_CONFIG_HOME moves where the file is read from, and a trailing slash on the folder it
    // names is dropped.
    EXPECT_EQ(StandardFolders::Documents(), "/srv/docs");

    WriteUserDirs(m_home + "/cfg", "XDG_DOCUMENTS_DIR=\"relative/docs\"\n");
    // A relative folder in the file is ignored and the default below HOME returns.
    EXPECT_EQ(StandardFolders::Documents(), m_home + "/Documents");

    // Likewise a relative XDG_DOCUMENTS_DIR is ignored, while an absolute one is used.
    Set("XDG_DOCUMENTS_DIR", "relative");
    EXPECT_EQ(StandardFolders::Documents(), m_home + "/Documents");
    Set("XDG_DOCUMENTS_DIR", "/data/docs");
    EXPECT_EQ(StandardFolders::Documents(), "/data/docs");
}

TEST_F(StandardFoldersTest, DataHomeDefaultsBelowHome)
{
    EXPECT_EQ(StandardFolders::DataHome(), m_home + "/.local/share");
    // Only an absolute XDG_DATA_HOME replaces the default HOME/.local/share.
    Set("XDG_DATA_HOME", "not/absolute");
    EXPECT_EQ(StandardFolders::DataHome(), m_home + "/.local/share");
    Set("XDG_DATA_HOME", "/var/tmp/data");
    EXPECT_EQ(StandardFolders::DataHome(), "/var/tmp/data");
}

TEST(ProgramFolderTest, IsTheFolderOfTheRunningExecutable)
{
    const std::string folder = StandardFolders::ProgramFolder();
    EXPECT_TRUE(fs::exists(fs::path(folder) / "tallix_platform_tests"));
}

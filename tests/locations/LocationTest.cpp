/*
 * Checks Location alone: a relative path of a settings or data folder is completed against the
 * static defaults folder while drive paths stay as given, Refresh runs the list refreshes that fit
 * the location's type, equality compares path and type exactly, and each location keeps path rules
 * of its own.
 */
#include "locations/Location.h"

#include <gtest/gtest.h>

using namespace vtx;

TEST(LocationTest, FolderPathsCompleteAgainstTheDefaultsFolderButDrivesStayAsGiven)
{
    // defaultsDirPath is static and shared by every Location, so it is saved and put back for the
    // tests that follow.
    const std::string saved = Location::defaultsDirPath;
    Location::defaultsDirPath = "/home/u/.local/share/Veltrix/Tallix";
    // A relative folder path is joined to the defaults folder; absolute folder paths and every
    // drive path, relative or not, stay as given.
    EXPECT_EQ(Location("Data", "Data", DATA_FOLDER).Path(), "/home/u/.local/share/Veltrix/Tallix/Data");
    EXPECT_EQ(Location("S", "Logger Settings", SETTINGS_FOLDER).Path(),
              "/home/u/.local/share/Veltrix/Tallix/Logger Settings");
    EXPECT_EQ(Location("Data", "/srv/data", DATA_FOLDER).Path(), "/srv/data");
    EXPECT_EQ(Location("Card", "/media/u/CARD", SD_DRIVE).Path(), "/media/u/CARD");
    EXPECT_EQ(Location("Card", "CARD", SD_DRIVE).Path(), "CARD");

    Location location("Data", "/srv/data", DATA_FOLDER);
    EXPECT_EQ(location.Name(), "Data");
    EXPECT_EQ(location.Type(), DATA_FOLDER);
    EXPECT_EQ(location.Description(), "");
    Location::defaultsDirPath = saved;
}

namespace {

// Records which refresh functions run, and in what order, instead of reading any lists.
class RefreshCounter : public Location {
public:
    using Location::Location;
    void RefreshConfigList() override { m_calls += "settings "; }
    void RefreshDataList() override { m_calls += "data "; }
    std::string m_calls;
};

} // namespace

TEST(LocationTest, RefreshReadsTheListsOfItsType)
{
    // A drive reads its settings list before its data list; types 0 and 16 read nothing.
    const std::pair<std::int32_t, std::string> cases[] = {
        {SD_DRIVE, "settings data "}, {SETTINGS_FOLDER, "settings "}, {DATA_FOLDER, "data "},
        {LOGGER_DEVICE, "settings "}, {0, ""}, {16, ""},
    };
    for (const auto& [type, calls] : cases) {
        RefreshCounter location("L", "/srv/l", type);
        location.Refresh();
        EXPECT_EQ(location.m_calls, calls) << type;
    }
}

TEST(LocationTest, SameLocationMeansExactlyTheSamePathAndType)
{
    const Location data("Data", "/srv/data", DATA_FOLDER);
    // Equality ignores the name but compares the path with its letter case, and the type.
    EXPECT_TRUE(data == Location("Other name", "/srv/data", DATA_FOLDER));
    EXPECT_FALSE(data == Location("Data", "/srv/Data", DATA_FOLDER));
    EXPECT_FALSE(data == Location("Data", "/srv/data", SETTINGS_FOLDER));

    // The rules handed out are the location's own; every location starts with defaults.
    Location location;
    EXPECT_TRUE(location.Ready());
    // Changing one location's rules leaves another's at the default base name "log".
    location.PathBuilder()->DataLogBaseName("run");
    EXPECT_EQ(location.PathBuilder()->DataLogBaseName(), "run");
    EXPECT_EQ(data.PathBuilder()->DataLogBaseName(), "log");
    EXPECT_TRUE(location.DataLogList().empty());
    EXPECT_EQ(location.Count(), 0);
}

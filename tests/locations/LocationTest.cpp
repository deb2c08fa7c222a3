#include "locations/Location.h"

#include <gtest/gtest.h>

using namespace vtx;

TEST(LocationTest, FolderPathsCompleteAgainstTheDefaultsFolderButDrivesStayAsGiven)
{
    const std::string saved = Location::defaultsDirPath;
    Location::defaultsDirPath = "/home/u/.local/share/Veltrix/Tallix";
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

#include "shell/LocationView.h"

#include "locations/Location.h"
#include "locations/LocationType.h"
#include "shell/LocationTypeName.h"

#include <gtest/gtest.h>

#include <QLabel>

namespace {

TEST(LocationViewTest, ShowsNameTypeAndPathOnceLoaded)
{
    const auto folder = std::make_shared<vtx::Location>("Bench Settings", "/srv/tallix/settings", vtx::SETTINGS_FOLDER);
    Tallix::LocationView view(folder);
    auto* name = view.findChild<QLabel*>(QStringLiteral("lblLocationName"));
    auto* type = view.findChild<QLabel*>(QStringLiteral("lblLocationType"));
    auto* path = view.findChild<QLabel*>(QStringLiteral("lblLocationPath"));
    ASSERT_TRUE(name && type && path);
    view.show();
    EXPECT_EQ(name->text(), QStringLiteral("Bench Settings"));
    EXPECT_EQ(type->text(), QStringLiteral("Logger Settings Folder"));
    EXPECT_EQ(path->text(), QStringLiteral("/srv/tallix/settings"));
}

TEST(LocationViewTest, NamesEachKindOfLocation)
{
    const std::vector<std::pair<std::int32_t, std::string>> cases = {
        {vtx::SD_DRIVE, "SD Drive"},
        {vtx::SETTINGS_FOLDER, "Logger Settings Folder"},
        {vtx::DATA_FOLDER, "Data File Folder"},
        // A location of the logger type that is no logger object.
        {vtx::LOGGER_DEVICE, "Logger Device"},
        {0, ""},
        {16, ""},
    };
    for (const auto& [type, name] : cases) {
        const vtx::Location location("x", "/media/x", type);
        EXPECT_EQ(vtx::LocationTypeName(location), name) << type;
    }
}

} // namespace

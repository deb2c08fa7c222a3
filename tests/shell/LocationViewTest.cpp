/*
 * Builds a LocationView for a settings-folder location and checks that, once shown, its three
 * labels hold the location's name, the display name of its type and its path.
 */
#include "shell/views/LocationView.h"

#include "locations/Location.h"
#include "locations/LocationType.h"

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
    // The labels are found by object name; the assert stops the test before a label that was not
    // found is dereferenced.
    ASSERT_TRUE(name && type && path);
    // The texts are checked only after show(), since the test name says they appear once the view
    // is loaded.
    view.show();
    EXPECT_EQ(name->text(), QStringLiteral("Bench Settings"));
    EXPECT_EQ(type->text(), QStringLiteral("Logger Settings Folder"));
    EXPECT_EQ(path->text(), QStringLiteral("/srv/tallix/settings"));
}

} // namespace

/*
 * Tests the process-wide LocationsManager registry. Each test destroys the singleton before and
 * after it runs, so no registration carries over from one test to the next. The cases check four
 * things: instance() returns one object until destroy(); Add orders entries by type and refuses
 * null or repeated entries; Remove matches by equality while default destinations follow object
 * identity; and DefaultDataLogDestination falls back when a serial number has no entry of its own.
 * Make and Names keep each expectation to a single comparison of name lists.
 */
#include "locations/Location.h"
#include "locations/LocationsManager.h"
#include "locations/StandardPaths.h"
#include "platform/PathText.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace vtx;

namespace {

// Returns a shared pointer so a test can keep it and later compare the registry's answers against
// that very object.
std::shared_ptr<Location> Make(const std::string& name, const std::string& path, std::int32_t type)
{
    return std::make_shared<Location>(name, path, type);
}

// Keeps list order, so comparing the result also checks the order the registry returns.
std::vector<std::string> Names(const LocationList& list)
{
    std::vector<std::string> names;
    for (const auto& location : list)
        names.push_back(location->Name());
    return names;
}

class LocationsManagerTest : public ::testing::Test {
protected:
    // Destroying in SetUp makes the first instance() call of each test build an empty registry;
    // destroying in TearDown leaves nothing for the next test.
    void SetUp() override { LocationsManager::destroy(); }
    void TearDown() override { LocationsManager::destroy(); }
    LocationsManager& registry() { return LocationsManager::instance(); }
};

} // namespace

TEST_F(LocationsManagerTest, IsOneInstanceUntilDestroyedAndKeepsItsFileBesideTheDefaults)
{
    LocationsManager& first = registry();
    EXPECT_EQ(&first, &LocationsManager::instance());
    // The store folder must be the parent of DefaultsPath(), so the registry's file sits beside
    // the defaults file.
    EXPECT_EQ(first.StoreFolder(), PathText::Parent(DefaultsPath()));
    ASSERT_TRUE(first.Add(Make("Data", "/srv/data", DATA_FOLDER)));

    LocationsManager::destroy();
    // After destroy(), instance() builds a new registry, so the entry added above is gone and type
    // 0, which lists every entry, is empty.
    EXPECT_TRUE(LocationsManager::instance().GetLocations(0).empty());
}

TEST_F(LocationsManagerTest, KeepsTypesInOrderAndRefusesDuplicates)
{
    struct Step {
        const char* name;
        const char* path;
        std::int32_t type;
        bool added;
    };
    // Each row gives the Add result expected in this order. The false rows repeat an earlier path
    // and type, also with one or two trailing separators, so the registry treats "/srv/data",
    // "/srv/data/" and "/srv/data//" as one path.
    const Step steps[] = {
        {"logger", "0123456789abcdef0123", LOGGER_DEVICE, true},
        {"data1", "/srv/data", DATA_FOLDER, true},
        {"settings", "/srv/settings", SETTINGS_FOLDER, true},
        {"card", "/media/u/CARD", SD_DRIVE, true},
        {"data2", "/srv/more", DATA_FOLDER, true},
        {"same data", "/srv/data", DATA_FOLDER, false},
        {"same data with a separator", "/srv/data/", DATA_FOLDER, false},
        {"same data with separators", "/srv/data//", DATA_FOLDER, false},
        // The same folder may be registered once per kind.
        {"data as settings", "/srv/data", SETTINGS_FOLDER, true},
        // Linux names are case-sensitive: another letter case is another folder.
        {"other case", "/srv/Data", DATA_FOLDER, true},
        {"second card", "/media/u/CARD2", SD_DRIVE, true},
        {"same card", "/media/u/CARD", SD_DRIVE, false},
        {"same card with a separator", "/media/u/CARD/", SD_DRIVE, false},
    };
    for (const Step& step : steps)
        EXPECT_EQ(registry().Add(Make(step.name, step.path, step.type)), step.added) << step.name;
    // A null location is never added.
    EXPECT_FALSE(registry().Add(nullptr));

    // Type 0 returns every entry grouped by type: SD drives, then settings folders, then data
    // folders, then logger devices, each group in order of adding. For example, "data as settings"
    // was added after "settings", and "other case" after "data2".
    EXPECT_EQ(Names(registry().GetLocations(0)),
        (std::vector<std::string>{"card", "second card", "settings", "data as settings", "data1", "data2",
            "other case", "logger"}));
    EXPECT_EQ(Names(registry().GetLocations(DATA_FOLDER)), (std::vector<std::string>{"data1", "data2", "other case"}));
    EXPECT_EQ(Names(registry().GetLocations(LOGGER_DEVICE)), (std::vector<std::string>{"logger"}));
    // A combined value of two types selects no entries, even though both kinds are registered.
    EXPECT_TRUE(registry().GetLocations(DATA_FOLDER | SD_DRIVE).empty());
}

TEST_F(LocationsManagerTest, RemovesAnEqualLocationAndItsDefaultDestinations)
{
    const auto data = Make("data", "/srv/data", DATA_FOLDER);
    const auto other = Make("other", "/srv/other", DATA_FOLDER);
    ASSERT_TRUE(registry().Add(data));
    ASSERT_TRUE(registry().Add(other));
    // Defaults map a serial number to a destination: "111" and "222" point at data, "333" at
    // other.
    registry().DefaultDataLogDestination("111", data);
    registry().DefaultDataLogDestination("222", data);
    registry().DefaultDataLogDestination("333", other);

    // An equal object unregisters the entry; only the very object clears defaults.
    EXPECT_TRUE(registry().Remove(Make("copy", "/srv/data", DATA_FOLDER)));
    // Removing the equal copy unregisters the entry but leaves "111" still pointing at data
    // itself.
    EXPECT_EQ(registry().DefaultDataLogDestination("111"), data);
    // data is no longer registered, so Remove reports false. The call still clears every default
    // that holds this exact object, and those serials then resolve to other, the only data folder
    // left.
    EXPECT_FALSE(registry().Remove(data));
    EXPECT_EQ(registry().DefaultDataLogDestination("111"), other);
    EXPECT_EQ(registry().DefaultDataLogDestination("222"), other);
    // "333" named other from the start and is untouched.
    EXPECT_EQ(registry().DefaultDataLogDestination("333"), other);
    EXPECT_EQ(Names(registry().GetLocations(0)), (std::vector<std::string>{"other"}));
    // Removing null always fails.
    EXPECT_FALSE(registry().Remove(nullptr));
}

TEST_F(LocationsManagerTest, DefaultDestinationFallsBackToTheFirstEntryOrTheFirstDataFolder)
{
    // With nothing registered there is no destination.
    EXPECT_EQ(registry().DefaultDataLogDestination("123456789012"), nullptr);

    const auto settings = Make("settings", "/srv/settings", SETTINGS_FOLDER);
    const auto first = Make("first", "/srv/first", DATA_FOLDER);
    const auto second = Make("second", "/srv/second", DATA_FOLDER);
    registry().Add(settings);
    // A settings folder alone is no destination for data logs.
    EXPECT_EQ(registry().DefaultDataLogDestination("123456789012"), nullptr);
    registry().Add(first);
    registry().Add(second);
    // With no entries at all, the first data folder added wins over the second.
    EXPECT_EQ(registry().DefaultDataLogDestination("123456789012"), first);

    // Another logger's entry decides for every unknown serial number...
    registry().DefaultDataLogDestination("999", second);
    EXPECT_EQ(registry().DefaultDataLogDestination("123456789012"), second);
    EXPECT_EQ(registry().DefaultDataLogDestination("999"), second);
    // ...but only when it names a data folder.
    registry().DefaultDataLogDestination("000", settings);
    // Adding "000" with a settings folder makes the fallback return null, not second or first. A
    // logger's own entry still returns its folder unchanged.
    EXPECT_EQ(registry().DefaultDataLogDestination("123456789012"), nullptr);
    EXPECT_EQ(registry().DefaultDataLogDestination("000"), settings);

    registry().DefaultDataLogDestination("000", nullptr);
    registry().DefaultDataLogDestination("999", nullptr);
    // Assigning null clears both entries; with none left the fallback returns the first data
    // folder again.
    EXPECT_EQ(registry().DefaultDataLogDestination("123456789012"), first);
}

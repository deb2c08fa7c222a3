/*
 * Checks how the process-wide registry of locations keeps its list in an XML file written through
 * Boost serialization: what a first start makes, which locations Add accepts, what a save and
 * restore keep, the exact layout written, and how damaged, cut, duplicated or unreadable files are
 * read, reported and moved aside as copies. Each test runs in a new temporary home set through
 * environment variables, with fake volumes and simulated loggers, and LocationsManager::destroy
 * followed by instance stands for a new start of the program. Most damage tests save seven
 * locations with SevenLocations, change the text, write it back and restore it, and
 * LocationsFileCheck::Check is also called directly on such texts.
 */
#include "locations/DeviceStorage.h"
#include "locations/Location.h"
#include "locations/LocationsFileCheck.h"
#include "locations/LocationsManager.h"
#include "locations/PathBuilder.h"
#include "locations/Repository.h"
#include "locations/XmlText.h"
#include "logger/KDL.h"
#include "logger/USB2440QRTConfig.h"
#include "logger/USB2440QRTDevice.h"
#include "platform/SimulatedLogger.h"

#include "../support/FakeVolumes.h"
#include "../support/ScriptedPrompter.h"
#include "../support/TempTree.h"

#include <boost/property_tree/ptree.hpp>
#include <boost/property_tree/xml_parser.hpp>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <deque>
#include <cstdlib>
#include <fstream>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

using namespace vtx;
using vtx::test::ScopedPrompter;
using vtx::test::TempTree;
using boost::property_tree::ptree;
using Names = std::vector<std::string>;

namespace {

// Element names of a node's children, in document order, without attributes.
Names Children(const ptree& node)
{
    // Skips "<xmlattr>", where the property tree keeps an element's attributes, so only real child
    // elements are listed.
    Names names;
    for (const auto& [name, child] : node) {
        if (name != "<xmlattr>")
            names.push_back(name);
    }
    return names;
}

std::string Attribute(const ptree& node, const std::string& name)
{
    // An empty string stands for a missing attribute.
    return node.get<std::string>("<xmlattr>." + name, "");
}

// Every class_name attribute anywhere below node.
int ClassNames(const ptree& node)
{
    // Counts this node and recurses into every child, the attribute node included; zero means no
    // element names its class.
    int count = Attribute(node, "class_name").empty() ? 0 : 1;
    for (const auto& [name, child] : node)
        count += ClassNames(child);
    return count;
}

// A drive is made as a DeviceStorage, a settings or data folder as a Repository.
bool FitsItsClass(const Location& location)
{
    // A location built in the wrong class for its stored type fails; any other type, logger
    // devices included, fails too.
    switch (location.Type()) {
    case SD_DRIVE:
        return dynamic_cast<const DeviceStorage*>(&location) != nullptr;
    case SETTINGS_FOLDER:
    case DATA_FOLDER:
        return dynamic_cast<const Repository*>(&location) != nullptr;
    default:
        return false;
    }
}

// The default destinations as a sound text holds them: serial number and
// object id of the location.
std::map<std::string, std::string> DefaultsIn(const std::string& text)
{
    // Each key runs from just after "<first>", 7 characters, to the next '<'; its value is the
    // text after the next object_id_reference=" (21 characters) up to the closing quote.
    // "<first>123456789012</first>" followed by object_id_reference="_9" maps 123456789012 to _9.
    std::map<std::string, std::string> found;
    for (std::size_t at = text.find("<first>"); at != std::string::npos; at = text.find("<first>", at + 1)) {
        const std::size_t key = at + 7;
        const std::size_t reference = text.find("object_id_reference=\"", key) + 21;
        found[text.substr(key, text.find('<', key) - key)] = text.substr(reference, text.find('"', reference) - reference);
    }
    return found;
}

// Runs each test in an empty home: documents, data folder and registry are new.
class LocationsManagerStoreTest : public ::testing::Test {
protected:
    // Points documents, data home and the simulated loggers' state folder into the temporary home,
    // installs fake volumes, and drops any registry left from before, so the next instance()
    // starts from these settings.
    void SetUp() override
    {
        Remember("XDG_DOCUMENTS_DIR", m_home.Path("Documents"));
        Remember("XDG_DATA_HOME", m_home.Path(".local/share"));
        Remember(SimulatedLogger::StateFolderVariable, m_home.Folder("loggers"));
        m_previousVolumes = Volumes::Install(m_volumes);
        LocationsManager::destroy();
    }
    void TearDown() override
    {
        // The registry holds the logger locations; with it they free their boards.
        LocationsManager::destroy();
        using Device = qrt7700::USB2440QRTDevice;
        // Every board number must be back in the free list by now, one per board; then each board
        // is deleted.
        EXPECT_EQ(Device::AvailableBdNums.size(), static_cast<std::size_t>(Device::BoardCount));
        for (std::int32_t board = 0; board < Device::BoardCount; ++board)
            KDL::Instance().DeleteBoard(board);
        // Puts back the previous volumes and each variable as it was, unsetting those that had no
        // value.
        Volumes::Install(m_previousVolumes);
        for (const auto& [name, value] : m_saved) {
            if (value)
                setenv(name.c_str(), value->c_str(), 1);
            else
                unsetenv(name.c_str());
        }
    }
    void Remember(const std::string& name, const std::string& value)
    {
        // Records whether the variable was set, and to what, before overwriting it.
        const char* old = std::getenv(name.c_str());
        m_saved.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
        setenv(name.c_str(), value.c_str(), 1);
    }

    static LocationsManager& registry() { return LocationsManager::instance(); }
    // Starts a new process, as far as the registry is concerned.
    static LocationsManager& Reopened()
    {
        // The current registry is dropped so instance() builds a new one that must read the file
        // again.
        LocationsManager::destroy();
        return LocationsManager::instance();
    }
    std::string SevenLocations();
    // The registry file lies under the data home set in SetUp; Documents names a path under the
    // documents folder, where the default folders are made.
    std::string StoreFile() const { return m_home.Path(".local/share/Veltrix/Tallix/locations.xml"); }
    std::string Documents(const std::string& leaf) const { return m_home.Path("Documents/Veltrix/Tallix/" + leaf); }
    // Attaches simulated loggers of the model ZT-QRT-7729; returns their device paths.
    Names AttachLoggers(const Names& names)
    {
        // Each logger is saved into the state folder named in SetUp; its uniqueId is the path by
        // which its location is added.
        Names paths;
        for (const std::string& name : names) {
            const SimulatedLogger logger = SimulatedLogger::Make(name, QRT_7729, "SN-" + name);
            EXPECT_TRUE(logger.Save(m_home.Path("loggers")));
            paths.push_back(logger.uniqueId);
        }
        return paths;
    }
    // text with the first `from` after `anchor` replaced by `to`.
    static std::string Changed(std::string text, const std::string& anchor, const std::string& from, const std::string& to)
    {
        // Searches for `from` only after `anchor`. If either is missing the failed expectation
        // names it and the text comes back unchanged: a missing anchor gives npos, so the second
        // search fails as well.
        const std::size_t at = text.find(from, text.find(anchor));
        EXPECT_NE(at, std::string::npos) << from;
        return at == std::string::npos ? text : text.replace(at, from.size(), to);
    }
    static Names NamesOf(const LocationList& list)
    {
        Names names;
        for (const auto& location : list)
            names.push_back(location->Location::Name());
        return names;
    }
    static Names Describe(const LocationList& list)
    {
        Names lines;
        for (const auto& location : list) {
            const auto rules = location->PathBuilder();
            // One line per location: name, path, type number, description and data log base name,
            // with "|name" and "|split" added when those rules are on, as in "Data|<path>|4||log".
            lines.push_back(location->Location::Name() + "|" + location->Path() + "|" +
                std::to_string(location->Type()) + "|" + location->Description() + "|" + rules->DataLogBaseName() +
                (rules->InsertDeviceName() ? "|name" : "") + (rules->SplitDirectoryDate() ? "|split" : ""));
        }
        return lines;
    }

    // The temporary home that every path of a test lies in.
    TempTree m_home;
    std::shared_ptr<FakeVolumes> m_volumes = std::make_shared<FakeVolumes>();
    std::shared_ptr<Volumes> m_previousVolumes;
    // Each variable changed in SetUp with its earlier value, or nullopt when it was unset.
    std::vector<std::pair<std::string, std::optional<std::string>>> m_saved;
};

} // namespace

TEST_F(LocationsManagerStoreTest, FirstRunMakesTheDefaultFoldersAndAddsTheAttachedLoggers)
{
    // Two loggers are attached before the first start, so the registry finds them.
    const Names loggers = AttachLoggers({"alpha", "beta"});
    // With no file yet, Restore reports false.
    EXPECT_FALSE(registry().Restore("locations.xml"));

    // GetLocations(0) gives every location: the two default folders made under the documents
    // folder, with types 2 and 4, then the loggers with type 8, each with the default base name
    // "log".
    EXPECT_EQ(Describe(registry().GetLocations(0)),
        (Names{"Logger Settings|" + Documents("Logger Settings") + "|2||log", "Data|" + Documents("Data") + "|4||log",
            "ZT-QRT-7729|" + loggers[0] + "|8||log", "ZT-QRT-7729|" + loggers[1] + "|8||log"}));
    EXPECT_TRUE(std::filesystem::is_directory(Documents("Logger Settings")));
    EXPECT_TRUE(std::filesystem::is_directory(Documents("Data")));
    EXPECT_TRUE(std::dynamic_pointer_cast<Repository>(registry().GetLocations(DATA_FOLDER).front()));
    // The default folders are written at once, without the loggers.
    const std::string stored = m_home.Read(".local/share/Veltrix/Tallix/locations.xml");
    EXPECT_NE(stored.find(Documents("Data")), std::string::npos);
    EXPECT_EQ(stored.find(loggers[0]), std::string::npos);
    // A missing file is not counted as damage.
    EXPECT_FALSE(registry().Damaged());

    // Written and read again: the loggers are never stored but found again.
    ASSERT_TRUE(registry().Save("locations.xml"));
    // After a save the list holds no logger locations; the next start finds them again from the
    // attached devices.
    EXPECT_TRUE(registry().GetLocations(LOGGER_DEVICE).empty());
    EXPECT_TRUE(Reopened().Restore("locations.xml"));
    EXPECT_EQ(registry().GetLocations(0).size(), 4u);
    EXPECT_EQ(registry().GetLocations(LOGGER_DEVICE).size(), 2u);
}

TEST_F(LocationsManagerStoreTest, AddMakesEachKindAndRefusesOthers)
{
    // Relative folder paths complete against this folder; it is static, so it is cleared at the
    // end.
    Location::defaultsDirPath = m_home.Path("defaults");
    const Names loggers = AttachLoggers({"alpha"});

    // A drive is made as a DeviceStorage and keeps its path as given.
    const auto card = registry().Add("card", "/media/u/CARD", SD_DRIVE);
    ASSERT_TRUE(std::dynamic_pointer_cast<DeviceStorage>(card));
    EXPECT_EQ(card->Path(), "/media/u/CARD");
    const auto data = registry().Add("Data", "Data", DATA_FOLDER);
    ASSERT_TRUE(std::dynamic_pointer_cast<Repository>(data));
    EXPECT_EQ(data->Path(), m_home.Path("defaults/Data"));
    EXPECT_EQ(data->Type(), DATA_FOLDER);
    EXPECT_TRUE(std::dynamic_pointer_cast<Repository>(registry().Add("S", "/srv/settings", SETTINGS_FOLDER)));
    // For a logger the given name is ignored and the model name is used; the path is the logger's
    // uniqueId.
    const auto logger = registry().Add("ignored", loggers[0], LOGGER_DEVICE);
    ASSERT_TRUE(std::dynamic_pointer_cast<qrt7700::USB2440QRTDevice>(logger));
    EXPECT_EQ(logger->Name(), "ZT-QRT-7729");
    EXPECT_EQ(logger->Path(), loggers[0]);

    // Refused: a second drive on the same path, a logger id no device answers to, type 3 and type
    // 0; the list keeps its four.
    EXPECT_FALSE(registry().Add("again", "/media/u/CARD", SD_DRIVE));
    EXPECT_FALSE(registry().Add("unknown", "USB#VID_0000&PID_00FC#nothing-attached", LOGGER_DEVICE));
    EXPECT_FALSE(registry().Add("odd", "/srv/odd", 3));
    EXPECT_FALSE(registry().Add("none", "/srv/none", 0));
    EXPECT_EQ(registry().GetLocations(0).size(), 4u);
    Location::defaultsDirPath.clear();
}

TEST_F(LocationsManagerStoreTest, SaveAndRestoreKeepLocationsRulesAndDefaults)
{
    registry().Add("CARD", "/media/u/CARD", SD_DRIVE);
    // Names with markup characters, surrounding blanks and non-ASCII letters, and a description
    // with a newline, must come back unchanged.
    registry().Add("Settings & <more>", m_home.Folder("settings"), SETTINGS_FOLDER);
    const auto data = registry().Add(" Data ", m_home.Folder("data"), DATA_FOLDER);
    const auto archive = registry().Add("Archiv \xc3\xa4", m_home.Folder("archive"), DATA_FOLDER);
    data->Description("bench runs\nsecond line");
    data->PathBuilder()->DataLogBaseName("run");
    data->PathBuilder()->InsertDeviceName(true);
    archive->PathBuilder()->SplitDirectoryDate(true);
    // A default destination maps a logger's serial number to a location.
    registry().DefaultDataLogDestination("123456789012", data);
    registry().DefaultDataLogDestination("000000000007", archive);
    // A logger location added through the shared-pointer overload; it is the fifth and is listed
    // last.
    registry().Add(std::make_shared<Location>("ZT-QRT-7729", "LOGGER-0000000009", LOGGER_DEVICE));
    const Names stored = Describe(registry().GetLocations(0));
    ASSERT_EQ(stored.size(), 5u);

    ASSERT_TRUE(registry().Save(StoreFile()));
    // Saving removes logger locations, so the list afterwards is the one stored without its last
    // line.
    EXPECT_TRUE(registry().GetLocations(LOGGER_DEVICE).empty());
    const Names before = Describe(registry().GetLocations(0));
    EXPECT_EQ(before, Names(stored.begin(), stored.end() - 1));

    LocationsManager& restored = Reopened();
    // The relative name is looked up where the registry keeps its file, the same file StoreFile
    // names and Save was given.
    ASSERT_TRUE(restored.Restore("locations.xml"));
    const LocationList list = restored.GetLocations(0);
    EXPECT_EQ(Describe(list), before);
    // The list comes back in the order saved: drive first, then settings, then the two data
    // folders, each in its own class.
    EXPECT_TRUE(std::dynamic_pointer_cast<DeviceStorage>(list[0]));
    EXPECT_TRUE(std::dynamic_pointer_cast<Repository>(list[1]));
    // The defaults are the very locations of the list, not copies.
    EXPECT_EQ(restored.DefaultDataLogDestination("123456789012"), list[2]);
    EXPECT_EQ(restored.DefaultDataLogDestination("000000000007"), list[3]);
    // A restored location hands itself out to its items.
    EXPECT_EQ(list[2]->weak_from_this().lock(), list[2]);
}

TEST_F(LocationsManagerStoreTest, WritesTheRegistryElementsTypeNumbersAndVersions)
{
    // Added data first, yet the file lists drive, settings, data, as the type numbers 1, 2, 4
    // below show.
    const auto data = registry().Add("Data", "/srv/data", DATA_FOLDER);
    registry().Add("Settings", "/srv/settings", SETTINGS_FOLDER);
    registry().Add("CARD", "/media/u/CARD", SD_DRIVE);
    registry().DefaultDataLogDestination("123456789012", data);
    // A logger location is added so that the save can be seen leaving it out: the count is 3.
    registry().Add(std::make_shared<Location>("ZT-QRT-7729", "LOGGER-0000000001", LOGGER_DEVICE));
    ASSERT_TRUE(registry().Save("locations.xml"));

    ptree file;
    boost::property_tree::read_xml(StoreFile(), file);
    // Each element is checked by its children's names in order, so an extra or missing element
    // fails.
    ASSERT_EQ(Children(file), Names{"boost_serialization"});
    const ptree& archive = file.get_child("boost_serialization");
    ASSERT_EQ(Children(archive), Names{"LocationsManager"});
    // No element carries a class_name attribute: classes are told only by their ids.
    EXPECT_EQ(ClassNames(archive), 0);
    const ptree& manager = archive.get_child("LocationsManager");
    EXPECT_EQ(Attribute(manager, "version"), "0");
    ASSERT_EQ(Children(manager), (Names{"locations", "defaultDataLogLocations"}));

    const ptree& list = manager.get_child("locations");
    EXPECT_EQ(Attribute(list, "version"), "0");
    EXPECT_EQ(Children(list), (Names{"count", "item_version", "item", "item", "item"}));
    EXPECT_EQ(list.get<std::string>("count"), "3");
    Names classIds, locTypes, objectIds;
    bool first = true;
    for (const auto& [name, item] : list) {
        if (name != "item")
            continue;
        ASSERT_EQ(Children(item), Names{"px"});
        const ptree& px = item.get_child("px");
        // Only the first pointer of a class carries class_id, later ones class_id_reference;
        // joining both attributes reads whichever one is present.
        classIds.push_back(Attribute(px, "class_id") + Attribute(px, "class_id_reference"));
        objectIds.push_back(Attribute(px, "object_id"));
        ASSERT_EQ(Children(px), Names{"Location"});
        const ptree& location = px.get_child("Location");
        ASSERT_EQ(Children(location), (Names{"name", "path", "locType", "description", "pather"}));
        locTypes.push_back(location.get<std::string>("locType"));
        // The path rules sit behind a pointer of their own under pather.
        const ptree& rules = location.get_child("pather.px");
        EXPECT_EQ(Children(rules), (Names{"_evtBase", "_logBase", "_extension", "_insertDeviceName",
            "_insertDeviceSN", "_splitDirDate", "_hyphDirDate"}));
        if (first) {
            // Class versions are written where a class first appears.
            EXPECT_EQ(Attribute(item, "version"), "1");
            EXPECT_EQ(Attribute(px, "version"), "0");
            EXPECT_EQ(Attribute(location, "version"), "1");
            EXPECT_EQ(Attribute(location.get_child("pather"), "version"), "1");
            EXPECT_EQ(Attribute(rules, "version"), "0");
            first = false;
        }
    }
    // Repository and DeviceStorage are the first classes registered, in this order.
    EXPECT_EQ(classIds, (Names{"2", "1", "1"}));
    EXPECT_EQ(locTypes, (Names{"1", "2", "4"}));
    // get_child("item.px") takes the first item's pointer, whose class version is also 0.
    EXPECT_EQ(Attribute(list.get_child("item.px"), "version"), "0");

    const ptree& defaults = manager.get_child("defaultDataLogLocations");
    EXPECT_EQ(Attribute(defaults, "version"), "0");
    EXPECT_EQ(Children(defaults), (Names{"count", "item_version", "item"}));
    const ptree& entry = defaults.get_child("item");
    EXPECT_EQ(Attribute(entry, "version"), "0");
    EXPECT_EQ(Children(entry), (Names{"first", "second"}));
    // The default's key is the serial number written as text.
    EXPECT_EQ(entry.get<std::string>("first"), "123456789012");
    // The data folder of the list, referred to rather than written again.
    const ptree& target = entry.get_child("second.px");
    // The reference is the object id of the third item, the data folder.
    EXPECT_EQ(Attribute(target, "object_id_reference"), objectIds[2]);
    EXPECT_TRUE(Children(target).empty());
}

TEST_F(LocationsManagerStoreTest, LocationsStoredWithoutPathRulesGetTheDefaultRules)
{
    // As written by a release whose locations had no path rules yet (class version 0).
    std::ofstream(m_home.File(".local/share/Veltrix/Tallix/locations.xml")) << R"(<?xml version="1.0" encoding="UTF-8" standalone="yes" ?>
<!DOCTYPE boost_serialization>
<boost_serialization signature="serialization::archive" version="18">
<LocationsManager class_id="0" tracking_level="0" version="0">
	<locations class_id="3" tracking_level="0" version="0">
		<count>2</count>
		<item_version>1</item_version>
		<item class_id="4" tracking_level="0" version="1">
			<px class_id="2" tracking_level="1" version="0" object_id="_0">
				<Location class_id="5" tracking_level="1" version="0" object_id="_1">
					<name>CARD</name>
					<path>/media/u/CARD</path>
					<locType>1</locType>
					<description></description>
				</Location>
			</px>
		</item>
		<item>
			<px class_id="1" tracking_level="1" version="0" object_id="_2">
				<Location object_id="_3">
					<name>Data</name>
					<path>/srv/data</path>
					<locType>4</locType>
					<description>old runs</description>
				</Location>
			</px>
		</item>
	</locations>
	<defaultDataLogLocations class_id="6" tracking_level="0" version="0">
		<count>1</count>
		<item_version>0</item_version>
		<item class_id="7" tracking_level="0" version="0">
			<first>123456789012</first>
			<second>
				<px class_id_reference="1" object_id_reference="_2"></px>
			</second>
		</item>
	</defaultDataLogLocations>
</LocationsManager>
</boost_serialization>
)";
    // A file without path rules is read as sound.
    ASSERT_TRUE(registry().Restore("locations.xml"));
    EXPECT_EQ(Describe(registry().GetLocations(0)), (Names{"CARD|/media/u/CARD|1||log", "Data|/srv/data|4|old runs|log"}));
    const LocationList list = registry().GetLocations(0);
    EXPECT_TRUE(std::dynamic_pointer_cast<DeviceStorage>(list[0]));
    EXPECT_TRUE(std::dynamic_pointer_cast<Repository>(list[1]));
    EXPECT_EQ(registry().DefaultDataLogDestination("123456789012"), list[1]);
    // Every location gets path rules, and both give the same result, so both hold the same
    // defaults.
    for (const auto& location : list) {
        const auto rules = location->PathBuilder();
        ASSERT_TRUE(rules);
        EXPECT_EQ(rules->GetDestPath("20100507/log12345.dat", "ZT-QRT-7729", "123456789012"),
            "123456789012/2010-05-07/log12345.csv");
    }
}

// Seven locations as a user registers them, with a default destination for
// the fourth ("two") and one for the last.
std::string LocationsManagerStoreTest::SevenLocations()
{
    // The list comes out card, Logger cfg, one, two, Data, Bridge, Tank, so below list[3] is two
    // and list[6] is Tank.
    registry().Add("card", m_home.Folder("card"), SD_DRIVE);
    registry().Add("Logger cfg", m_home.Folder("cfg"), SETTINGS_FOLDER);
    for (const char* name : {"one", "two", "Data", "Bridge \xc3\xbcnder test", "Tank"})
        registry().Add(name, m_home.Folder(name), DATA_FOLDER);
    const LocationList list = registry().GetLocations(0);
    registry().DefaultDataLogDestination("000000000007", list[3]);
    registry().DefaultDataLogDestination("123456789012", list[6]);
    // The saved text is returned so tests can change it.
    EXPECT_TRUE(registry().Save("locations.xml"));
    return m_home.Read(".local/share/Veltrix/Tallix/locations.xml");
}

TEST_F(LocationsManagerStoreTest, ADamagedEntryCostsOnlyItselfAndEveryDamagedFileIsKept)
{
    // Every case below changes this text, so the object ids named below are those SevenLocations
    // writes.
    const std::string whole = SevenLocations();
    const Names all{"card", "Logger cfg", "one", "two", "Data", "Bridge \xc3\xbcnder test", "Tank"};
    const Names withoutTwo{"card", "Logger cfg", "one", "Data", "Bridge \xc3\xbcnder test", "Tank"};
    const Names defaults{"Logger Settings", "Data"};

    const auto changed = [&](const std::string& anchor, const std::string& from, const std::string& to) {
        return Changed(whole, anchor, from, to);
    };
    // The fourth location's pointer and path rules, and the default destination that refers to it.
    const std::string two = "<px class_id_reference=\"1\" object_id=\"_9\">";
    const std::string twoRules = "<px class_id_reference=\"7\" object_id=\"_11\">";
    const std::string destination = "<px class_id_reference=\"1\" object_id_reference=\"_9\">";
    // Everything before the registry's closing tag, used to build endings of the file.
    const std::string body = whole.substr(0, whole.rfind("</LocationsManager>"));

    // kept lists the locations that must survive; lost lists those the registry names as lost, by
    // name, or by place as "location N" when the name itself was damaged.
    struct Damage {
        const char* what;
        std::string text;
        Names kept;
        Names lost;
    };
    const Damage damages[] = {
        // Values the archive cannot read, or reads as something the program cannot be.
        {"a boolean of 2", changed(two, "<_insertDeviceSN>1<", "<_insertDeviceSN>2<"), withoutTwo, {"two"}},
        {"a folder stored as an attached logger", changed(two, "<locType>4<", "<locType>8<"), withoutTwo, {"two"}},
        {"a data folder stored as a drive", changed(two, "<locType>4<", "<locType>1<"), withoutTwo, {"two"}},
        {"a drive stored as a settings folder", changed("card</name>", "<locType>1<", "<locType>2<"),
            Names(all.begin() + 1, all.end()), {"card"}},
        {"a stray < in a name", changed(two, "two</name>", "t<wo</name>"), withoutTwo, {"location 4"}},
        {"a stray < in a path", changed(two, "two</path>", "t<wo</path>"), withoutTwo, {"two"}},
        {"an unknown entity", changed(two, "two</name>", "t&wo;</name>"), withoutTwo, {"location 4"}},
        // Characters XML cannot hold, which the archive would read and write back raw.
        {"a character reference to 0", changed(two, "two</name>", "t&#0;wo</name>"), withoutTwo, {"location 4"}},
        {"a lone surrogate by reference", changed(two, "two</path>", "t&#xD800;wo</path>"), withoutTwo, {"two"}},
        {"a lone surrogate in UTF-8", changed(two, "two</name>", "t\xed\xa0\x80wo</name>"), withoutTwo, {"location 4"}},
        {"a control byte", changed(two, "two</path>", "t\x01wo</path>"), withoutTwo, {"two"}},
        {"a byte that is no UTF-8", changed(two, "two</path>", "t\xffwo</path>"), withoutTwo, {"two"}},
        // Class ids and object references that the archive would follow blindly.
        {"a class id beyond the table", changed(two, two, "<px class_id_reference=\"99\" object_id=\"_9\">"),
            withoutTwo, {"two"}},
        {"a negative class id", changed(two, two, "<px class_id_reference=\"-2\" object_id=\"_9\">"), withoutTwo,
            {"two"}},
        {"the class of the path rules for a folder", changed(two, two, "<px class_id_reference=\"7\" object_id=\"_9\">"),
            withoutTwo, {"two"}},
        {"the registry's own class for a folder", changed(two, two, "<px class_id_reference=\"0\" object_id=\"_9\">"),
            withoutTwo, {"two"}},
        {"a folder that refers to an earlier one",
            changed(two, two, "<px class_id_reference=\"1\" object_id_reference=\"_6\">"), withoutTwo, {"two"}},
        {"path rules that refer to a folder",
            changed(twoRules, twoRules, "<px class_id_reference=\"7\" object_id_reference=\"_6\">"), withoutTwo, {"two"}},
        // The first entry carries the class information the later ones rely on.
        {"the first entry's class numbered out of turn", changed("<locations", "<px class_id=\"2\"", "<px class_id=\"12\""),
            Names(all.begin() + 1, all.end()), {"card"}},
        {"the first entry cut in its name", changed("<locations", "card</name>", "ca"),
            Names(all.begin() + 1, all.end()), {"location 1"}},
        // Damage outside the locations costs none of them.
        {"a count beyond the entries", changed("<locations", "<count>7</count>", "<count>4000000000</count>"), all, {}},
        {"a default destination that refers to path rules",
            changed(destination, destination, "<px class_id_reference=\"1\" object_id_reference=\"_11\">"), all, {}},
        {"a default destination of an unknown class",
            changed(destination, destination, "<px class_id_reference=\"42\" object_id_reference=\"_9\">"), all, {}},
        {"cut inside the defaults", whole.substr(0, whole.find("<first>") + 3), all, {}},
        {"no closing tags", body, all, {}},
        {"a closing tag of the archive cut", whole.substr(0, whole.size() - 3), all, {}},
        {"a doubled closing tag of the registry",
            body + "</LocationsManager>\n</LocationsManager>\n</boost_serialization>\n", all, {}},
        {"an element after the registry", body + "</LocationsManager>\n<locations>\n</boost_serialization>\n", all, {}},
        // A file cut short keeps the entries before the cut; those its count
        // says were written after it are named by their places.
        {"cut inside the fourth entry", whole.substr(0, whole.find("two</path>")), {"card", "Logger cfg", "one"},
            {"two", "location 5", "location 6", "location 7"}},
        // No registry file holds two thousand million entries: that count is damaged too.
        {"cut inside the fourth entry, its count beyond any registry",
            [&] {
                // Cut like the case above, but with a count no registry could hold, so only two is
                // named and not the three places after it.
                const std::string text = changed("<locations", "<count>7</count>", "<count>2000000000</count>");
                return text.substr(0, text.find("two</path>"));
            }(),
            {"card", "Logger cfg", "one"}, {"two"}},
        {"no archive at all", "<html>not a registry</html>", defaults, {}},
        {"empty", "", defaults, {}},
    };
    // Each damaged file gets the next copy name, first ".bad", then ".bad.1", ".bad.2" and so on;
    // copies keeps each one so every round checks that none was overwritten.
    std::vector<std::pair<std::string, std::string>> copies;
    for (const Damage& damage : damages) {
        SCOPED_TRACE(damage.what);
        // Binary and truncating, so the damaged bytes reach the file exactly.
        std::ofstream(StoreFile(), std::ios::binary | std::ios::trunc) << damage.text;

        LocationsManager& restored = Reopened();
        // Restore reports false for any damage, yet the list holds whatever could be kept.
        EXPECT_FALSE(restored.Restore("locations.xml"));
        const LocationList list = restored.GetLocations(0);
        Names names;
        for (const auto& location : list) {
            ASSERT_TRUE(location);
            names.push_back(location->Location::Name());
            // Each kept location must be built in the class its type asks for.
            EXPECT_TRUE(FitsItsClass(*location));
        }
        EXPECT_EQ(names, damage.kept);
        EXPECT_TRUE(restored.Damaged());
        EXPECT_EQ(restored.LostLocations(), damage.lost);
        // The default destination of the last location goes on with it.
        if (std::find(names.begin(), names.end(), "Tank") != names.end() &&
            damage.text.find("123456789012") != std::string::npos)
            EXPECT_EQ(restored.DefaultDataLogDestination("123456789012"), list[names.size() - 1]);

        // Each damaged file is kept under a name of its own; none replaces an earlier one.
        const std::string copy = StoreFile() + ".bad" + (copies.empty() ? "" : "." + std::to_string(copies.size()));
        EXPECT_EQ(restored.DamagedCopy(), copy);
        copies.emplace_back(copy, damage.text);
        // Read takes a path under the home, so each copy's path is made relative to it.
        for (const auto& [path, text] : copies)
            EXPECT_EQ(m_home.Read(std::filesystem::relative(path, m_home.Root()).string()), text) << path;

        // The registry is written again at once with what was read, and reads whole.
        EXPECT_TRUE(Reopened().Restore("locations.xml"));
        // The rewritten file reads as sound, with the same names.
        EXPECT_FALSE(registry().Damaged());
        Names reread;
        for (const auto& location : registry().GetLocations(0))
            reread.push_back(location->Location::Name());
        EXPECT_EQ(reread, damage.kept);
    }
}

// The archive itself reads a byte-order mark's file and numbers with blanks
// around them; so does the registry, every entry whole.
TEST_F(LocationsManagerStoreTest, WhatTheArchiveReadsIsReadWhole)
{
    const std::string whole = SevenLocations();
    const auto everywhere = [&](const std::string& from, const std::string& to) {
        std::string text = whole;
        // The search resumes after the inserted text, so a replacement that contains `from`, as
        // "<locType> " contains "<locType>", is not replaced again.
        for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
            text.replace(at, from.size(), to);
        return text;
    };
    // Each change is one the archive's own reading accepts: a byte-order mark, blanks or a plus
    // sign and leading zeros around numbers, blanks inside closing tags.
    const std::pair<const char*, std::string> cases[] = {
        {"a byte-order mark", "\xef\xbb\xbf" + whole},
        {"a blank before a type", everywhere("<locType>", "<locType> ")},
        {"blanks after a type", everywhere("</locType>", " \t\r\n</locType>")},
        {"a plus sign and leading zeros", everywhere("<locType>", "<locType>+00")},
        {"blanks around booleans", everywhere("<_insertDeviceSN>1<", "<_insertDeviceSN>\n1 <")},
        {"blanks around the counts", everywhere("<count>", "<count> ")},
        {"blanks in the tags", everywhere("</name>", "</name \n>")},
    };
    const Names all{"card", "Logger cfg", "one", "two", "Data", "Bridge \xc3\xbcnder test", "Tank"};
    for (const auto& [what, text] : cases) {
        SCOPED_TRACE(what);
        std::ofstream(StoreFile(), std::ios::binary | std::ios::trunc) << text;
        LocationsManager& restored = Reopened();
        // Restore reports success, keeps all seven and their default, and moves no file aside.
        EXPECT_TRUE(restored.Restore("locations.xml"));
        Names names;
        for (const auto& location : restored.GetLocations(0))
            names.push_back(location->Location::Name());
        EXPECT_EQ(names, all);
        EXPECT_EQ(restored.DefaultDataLogDestination("000000000007"), restored.GetLocations(0)[3]);
        EXPECT_FALSE(std::filesystem::exists(StoreFile() + ".bad"));
    }
}

// The entries that stand whole are given to the archive as it writes them
// itself: a sound file unchanged, and a file with a damaged entry as the
// registry without that location would be written.
TEST_F(LocationsManagerStoreTest, TheWholeEntriesAreGivenToTheArchiveAsItWritesThem)
{
    const std::string whole = SevenLocations();
    // For a sound file Check hands back the very text.
    EXPECT_TRUE(LocationsFileCheck::Check(whole).sound == whole);
    const Names all{"card", "Logger cfg", "one", "two", "Data", "Bridge \xc3\xbcnder test", "Tank"};

    // The first, second, fourth and last entries are damaged in turn.
    for (const std::size_t damaged : {0u, 1u, 3u, 6u}) {
        SCOPED_TRACE("damaged entry " + std::to_string(damaged + 1));
        std::string text = whole;
        const std::string name = "<name>" + all[damaged] + "</name>";
        // A reference to character 1 names a character XML cannot hold, so only that entry is
        // damaged.
        text.replace(text.find(name), name.size(), "<name>&#1;</name>");
        const LocationsFileCheck::Result check = LocationsFileCheck::Check(text);
        EXPECT_FALSE(check.whole);

        // The sound file is still on disk, so this start reads all seven; removing the damaged
        // entry's location and saving gives the text the registry itself would write without it.
        Reopened();
        ASSERT_TRUE(registry().Restore(StoreFile()));
        registry().Remove(registry().GetLocations(0)[damaged]);
        ASSERT_TRUE(registry().Save("locations.xml"));
        EXPECT_TRUE(check.sound == m_home.Read(".local/share/Veltrix/Tallix/locations.xml"));
        // Puts the sound file back for the next round.
        std::ofstream(StoreFile(), std::ios::binary | std::ios::trunc) << whole;
    }
}

// The framing around the entries is the archive's own and always the same:
// no byte of it, changed to anything, costs an entry. Before the entries the
// archive is given exactly what the undamaged file gives it; after them,
// each default destination is kept or named with its logger and location.
TEST_F(LocationsManagerStoreTest, NoOneByteChangeOfTheFramingCostsAnEntry)
{
    const std::string whole = SevenLocations();
    // The framing before the entries ends at the first item's tag; after the entries it starts at
    // the list's closing tag.
    const std::size_t firstEntry = whole.find("<item ");
    const std::size_t listEnd = whole.find("</locations>");
    ASSERT_GT(firstEntry, 300u);
    const std::map<std::string, std::string> defaults = DefaultsIn(whole);
    ASSERT_EQ(defaults.size(), 2u);
    const std::map<std::string, std::string> locationOf{{"000000000007", "two"}, {"123456789012", "Tank"}};
    // Serial numbers and references are the destinations' own data, not framing.
    std::vector<bool> data(whole.size(), false);
    // Marks the serial numbers and reference values after the list, up to the next '<' or '"';
    // those bytes are skipped below.
    for (const std::string& open : {std::string("<first>"), std::string("object_id_reference=\"")}) {
        for (std::size_t at = whole.find(open, listEnd); at != std::string::npos; at = whole.find(open, at + 1)) {
            for (std::size_t k = at + open.size(); whole[k] != '<' && whole[k] != '"'; ++k)
                data[k] = true;
        }
    }

    // Each byte becomes a letter and two of the characters that make and
    // break markup, blanks, digits and NUL, in turn.
    const std::string others{'<', '>', '"', '/', ' ', '\n', '5', '\0'};
    // Counts the changed texts actually tried.
    std::size_t changes = 0;
    for (std::size_t at = 0; at < whole.size(); ++at) {
        // The entries themselves and the marked data are not framing.
        if ((at >= firstEntry && at < listEnd) || data[at])
            continue;
        // Three values per byte: 'X' and two from others picked by position; at byte 10 they are
        // others[2], a quote, and others[5], a newline. A value equal to the byte is skipped.
        for (const char byte : {'X', others[at % others.size()], others[(at + 3) % others.size()]}) {
            if (byte == whole[at])
                continue;
            ++changes;
            std::string text = whole;
            text[at] = byte;
            const LocationsFileCheck::Result check = LocationsFileCheck::Check(text);
            const std::string trace = "byte " + std::to_string(at) + " set to " + std::to_string(byte);
            // No framing change may cost a location.
            ASSERT_TRUE(check.lost.empty()) << trace;
            // Before the entries the check must hand on the undamaged text and report no
            // destination lost or mended.
            if (at < firstEntry) {
                ASSERT_TRUE(check.sound == whole) << trace;
                ASSERT_TRUE(check.lostDestinations.empty() && check.mendedDestinations.empty()) << trace;
                continue;
            }
            // After the entries the list part stays as it was; each default must be kept with its
            // reference or named among the lost destinations.
            ASSERT_EQ(check.sound.substr(0, listEnd), whole.substr(0, listEnd)) << trace;
            const std::map<std::string, std::string> kept = DefaultsIn(check.sound);
            for (const auto& [key, reference] : defaults) {
                if (kept.count(key) != 0 && kept.at(key) == reference)
                    continue;
                const bool named = std::any_of(check.lostDestinations.begin(), check.lostDestinations.end(),
                    [&, key = key](const LocationsFileCheck::Destination& lost) {
                        // A lost destination names this default if its key and location each match
                        // or are unknown, but not both unknown.
                        return (lost.key == key || lost.key.empty()) &&
                            (lost.location == locationOf.at(key) || lost.location.empty()) &&
                            !(lost.key.empty() && lost.location.empty());
                    });
                ASSERT_TRUE(named) << trace << ": " << key;
            }
        }
    }
    // Guards that the loop really tried many changes.
    EXPECT_GT(changes, 2000u);

    // End to end (each start writes the file again, so a few of them): a
    // byte changed in each line of the framing before the entries costs the
    // registry none of them and names nothing as lost.
    const Names all{"card", "Logger cfg", "one", "two", "Data", "Bridge \xc3\xbcnder test", "Tank"};
    // The byte at offset 11 of the first "tracking_level" (its 'v') and the middle byte of each
    // line before the first entry, kept inside the framing.
    std::vector<std::size_t> changed{whole.find("tracking_level") + 11};
    // line jumps to the start of the next line each round.
    for (std::size_t line = 0; line < firstEntry; line = whole.find('\n', line) + 1)
        changed.push_back(std::min((line + whole.find('\n', line)) / 2, firstEntry - 1));
    for (const std::size_t at : changed) {
        SCOPED_TRACE("byte " + std::to_string(at));
        std::string text = whole;
        // A byte becomes 'X', or 'Y' if it already was 'X', so the text always changes.
        text[at] = whole[at] == 'X' ? 'Y' : 'X';
        std::ofstream(StoreFile(), std::ios::binary | std::ios::trunc) << text;
        // Removes the earlier round's copy so each start sees only its own.
        std::filesystem::remove(StoreFile() + ".bad");
        LocationsManager& restored = Reopened();
        // Whether Restore calls the file damaged is not checked; only what it keeps is.
        restored.Restore("locations.xml");
        EXPECT_EQ(NamesOf(restored.GetLocations(0)), all);
        EXPECT_TRUE(restored.LostLocations().empty());
        EXPECT_TRUE(restored.Damage().destinations.empty());
        EXPECT_EQ(restored.DefaultDataLogDestination("123456789012"), restored.GetLocations(0)[6]);
    }
}

// A default destination whose location cannot be read goes with it, and one
// that cannot be read itself is dropped; one whose location can still be
// told (its id damaged, or the markup around it) is kept. The message names
// each of them: the logger, where its data went, and where they go now.
TEST_F(LocationsManagerStoreTest, TheMessageNamesEveryDefaultDestinationTheDamageTouched)
{
    const std::string whole = SevenLocations();
    const Names all{"card", "Logger cfg", "one", "two", "Data", "Bridge \xc3\xbcnder test", "Tank"};
    // All seven names without the given one.
    const auto without = [&](const std::string& name) {
        Names names = all;
        std::erase(names, name);
        return names;
    };
    const auto changed = [&](const std::string& anchor, const std::string& from, const std::string& to) {
        return Changed(whole, anchor, from, to);
    };
    // Tank's default, found by its key; tankStill is the line reported when that default is kept.
    const std::string tankDefault = "<first>123456789012</first>";
    const std::string tankStill = "Data of logger 123456789012 still go to \"Tank\".";
    // Tank's entry follows the one of this name.
    const std::string bridge = "Bridge \xc3\xbcnder test</name>";

    struct Damage {
        const char* what;
        std::string text;
        Names kept;
        // Where the data of the two loggers go after the start.
        std::string tank, two;
        // The lines of the report's section on damaged default destinations.
        Names lines;
    };
    // In the first three cases Tank's default can still be told and is kept, though reported; in
    // the others its location or key is lost, and data then go to the other default's location,
    // two or Tank.
    const Damage damages[] = {
        // The archive numbers objects in order: the ids around it tell it.
        {"Tank's id set to Data's", changed(bridge, "object_id=\"_18\"", "object_id=\"_12\""), all, "Tank", "two",
            {tankStill}},
        {"Tank's id set to one no object has", changed(bridge, "object_id=\"_18\"", "object_id=\"_30\""), all,
            "Tank", "two", {tankStill}},
        {"the markup of Tank's default", changed(tankDefault, "<second>", "<secXnd>"), all, "Tank", "two", {tankStill}},
        {"Tank's default stored as a drive's", changed(tankDefault, "class_id_reference=\"1\"", "class_id_reference=\"2\""),
            all, "two", "two",
            {"Data of logger 123456789012 went to a location that cannot be told and now go to \"two\"."}},
        {"Tank left out", changed("Tank</name>", "<locType>4<", "<locType>8<"), without("Tank"), "two", "two",
            {"Data of logger 123456789012 went to \"Tank\" and now go to \"two\"."}},
        {"two left out, its name unreadable", changed("two</name>", "two</name>", "t&wo;</name>"), without("two"), "Tank",
            "Tank", {"Data of logger 000000000007 went to \"location 4\" and now go to \"Tank\"."}},
        {"Tank's default referring to its path rules",
            changed(tankDefault, "object_id_reference=\"_18\"", "object_id_reference=\"_20\""), all, "two", "two",
            {"Data of logger 123456789012 went to a location that cannot be told and now go to \"two\"."}},
        {"Tank's serial number unreadable", changed(tankDefault, tankDefault, "<first>1234&5678</first>"), all, "two",
            "two", {"Data of a logger whose serial number cannot be read went to \"Tank\"."}},
    };
    for (const Damage& damage : damages) {
        SCOPED_TRACE(damage.what);
        std::ofstream(StoreFile(), std::ios::binary | std::ios::trunc) << damage.text;
        LocationsManager& restored = Reopened();
        EXPECT_FALSE(restored.Restore("locations.xml"));
        EXPECT_EQ(NamesOf(restored.GetLocations(0)), damage.kept);
        // The name of the location a logger's data go to, or empty when it has none.
        const auto goesTo = [&](const std::string& key) {
            const auto location = restored.DefaultDataLogDestination(key);
            return location ? location->Location::Name() : std::string();
        };
        EXPECT_EQ(goesTo("123456789012"), damage.tank);
        EXPECT_EQ(goesTo("000000000007"), damage.two);

        const std::string report = restored.DamageReport();
        // The section runs from this heading to the next blank line, and each line in it is
        // compared.
        const std::string heading = "\n\nThese default destinations were damaged:\n";
        const std::size_t start = report.find(heading);
        ASSERT_NE(start, std::string::npos) << report;
        const std::size_t end = report.find("\n\n", start + heading.size());
        Names lines;
        std::istringstream section(report.substr(start + heading.size(), end - start - heading.size()));
        for (std::string line; std::getline(section, line);)
            lines.push_back(line);
        EXPECT_EQ(lines, damage.lines);
    }
}

// A file cut short among its default destinations keeps every location and
// the defaults written whole before the cut; every other default is named
// by its logger where that can still be read, and counted where it cannot
// (the file's count says how many were written). No cut names a default
// that was kept, or names one twice.
TEST_F(LocationsManagerStoreTest, AFileCutAmongItsDefaultsNamesEveryDefaultItLost)
{
    // Four data folders, each made the default destination of one logger below.
    for (const char* name : {"one", "two", "Data", "Tank"})
        registry().Add(name, m_home.Folder(name), DATA_FOLDER);
    const std::map<std::string, std::string> locationOf{
        {"000000000001", "Data"}, {"222222222222", "two"}, {"555555555555", "one"}, {"987654321098", "Tank"}};
    for (const auto& [key, name] : locationOf) {
        for (const auto& location : registry().GetLocations(0)) {
            if (location->Location::Name() == name)
                registry().DefaultDataLogDestination(key, location);
        }
    }
    ASSERT_TRUE(registry().Save("locations.xml"));
    const std::string whole = m_home.Read(".local/share/Veltrix/Tallix/locations.xml");
    const std::size_t defaults = whole.find("<defaultDataLogLocations");
    ASSERT_NE(defaults, std::string::npos);
    // The keys as written, with their references; every check below compares with these.
    const std::map<std::string, std::string> written = DefaultsIn(whole);
    ASSERT_EQ(written.size(), locationOf.size());

    std::set<std::size_t> lostCounts;
    // Every cut from the start of the defaults to the end of the file.
    for (std::size_t cut = defaults; cut < whole.size(); ++cut) {
        const std::string trace = "cut at byte " + std::to_string(cut);
        const LocationsFileCheck::Result check = LocationsFileCheck::Check(whole.substr(0, cut));
        ASSERT_TRUE(check.lost.empty()) << trace;
        // A cut there never touches the locations before the defaults.
        ASSERT_EQ(check.sound.substr(0, defaults), whole.substr(0, defaults)) << trace;
        const std::map<std::string, std::string> kept = DefaultsIn(check.sound);
        // Cut before the count of them: all are lost, and that is said.
        if (check.destinationsCut) {
            ASSERT_TRUE(kept.empty() && check.lostDestinations.empty() && check.unreadDestinations == 0) << trace;
            // All four count as lost.
            lostCounts.insert(written.size());
            continue;
        }
        std::size_t lost = 0;
        std::size_t named = 0;
        // A kept default must keep its reference; a missing one is counted lost, and any lost
        // destination with its key must name its location or leave it unknown.
        for (const auto& [key, reference] : written) {
            if (kept.count(key) != 0) {
                ASSERT_EQ(kept.at(key), reference) << trace << ": " << key;
                continue;
            }
            ++lost;
            for (const LocationsFileCheck::Destination& destination : check.lostDestinations) {
                if (destination.key == key) {
                    ++named;
                    EXPECT_TRUE(destination.location.empty() || destination.location == locationOf.at(key)) << trace;
                }
            }
        }
        // Each lost default is named by its logger, by its location alone, or counted.
        const auto byLocation = static_cast<std::size_t>(std::count_if(check.lostDestinations.begin(),
            check.lostDestinations.end(), [](const LocationsFileCheck::Destination& d) { return d.key.empty(); }));
        // If a kept default were named as lost, the named and location-only entries would not add
        // up to the list.
        ASSERT_EQ(named + byLocation, check.lostDestinations.size()) << trace << ": a default kept is named as lost";
        // Each lost default is accounted for once: by key, by location alone, or in
        // unreadDestinations.
        ASSERT_EQ(named + byLocation + check.unreadDestinations, lost) << trace;
        lostCounts.insert(lost);
    }
    // The cuts give every number of lost defaults, from none to all four.
    EXPECT_EQ(lostCounts, (std::set<std::size_t>{0, 1, 2, 3, 4}));

    // The message, end to end, for the cuts a user meets: where the data of
    // each logger go now, and how many defaults could not be read.
    const auto before = [&](const std::string& key) { return whole.rfind("<item", whole.find("<first>" + key)); };
    // With the first default kept, the data of any logger without one go
    // where its data go; with none at all, to the first data folder.
    const std::string dataFallback = "their data now go to \"Data\".";
    // now is where the data of logger 987654321098 go after the start.
    struct Cut {
        const char* what;
        std::size_t at;
        std::string now;
        Names lines;
    };
    // A cut after the third item leaves the file's count of four with one item it cannot read; a
    // cut inside the second leaves three unread.
    const Cut cuts[] = {
        {"after the third of four", before("987654321098"), "Data",
            {"1 default destination could not be read: its logger cannot be told, and its data now go to \"Data\"."}},
        {"in the fourth one's serial number", whole.find("987654321098") + 4, "Data",
            {"1 default destination could not be read: its logger cannot be told, and its data now go to \"Data\"."}},
        {"after the fourth one's serial number", whole.find("</first>", whole.find("987654321098")) + 8, "Data",
            {"These default destinations were damaged:",
                "Data of logger 987654321098 went to a location that cannot be told and now go to \"Data\"."}},
        {"in the second one", before("222222222222") + 10, "Data",
            {"3 default destinations could not be read: their loggers cannot be told, and " + dataFallback}},
        {"before their count", whole.find("<count>", defaults) + 3, "one",
            {"The file ends before its default destinations: any it held are lost, and the data of every logger now "
             "go to \"one\"."}},
    };
    for (const Cut& cut : cuts) {
        SCOPED_TRACE(cut.what);
        // Each cut is a new damaged file; removing the last copy keeps the report's copy name the
        // same.
        std::filesystem::remove(StoreFile() + ".bad");
        std::ofstream(StoreFile(), std::ios::binary | std::ios::trunc) << whole.substr(0, cut.at);
        LocationsManager& restored = Reopened();
        EXPECT_FALSE(restored.Restore("locations.xml"));
        EXPECT_EQ(NamesOf(restored.GetLocations(0)), (Names{"one", "two", "Data", "Tank"}));
        const auto now = restored.DefaultDataLogDestination("987654321098");
        ASSERT_TRUE(now);
        EXPECT_EQ(now->Location::Name(), cut.now);
        // Between the first paragraph and the one that tells where the copy is.
        const std::string report = restored.DamageReport();
        // The report's paragraphs are parted by blank lines; the lines compared lie after the
        // first paragraph and before the one naming the copy.
        const std::size_t start = report.find("\n\n") + 2;
        const std::size_t end = report.rfind("\n\nThe damaged file is kept as");
        ASSERT_LT(start, end) << report;
        Names lines;
        std::istringstream middle(report.substr(start, end - start));
        for (std::string line; std::getline(middle, line);)
            lines.push_back(line);
        EXPECT_EQ(lines, cut.lines) << report;
    }
}

// The registry holds a location once; a file that lists one twice, written
// again or under another name, starts with it once, says so, and sends the
// second one's default destination to the first.
TEST_F(LocationsManagerStoreTest, ALocationListedTwiceIsKeptOnceAndSaidSo)
{
    const std::string whole = SevenLocations();
    // Data's whole item, from its "<item>" to the end of its "</item>".
    const std::size_t dataEntry = whole.rfind("<item>", whole.find("<name>Data</name>"));
    const std::size_t dataEnd = whole.find("</item>", dataEntry) + 7;
    std::string writtenTwice = whole;
    // A copy of it follows right after the original.
    writtenTwice.insert(dataEnd, "\n\t\t" + whole.substr(dataEntry, dataEnd - dataEntry));
    std::string samePath = whole;
    const std::string twoPath = "<path>" + m_home.Path("two") + "</path>";
    // two's path becomes one's path with a trailing slash, which still counts as the same
    // location.
    samePath.replace(samePath.find(twoPath), twoPath.size(), "<path>" + m_home.Path("one") + "/</path>");

    const std::tuple<const char*, std::string, Names, std::string> cases[] = {
        {"an entry written twice", writtenTwice, {"card", "Logger cfg", "one", "two", "Data", "Bridge \xc3\xbcnder test", "Tank"},
            "Data"},
        {"two on the path of one", samePath, {"card", "Logger cfg", "one", "Data", "Bridge \xc3\xbcnder test", "Tank"},
            "one"},
    };
    for (const auto& [what, text, kept, duplicate] : cases) {
        SCOPED_TRACE(what);
        std::ofstream(StoreFile(), std::ios::binary | std::ios::trunc) << text;
        LocationsManager& restored = Reopened();
        EXPECT_FALSE(restored.Restore("locations.xml"));
        EXPECT_EQ(NamesOf(restored.GetLocations(0)), kept);
        // A duplicate is not a lost location.
        EXPECT_TRUE(restored.LostLocations().empty());
        EXPECT_EQ(restored.Damage().duplicates, Names{duplicate});
        EXPECT_NE(restored.DamageReport().find(
                      "\n\nThese locations were listed more than once and are kept once:\n" + duplicate + "\n\n"),
            std::string::npos)
            << restored.DamageReport();
        const auto two = restored.DefaultDataLogDestination("000000000007");
        ASSERT_TRUE(two);
        // When only Data is doubled, two's default stays with two; when two shares one's path, the
        // default goes to one, the location kept, and is the very object in the list.
        EXPECT_EQ(two->Path(), m_home.Path(duplicate == "one" ? "one" : "two"));
        EXPECT_TRUE(std::find(restored.GetLocations(0).begin(), restored.GetLocations(0).end(), two) !=
            restored.GetLocations(0).end());

        // Written again at once with each location once.
        EXPECT_TRUE(Reopened().Restore("locations.xml"));
        // The rewritten file holds each location once.
        EXPECT_EQ(registry().GetLocations(0).size(), kept.size());
    }
}

// Every change is in the file at once: a program killed right after it
// finds it at the next start.
TEST_F(LocationsManagerStoreTest, EveryChangeIsWrittenAtOnceAndOutlivesAKill)
{
    // Two data folders stored first, for the child to read.
    registry().Add("one", m_home.Folder("one"), DATA_FOLDER);
    registry().Add("two", m_home.Folder("two"), DATA_FOLDER);
    ASSERT_TRUE(registry().Save("locations.xml"));

    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // The child is a separate program start: it reads the file, adds one location, removes the
    // first, sets a default, changes a rule and stores.
    if (child == 0) {
        LocationsManager& running = Reopened();
        running.Restore("locations.xml");
        const auto added = running.Add("added", m_home.Folder("added"), DATA_FOLDER);
        running.Remove(running.GetLocations(0)[0]);
        running.DefaultDataLogDestination("123456789012", added);
        added->PathBuilder()->DataLogBaseName("run");
        running.Store();
        ::raise(SIGKILL);
        // SIGKILL ends the child at once, with no destructors or exit handlers, so only what was
        // already written survives; _Exit runs only if the signal did not end it.
        std::_Exit(1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // The child must have died by the kill, not by exiting.
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;

    LocationsManager& next = Reopened();
    ASSERT_TRUE(next.Restore("locations.xml"));
    // "one" is gone, "added" is there with its base name "run", and the default points at it.
    EXPECT_EQ(Describe(next.GetLocations(0)),
        (Names{"two|" + m_home.Path("two") + "|4||log", "added|" + m_home.Path("added") + "|4||run"}));
    EXPECT_EQ(next.DefaultDataLogDestination("123456789012"), next.GetLocations(0)[1]);
}

// A name or path with a character XML cannot hold is refused where it comes
// in; every other one is written as XML and read back as it was.
TEST_F(LocationsManagerStoreTest, TheFileWrittenIsXmlForEveryNameAccepted)
{
    // The failed Restore makes the default folders, so "Data" comes first among the data folders
    // read back.
    EXPECT_FALSE(registry().Restore("locations.xml"));
    // The eight-byte constructor keeps the NUL inside the string; the refused names hold control
    // bytes, a lone surrogate, invalid or overlong UTF-8, or a noncharacter.
    const std::pair<std::string, bool> candidates[] = {
        {"plain", true},
        {"Settings & <more> \"quoted\" 'apostrophe'", true},
        {"tab\tline\nreturn\r", true},
        {"Br\xc3\xbc" "cke \xe2\x82\xac \xf0\x9f\x93\x88", true},
        {std::string("nul\0byte", 8), false},
        {"control\x01", false},
        {"escape\x1b", false},
        {"lone surrogate \xed\xa0\x80", false},
        {"not UTF-8 \xff", false},
        {"overlong \xc0\xaf", false},
        {"noncharacter \xef\xbf\xbe", false},
    };
    Names accepted;
    for (const auto& [name, storable] : candidates) {
        SCOPED_TRACE(name);
        EXPECT_EQ(XmlText::Storable(name), storable);
        // The folder number counts only accepted names, so refused candidates share a folder; none
        // of them is registered, so none counts as a duplicate.
        const std::string folder = m_home.Folder("folder" + std::to_string(accepted.size()));
        EXPECT_EQ(registry().Add(name, folder, DATA_FOLDER) != nullptr, storable);
        // The same text as the last component of a settings folder's path is accepted or refused
        // alike.
        EXPECT_EQ(registry().Add("by path", folder + "/" + name, SETTINGS_FOLDER) != nullptr, storable);
        if (storable)
            accepted.push_back(name);
    }
    // After all the adds the file on disk is itself storable text and passes the check whole.
    const std::string text = m_home.Read(".local/share/Veltrix/Tallix/locations.xml");
    EXPECT_TRUE(XmlText::Storable(text));
    EXPECT_TRUE(LocationsFileCheck::Check(text).whole);

    LocationsManager& restored = Reopened();
    ASSERT_TRUE(restored.Restore("locations.xml"));
    Names names;
    for (const auto& location : restored.GetLocations(DATA_FOLDER))
        names.push_back(location->Location::Name());
    // Read back in the order added, after the default "Data".
    EXPECT_EQ(names, (Names{"Data", "plain", "Settings & <more> \"quoted\" 'apostrophe'", "tab\tline\nreturn\r",
        "Br\xc3\xbc" "cke \xe2\x82\xac \xf0\x9f\x93\x88"}));
}

TEST_F(LocationsManagerStoreTest, AFileCutShortKeepsTheEntriesWrittenWhole)
{
    registry().Add("card", m_home.Folder("card"), SD_DRIVE);
    for (const char* name : {"one", "two", "three"})
        registry().Add(name, m_home.Folder(name), DATA_FOLDER);
    ASSERT_TRUE(registry().Save("locations.xml"));
    const std::string whole = m_home.Read(".local/share/Veltrix/Tallix/locations.xml");
    const Names all{"card", "one", "two", "three"};
    // Where the element of each stored location ends.
    std::vector<std::size_t> entryEnds;
    // The end of each location's item, before the list closes.
    for (std::size_t at = whole.find("</item>"); at < whole.find("</locations>"); at = whole.find("</item>", at + 1))
        entryEnds.push_back(at + std::string("</item>").size());
    ASSERT_EQ(entryEnds.size(), all.size());

    std::set<std::size_t> keptCounts;
    // Cuts of 1 to 300 bytes from the end.
    for (std::size_t cut = 1; cut <= 300; ++cut) {
        SCOPED_TRACE("cut by " + std::to_string(cut));
        const std::string text = whole.substr(0, whole.size() - cut);
        std::filesystem::remove(StoreFile() + ".bad");
        std::ofstream(StoreFile(), std::ios::binary | std::ios::trunc) << text;
        // Only the entries whose item ends inside the cut text are expected back.
        const auto written = static_cast<std::size_t>(
            std::count_if(entryEnds.begin(), entryEnds.end(), [&](std::size_t end) { return end <= text.size(); }));
        // Restore reports success only while the archive's closing tag is still there.
        const bool closed = text.find("</boost_serialization>") != std::string::npos;

        LocationsManager& restored = Reopened();
        EXPECT_EQ(restored.Restore("locations.xml"), closed);
        Names names;
        for (const auto& location : restored.GetLocations(0))
            names.push_back(location->Location::Name());
        EXPECT_EQ(names, Names(all.begin(), all.begin() + static_cast<std::ptrdiff_t>(written)));
        keptCounts.insert(written);

        // A damaged file is moved aside to ".bad" by the save; a file that read whole leaves no
        // copy.
        ASSERT_TRUE(restored.Save("locations.xml"));
        if (closed)
            EXPECT_FALSE(std::filesystem::exists(StoreFile() + ".bad"));
        else
            EXPECT_EQ(m_home.Read(".local/share/Veltrix/Tallix/locations.xml.bad"), text);
        EXPECT_TRUE(Reopened().Restore("locations.xml"));
        EXPECT_EQ(registry().GetLocations(0).size(), names.size());
    }
    // The cuts reach into the last location.
    EXPECT_EQ(keptCounts, (std::set<std::size_t>{3, 4}));
}

TEST_F(LocationsManagerStoreTest, AnythingButARegularFileOfARegistrysSizeIsMovedAside)
{
    registry().Add("one", m_home.Folder("one"), DATA_FOLDER);
    ASSERT_TRUE(registry().Save("locations.xml"));
    const std::string sound = m_home.Read(".local/share/Veltrix/Tallix/locations.xml");
    namespace fs = std::filesystem;

    struct Case {
        const char* what;
        std::function<void(const std::string&)> make;
        fs::file_type kept;
    };
    const Case cases[] = {
        // Opened as usual, it would wait for a writer for ever.
        {"a FIFO", [](const std::string& path) { ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0); }, fs::file_type::fifo},
        // Read as usual, it would fill the memory.
        {"a link to an endless device", [](const std::string& path) { fs::create_symlink("/dev/zero", path); },
            fs::file_type::symlink},
        // A sound registry padded beyond the bound.
        {"a file larger than any registry",
            [&](const std::string& path) {
                // A sound registry extended past MaxFileBytes, so only its size is wrong.
                std::ofstream(path, std::ios::binary) << sound;
                fs::resize_file(path, LocationsManager::MaxFileBytes + 1);
            },
            fs::file_type::regular},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.what);
        // Clears the file and any earlier copy so each case starts alone.
        fs::remove(StoreFile());
        fs::remove(StoreFile() + ".bad");
        each.make(StoreFile());

        LocationsManager& restored = Reopened();
        EXPECT_FALSE(restored.Restore("locations.xml"));
        // Only the default folders are made.
        EXPECT_EQ(Describe(restored.GetLocations(0)),
            (Names{"Logger Settings|" + Documents("Logger Settings") + "|2||log", "Data|" + Documents("Data") + "|4||log"}));
        ASSERT_TRUE(restored.Save("locations.xml"));
        // symlink_status does not follow links, so the copy is seen keeping its own kind, FIFO,
        // link or regular file, while the new file in its place is regular.
        EXPECT_EQ(fs::symlink_status(StoreFile() + ".bad").type(), each.kept);
        EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(StoreFile())));
        EXPECT_TRUE(Reopened().Restore("locations.xml"));
    }
}

TEST_F(LocationsManagerStoreTest, AnyOneDigitChangedStartsWithSoundEntries)
{
    registry().Add("card", m_home.Folder("card"), SD_DRIVE);
    registry().Add("one", m_home.Folder("one"), DATA_FOLDER);
    registry().Add("two", m_home.Folder("two"), SETTINGS_FOLDER);
    registry().DefaultDataLogDestination("123456789012", registry().GetLocations(DATA_FOLDER).front());
    ASSERT_TRUE(registry().Save("locations.xml"));
    const std::string whole = m_home.Read(".local/share/Veltrix/Tallix/locations.xml");

    // Every digit of the file, the archive's numbers among them, set to a
    // few other values: each start keeps only whole locations.
    for (std::size_t at = 0; at < whole.size(); ++at) {
        // Only digits change, each to the listed values other than itself.
        if (whole[at] < '0' || whole[at] > '9')
            continue;
        for (const char digit : {'0', '1', '2', '5', '9'}) {
            if (digit == whole[at])
                continue;
            std::string text = whole;
            text[at] = digit;
            std::ofstream(StoreFile(), std::ios::binary | std::ios::trunc) << text;
            LocationsManager& restored = Reopened();
            // Whether Restore calls the file damaged is not checked; only the restored list is
            // judged.
            restored.Restore("locations.xml");
            const LocationList list = restored.GetLocations(0);
            for (const auto& location : list) {
                ASSERT_TRUE(location);
                EXPECT_TRUE(FitsItsClass(*location)) << "digit " << at << " set to " << digit;
                EXPECT_TRUE(location->PathBuilder());
            }
            const auto target = restored.DefaultDataLogDestination("123456789012");
            // A default, if there is one, must be one of the listed locations.
            EXPECT_TRUE(!target || std::find(list.begin(), list.end(), target) != list.end());
        }
    }
}

TEST_F(LocationsManagerStoreTest, AFileThatCannotBeReadIsMovedAsideAndNeverBlocksASave)
{
    // A folder in the file's place cannot be read nor copied, as a file of mode 000 cannot for a user.
    m_home.File(".local/share/Veltrix/Tallix/locations.xml/inside", "old");
    // Root passes permission checks, so the bits are taken away only for an ordinary user; the
    // folder alone still cannot be read as a file.
    const bool asUser = ::geteuid() != 0;
    if (asUser)
        std::filesystem::permissions(StoreFile(), std::filesystem::perms::none);
    EXPECT_FALSE(registry().Restore("locations.xml"));
    // Add still works after a failed start.
    const auto added = registry().Add("added", m_home.Folder("added"), DATA_FOLDER);
    ASSERT_TRUE(added);

    // The save moves the folder aside to ".bad" and writes a new file in its place.
    ASSERT_TRUE(registry().Save("locations.xml"));
    // Gives the owner back access so the kept contents can be read.
    if (asUser)
        std::filesystem::permissions(StoreFile() + ".bad", std::filesystem::perms::owner_all);
    EXPECT_EQ(m_home.Read(".local/share/Veltrix/Tallix/locations.xml.bad/inside"), "old");
    EXPECT_TRUE(Reopened().Restore("locations.xml"));
    EXPECT_EQ(registry().GetLocations(DATA_FOLDER).back()->Location::Name(), "added");
}

TEST_F(LocationsManagerStoreTest, AFailedSaveKeepsTheOldFileAndSettingsAreOfferedApart)
{
    registry().Add("one", m_home.Folder("one"), DATA_FOLDER);
    ASSERT_TRUE(registry().Save("locations.xml"));
    const std::string old = m_home.Read(".local/share/Veltrix/Tallix/locations.xml");

    // A kind of location the file cannot hold makes the archive fail half-way.
    struct Stray : Location {
        using Location::Location;
    };
    registry().Add(std::make_shared<Stray>("stray", m_home.Folder("stray"), DATA_FOLDER));
    // The save fails, and the file keeps what the previous save wrote.
    EXPECT_FALSE(registry().Save("locations.xml"));
    EXPECT_EQ(m_home.Read(".local/share/Veltrix/Tallix/locations.xml"), old);

    // Edited settings are offered whether or not the file can be written.
    const std::string card = m_home.Folder("CARD");
    // A fake card at this folder, so the drive added below finds the settings saved there.
    m_volumes->AddCard(card, "LOG", 5);
    auto settings = std::make_shared<qrt7700::USB2440QRTConfig>(QRT_7729);
    const std::uint8_t leadWord[] = {0x01, 0x00};
    settings->Image(leadWord, sizeof leadWord);
    settings->FileDirectory(card);
    settings->FileName("log_cfg.set");
    // The settings file is written to the card before the drive is added.
    ASSERT_TRUE(settings->Save());
    LocationsManager& fresh = Reopened();
    const auto drive = std::dynamic_pointer_cast<DeviceStorage>(fresh.Add("card", card, SD_DRIVE));
    ASSERT_TRUE(drive && drive->GetConfig());
    // Marked modified so that SaveSettingsFiles offers to save it.
    drive->GetConfig()->SetDirty(true);
    // A folder replaces the registry file, so every save of the locations fails.
    std::filesystem::remove(StoreFile());
    m_home.Folder(".local/share/Veltrix/Tallix/locations.xml");

    {
        // The prompter answers no to the one question; declining is not a failure, so
        // SaveSettingsFiles returns true while saving the locations fails.
        ScopedPrompter prompter({false});
        EXPECT_TRUE(fresh.SaveSettingsFiles());
        EXPECT_EQ(prompter->shown().size(), 1u);
        EXPECT_FALSE(fresh.Save("locations.xml"));
    }

    // A save the user wanted that fails ends the round: the locations after
    // it are not asked about, and the shut-down must not go on.
    const std::string folder = m_home.Folder("settings");
    // The same settings saved into a settings folder, which becomes a second location with a
    // modified settings file.
    settings->FileDirectory(folder);
    ASSERT_TRUE(settings->Save());
    const auto repository = std::dynamic_pointer_cast<Repository>(fresh.Add("settings", folder, SETTINGS_FOLDER));
    ASSERT_TRUE(repository && repository->GetConfig(0, ANY_DEVICE));
    repository->GetConfig(0, ANY_DEVICE)->SetDirty(true);
    // A folder now stands where the card's settings file goes, so saving it fails.
    std::filesystem::remove(card + "/log_cfg.set");
    m_home.Folder("CARD/log_cfg.set");
    // Yes to the drive's question leads to an error message as the second prompt; nothing is asked
    // about the settings folder, and both stay modified.
    ScopedPrompter prompter({true});
    EXPECT_FALSE(fresh.SaveSettingsFiles());
    ASSERT_EQ(prompter->shown().size(), 2u);
    // The message names the file and the system's reason.
    EXPECT_EQ(prompter->shown()[1].text, "Cannot save log_cfg.set.\n\nIs a directory.");
    EXPECT_TRUE(drive->GetConfig()->IsDirty());
    EXPECT_TRUE(repository->GetConfig(0, ANY_DEVICE)->IsDirty());
}

// A change that cannot be written is told, and what the file held stays.
TEST_F(LocationsManagerStoreTest, AChangeThatCannotBeWrittenIsTold)
{
    // With no file, Restore writes the default folders, which `before` keeps.
    registry().Restore("locations.xml");
    const std::string before = m_home.Read(".local/share/Veltrix/Tallix/locations.xml");
    // A folder in the file's way makes every write fail, as a full disk would.
    std::filesystem::rename(StoreFile(), StoreFile() + ".aside");
    m_home.Folder(".local/share/Veltrix/Tallix/locations.xml");

    // No answers queued: only messages are expected, no questions.
    ScopedPrompter prompter(std::deque<bool>{});
    // Add still returns the location though writing it fails.
    EXPECT_TRUE(registry().Add("added", m_home.Folder("added"), DATA_FOLDER));
    EXPECT_FALSE(registry().Store());
    // One message from the write after Add and one from Store, each with the same text and
    // caption.
    ASSERT_EQ(prompter->shown().size(), 2u);
    for (const auto& shown : prompter->shown()) {
        EXPECT_FALSE(shown.question);
        EXPECT_EQ(shown.text, "The locations could not be saved to\n" + StoreFile() + ".");
        EXPECT_EQ(shown.caption, "Cannot Save Locations");
    }
    // The folder stays, and the file moved aside is untouched.
    EXPECT_TRUE(std::filesystem::is_directory(StoreFile()));
    EXPECT_EQ(m_home.Read(".local/share/Veltrix/Tallix/locations.xml.aside"), before);
}

#include "locations/DeviceStorage.h"
#include "locations/Location.h"
#include "locations/LocationsManager.h"
#include "locations/PathBuilder.h"
#include "locations/Repository.h"
#include "logger/KDL.h"
#include "logger/USB2440QRTConfig.h"
#include "logger/USB2440QRTDevice.h"
#include "platform/SimulatedLogger.h"

#include "../support/FakeVolumes.h"
#include "../support/ScriptedPrompter.h"
#include "../support/TempTree.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

#include <boost/property_tree/ptree.hpp>
#include <boost/property_tree/xml_parser.hpp>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <filesystem>
#include <functional>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

using namespace vtx;
using vtx::test::ScopedPrompter;
using vtx::test::TempTree;
using boost::property_tree::ptree;
using Names = std::vector<std::string>;

namespace {

// Boost.Serialization does not free an object whose loading stopped half-way
// through a damaged file. That one small object per damaged start is accepted;
// the leak checker is told so while such a file is read.
class DamagedFileLoad {
public:
#if defined(__SANITIZE_ADDRESS__)
    DamagedFileLoad() { __lsan_disable(); }
    ~DamagedFileLoad() { __lsan_enable(); }
#endif
};

// Element names of a node's children, in document order, without attributes.
Names Children(const ptree& node)
{
    Names names;
    for (const auto& [name, child] : node) {
        if (name != "<xmlattr>")
            names.push_back(name);
    }
    return names;
}

std::string Attribute(const ptree& node, const std::string& name)
{
    return node.get<std::string>("<xmlattr>." + name, "");
}

// Every class_name attribute anywhere below node.
int ClassNames(const ptree& node)
{
    int count = Attribute(node, "class_name").empty() ? 0 : 1;
    for (const auto& [name, child] : node)
        count += ClassNames(child);
    return count;
}

// A drive is made as a DeviceStorage, a settings or data folder as a Repository.
bool FitsItsClass(const Location& location)
{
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

// Runs each test in an empty home: documents, data folder and registry are new.
class LocationsManagerStoreTest : public ::testing::Test {
protected:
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
        EXPECT_EQ(Device::AvailableBdNums.size(), static_cast<std::size_t>(Device::BoardCount));
        for (std::int32_t board = 0; board < Device::BoardCount; ++board)
            KDL::Instance().DeleteBoard(board);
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
        const char* old = std::getenv(name.c_str());
        m_saved.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
        setenv(name.c_str(), value.c_str(), 1);
    }

    static LocationsManager& registry() { return LocationsManager::instance(); }
    // Starts a new process, as far as the registry is concerned.
    static LocationsManager& Reopened()
    {
        LocationsManager::destroy();
        return LocationsManager::instance();
    }
    std::string StoreFile() const { return m_home.Path(".local/share/Veltrix/Tallix/locations.xml"); }
    std::string Documents(const std::string& leaf) const { return m_home.Path("Documents/Veltrix/Tallix/" + leaf); }
    // Attaches simulated loggers of the model ZT-QRT-7729; returns their device paths.
    Names AttachLoggers(const Names& names)
    {
        Names paths;
        for (const std::string& name : names) {
            const SimulatedLogger logger = SimulatedLogger::Make(name, QRT_7729, "SN-" + name);
            EXPECT_TRUE(logger.Save(m_home.Path("loggers")));
            paths.push_back(logger.uniqueId);
        }
        return paths;
    }
    static Names Describe(const LocationList& list)
    {
        Names lines;
        for (const auto& location : list) {
            const auto rules = location->PathBuilder();
            lines.push_back(location->Location::Name() + "|" + location->Path() + "|" +
                std::to_string(location->Type()) + "|" + location->Description() + "|" + rules->DataLogBaseName() +
                (rules->InsertDeviceName() ? "|name" : "") + (rules->SplitDirectoryDate() ? "|split" : ""));
        }
        return lines;
    }

    TempTree m_home;
    std::shared_ptr<FakeVolumes> m_volumes = std::make_shared<FakeVolumes>();
    std::shared_ptr<Volumes> m_previousVolumes;
    std::vector<std::pair<std::string, std::optional<std::string>>> m_saved;
};

} // namespace

TEST_F(LocationsManagerStoreTest, FirstRunMakesTheDefaultFoldersAndAddsTheAttachedLoggers)
{
    const Names loggers = AttachLoggers({"alpha", "beta"});
    EXPECT_FALSE(registry().Restore("locations.xml"));

    EXPECT_EQ(Describe(registry().GetLocations(0)),
        (Names{"Logger Settings|" + Documents("Logger Settings") + "|2||log", "Data|" + Documents("Data") + "|4||log",
            "ZT-QRT-7729|" + loggers[0] + "|8||log", "ZT-QRT-7729|" + loggers[1] + "|8||log"}));
    EXPECT_TRUE(std::filesystem::is_directory(Documents("Logger Settings")));
    EXPECT_TRUE(std::filesystem::is_directory(Documents("Data")));
    EXPECT_TRUE(std::dynamic_pointer_cast<Repository>(registry().GetLocations(DATA_FOLDER).front()));
    EXPECT_FALSE(std::filesystem::exists(StoreFile()));

    // Written and read again: the loggers are never stored but found again.
    ASSERT_TRUE(registry().Save("locations.xml"));
    EXPECT_TRUE(registry().GetLocations(LOGGER_DEVICE).empty());
    EXPECT_TRUE(Reopened().Restore("locations.xml"));
    EXPECT_EQ(registry().GetLocations(0).size(), 4u);
    EXPECT_EQ(registry().GetLocations(LOGGER_DEVICE).size(), 2u);
}

TEST_F(LocationsManagerStoreTest, AddMakesEachKindAndRefusesOthers)
{
    Location::defaultsDirPath = m_home.Path("defaults");
    const Names loggers = AttachLoggers({"alpha"});

    const auto card = registry().Add("card", "/media/u/CARD", SD_DRIVE);
    ASSERT_TRUE(std::dynamic_pointer_cast<DeviceStorage>(card));
    EXPECT_EQ(card->Path(), "/media/u/CARD");
    const auto data = registry().Add("Data", "Data", DATA_FOLDER);
    ASSERT_TRUE(std::dynamic_pointer_cast<Repository>(data));
    EXPECT_EQ(data->Path(), m_home.Path("defaults/Data"));
    EXPECT_EQ(data->Type(), DATA_FOLDER);
    EXPECT_TRUE(std::dynamic_pointer_cast<Repository>(registry().Add("S", "/srv/settings", SETTINGS_FOLDER)));
    const auto logger = registry().Add("ignored", loggers[0], LOGGER_DEVICE);
    ASSERT_TRUE(std::dynamic_pointer_cast<qrt7700::USB2440QRTDevice>(logger));
    EXPECT_EQ(logger->Name(), "ZT-QRT-7729");
    EXPECT_EQ(logger->Path(), loggers[0]);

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
    registry().Add("Settings & <more>", m_home.Folder("settings"), SETTINGS_FOLDER);
    const auto data = registry().Add(" Data ", m_home.Folder("data"), DATA_FOLDER);
    const auto archive = registry().Add("Archiv \xc3\xa4", m_home.Folder("archive"), DATA_FOLDER);
    data->Description("bench runs\nsecond line");
    data->PathBuilder()->DataLogBaseName("run");
    data->PathBuilder()->InsertDeviceName(true);
    archive->PathBuilder()->SplitDirectoryDate(true);
    registry().DefaultDataLogDestination("123456789012", data);
    registry().DefaultDataLogDestination("000000000007", archive);
    registry().Add(std::make_shared<Location>("ZT-QRT-7729", "LOGGER-0000000009", LOGGER_DEVICE));
    const Names stored = Describe(registry().GetLocations(0));
    ASSERT_EQ(stored.size(), 5u);

    ASSERT_TRUE(registry().Save(StoreFile()));
    EXPECT_TRUE(registry().GetLocations(LOGGER_DEVICE).empty());
    const Names before = Describe(registry().GetLocations(0));
    EXPECT_EQ(before, Names(stored.begin(), stored.end() - 1));

    LocationsManager& restored = Reopened();
    ASSERT_TRUE(restored.Restore("locations.xml"));
    const LocationList list = restored.GetLocations(0);
    EXPECT_EQ(Describe(list), before);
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
    const auto data = registry().Add("Data", "/srv/data", DATA_FOLDER);
    registry().Add("Settings", "/srv/settings", SETTINGS_FOLDER);
    registry().Add("CARD", "/media/u/CARD", SD_DRIVE);
    registry().DefaultDataLogDestination("123456789012", data);
    registry().Add(std::make_shared<Location>("ZT-QRT-7729", "LOGGER-0000000001", LOGGER_DEVICE));
    ASSERT_TRUE(registry().Save("locations.xml"));

    ptree file;
    boost::property_tree::read_xml(StoreFile(), file);
    ASSERT_EQ(Children(file), Names{"boost_serialization"});
    const ptree& archive = file.get_child("boost_serialization");
    ASSERT_EQ(Children(archive), Names{"LocationsManager"});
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
        classIds.push_back(Attribute(px, "class_id") + Attribute(px, "class_id_reference"));
        objectIds.push_back(Attribute(px, "object_id"));
        ASSERT_EQ(Children(px), Names{"Location"});
        const ptree& location = px.get_child("Location");
        ASSERT_EQ(Children(location), (Names{"name", "path", "locType", "description", "pather"}));
        locTypes.push_back(location.get<std::string>("locType"));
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
    EXPECT_EQ(Attribute(list.get_child("item.px"), "version"), "0");

    const ptree& defaults = manager.get_child("defaultDataLogLocations");
    EXPECT_EQ(Attribute(defaults, "version"), "0");
    EXPECT_EQ(Children(defaults), (Names{"count", "item_version", "item"}));
    const ptree& entry = defaults.get_child("item");
    EXPECT_EQ(Attribute(entry, "version"), "0");
    EXPECT_EQ(Children(entry), (Names{"first", "second"}));
    EXPECT_EQ(entry.get<std::string>("first"), "123456789012");
    // The data folder of the list, referred to rather than written again.
    const ptree& target = entry.get_child("second.px");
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
    ASSERT_TRUE(registry().Restore("locations.xml"));
    EXPECT_EQ(Describe(registry().GetLocations(0)), (Names{"CARD|/media/u/CARD|1||log", "Data|/srv/data|4|old runs|log"}));
    const LocationList list = registry().GetLocations(0);
    EXPECT_TRUE(std::dynamic_pointer_cast<DeviceStorage>(list[0]));
    EXPECT_TRUE(std::dynamic_pointer_cast<Repository>(list[1]));
    EXPECT_EQ(registry().DefaultDataLogDestination("123456789012"), list[1]);
    for (const auto& location : list) {
        const auto rules = location->PathBuilder();
        ASSERT_TRUE(rules);
        EXPECT_EQ(rules->GetDestPath("20100507/log12345.dat", "ZT-QRT-7729", "123456789012"),
            "123456789012/2010-05-07/log12345.csv");
    }
}

TEST_F(LocationsManagerStoreTest, ADamagedFileKeepsItsGoodEntriesAndIsKeptAsBad)
{
    registry().Add("card", m_home.Folder("card"), SD_DRIVE);
    for (const char* name : {"one", "two", "three"})
        registry().Add(name, m_home.Folder(name), DATA_FOLDER);
    registry().DefaultDataLogDestination("123456789012", registry().GetLocations(0).back());
    ASSERT_TRUE(registry().Save("locations.xml"));
    const std::string whole = m_home.Read(".local/share/Veltrix/Tallix/locations.xml");

    struct Damage {
        const char* what;
        std::string text;
        Names kept;
    };
    // The file with the first `from` after `anchor` replaced by `to`.
    const auto changed = [&](const std::string& anchor, const std::string& from, const std::string& to) {
        std::string text = whole;
        const std::size_t at = text.find(from, text.find(anchor));
        EXPECT_NE(at, std::string::npos) << from;
        return at == std::string::npos ? text : text.replace(at, from.size(), to);
    };
    // The pointer to the third folder, its path rules, and the default destination.
    const std::string third = "<px class_id_reference=\"1\" object_id=\"_9\">";
    const std::string thirdRules = "<px class_id_reference=\"7\" object_id=\"_11\">";
    const std::string destination = "<px class_id_reference=\"1\" object_id_reference=\"_9\">";
    const Names all{"card", "one", "two", "three"};
    const Names beforeThird{"card", "one", "two"};
    const std::string body = whole.substr(0, whole.rfind("</LocationsManager>"));
    const Damage damages[] = {
        {"cut inside the third folder", whole.substr(0, whole.find("three</name>") + 2), beforeThird},
        {"a count beyond the entries", changed("<locations", "<count>4</count>", "<count>4000000000</count>"), all},
        {"cut inside the defaults", whole.substr(0, whole.find("<first>") + 3), all},
        {"no archive at all", "<html>not a registry</html>", {"Logger Settings", "Data"}},
        {"empty", "", {"Logger Settings", "Data"}},
        // Class ids and object references that the archive would follow blindly.
        {"a class id beyond the table", changed(third, third, "<px class_id_reference=\"99\" object_id=\"_9\">"),
            beforeThird},
        {"a negative class id", changed(third, third, "<px class_id_reference=\"-2\" object_id=\"_9\">"), beforeThird},
        {"the class of the path rules for a folder", changed(third, third, "<px class_id_reference=\"7\" object_id=\"_9\">"),
            beforeThird},
        {"the registry's own class for a folder", changed(third, third, "<px class_id_reference=\"0\" object_id=\"_9\">"),
            beforeThird},
        {"a new class numbered out of turn", changed("<locations", "<px class_id=\"2\"", "<px class_id=\"12\""),
            {"Logger Settings", "Data"}},
        {"a folder that refers to path rules",
            changed(third, third, "<px class_id_reference=\"1\" object_id_reference=\"_8\">"), beforeThird},
        {"a card that refers to a folder", changed(third, third, "<px class_id_reference=\"2\" object_id_reference=\"_3\">"),
            beforeThird},
        {"a folder that refers to a later object",
            changed(third, third, "<px class_id_reference=\"1\" object_id_reference=\"_12\">"), beforeThird},
        {"path rules that refer to a folder",
            changed(thirdRules, thirdRules, "<px class_id_reference=\"7\" object_id_reference=\"_9\">"), beforeThird},
        {"a default destination that refers to path rules",
            changed(destination, destination, "<px class_id_reference=\"1\" object_id_reference=\"_8\">"), all},
        {"a default destination of an unknown class",
            changed(destination, destination, "<px class_id_reference=\"42\" object_id_reference=\"_9\">"), all},
        // A type that does not fit the class the location is made as.
        {"a folder stored as an attached logger", changed(third, "<locType>4</locType>", "<locType>8</locType>"),
            beforeThird},
        {"a data folder stored as a drive", changed("two</name>", "<locType>4</locType>", "<locType>1</locType>"),
            {"card", "one"}},
        {"a drive stored as a settings folder", changed("card</name>", "<locType>1</locType>", "<locType>2</locType>"),
            {"Logger Settings", "Data"}},
        // The archive reads its closing tag after the registry's, when it is destroyed.
        {"no closing tags", body, all},
        {"no closing tag of the archive", body + "</LocationsManager>\n", all},
        {"a closing tag of the archive cut", whole.substr(0, whole.size() - 3), all},
        {"a closing tag of the archive changed", body + "</LocationsManager>\n</boost_serializatiom>\n", all},
        {"a doubled closing tag of the registry", body + "</LocationsManager>\n</LocationsManager>\n</boost_serialization>\n",
            all},
        {"an element after the registry", body + "</LocationsManager>\n<locations>\n</boost_serialization>\n", all},
    };
    for (const Damage& damage : damages) {
        SCOPED_TRACE(damage.what);
        std::filesystem::remove(StoreFile() + ".bad");
        std::ofstream(StoreFile(), std::ios::binary | std::ios::trunc) << damage.text;

        LocationsManager& restored = Reopened();
        {
            [[maybe_unused]] DamagedFileLoad damaged;
            EXPECT_FALSE(restored.Restore("locations.xml"));
        }
        const LocationList list = restored.GetLocations(0);
        Names names;
        for (const auto& location : list) {
            ASSERT_TRUE(location);
            names.push_back(location->Location::Name());
            EXPECT_TRUE(FitsItsClass(*location));
        }
        EXPECT_EQ(names, damage.kept);
        const auto target = restored.DefaultDataLogDestination("123456789012");
        EXPECT_TRUE(!target || std::find(list.begin(), list.end(), target) != list.end());
        EXPECT_FALSE(std::filesystem::exists(StoreFile() + ".bad"));

        ASSERT_TRUE(restored.Save("locations.xml"));
        EXPECT_EQ(m_home.Read(".local/share/Veltrix/Tallix/locations.xml.bad"), damage.text);
        EXPECT_TRUE(Reopened().Restore("locations.xml"));
        EXPECT_EQ(registry().GetLocations(0).size(), damage.kept.size());
    }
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
    for (std::size_t at = whole.find("</item>"); at < whole.find("</locations>"); at = whole.find("</item>", at + 1))
        entryEnds.push_back(at + std::string("</item>").size());
    ASSERT_EQ(entryEnds.size(), all.size());

    std::set<std::size_t> keptCounts;
    for (std::size_t cut = 1; cut <= 300; ++cut) {
        SCOPED_TRACE("cut by " + std::to_string(cut));
        const std::string text = whole.substr(0, whole.size() - cut);
        std::filesystem::remove(StoreFile() + ".bad");
        std::ofstream(StoreFile(), std::ios::binary | std::ios::trunc) << text;
        const auto written = static_cast<std::size_t>(
            std::count_if(entryEnds.begin(), entryEnds.end(), [&](std::size_t end) { return end <= text.size(); }));
        const bool closed = text.find("</boost_serialization>") != std::string::npos;

        LocationsManager& restored = Reopened();
        {
            [[maybe_unused]] DamagedFileLoad damaged;
            EXPECT_EQ(restored.Restore("locations.xml"), closed);
        }
        Names names;
        for (const auto& location : restored.GetLocations(0))
            names.push_back(location->Location::Name());
        EXPECT_EQ(names, Names(all.begin(), all.begin() + static_cast<std::ptrdiff_t>(written)));
        keptCounts.insert(written);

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
                std::ofstream(path, std::ios::binary) << sound;
                fs::resize_file(path, LocationsManager::MaxFileBytes + 1);
            },
            fs::file_type::regular},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.what);
        fs::remove(StoreFile());
        fs::remove(StoreFile() + ".bad");
        each.make(StoreFile());

        LocationsManager& restored = Reopened();
        EXPECT_FALSE(restored.Restore("locations.xml"));
        EXPECT_EQ(Describe(restored.GetLocations(0)),
            (Names{"Logger Settings|" + Documents("Logger Settings") + "|2||log", "Data|" + Documents("Data") + "|4||log"}));
        ASSERT_TRUE(restored.Save("locations.xml"));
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
        if (whole[at] < '0' || whole[at] > '9')
            continue;
        for (const char digit : {'0', '1', '2', '5', '9'}) {
            if (digit == whole[at])
                continue;
            std::string text = whole;
            text[at] = digit;
            std::ofstream(StoreFile(), std::ios::binary | std::ios::trunc) << text;
            LocationsManager& restored = Reopened();
            {
                [[maybe_unused]] DamagedFileLoad damaged;
                restored.Restore("locations.xml");
            }
            const LocationList list = restored.GetLocations(0);
            for (const auto& location : list) {
                ASSERT_TRUE(location);
                EXPECT_TRUE(FitsItsClass(*location)) << "digit " << at << " set to " << digit;
                EXPECT_TRUE(location->PathBuilder());
            }
            const auto target = restored.DefaultDataLogDestination("123456789012");
            EXPECT_TRUE(!target || std::find(list.begin(), list.end(), target) != list.end());
        }
    }
}

TEST_F(LocationsManagerStoreTest, AFileThatCannotBeReadIsMovedAsideAndNeverBlocksASave)
{
    // A folder in the file's place cannot be read nor copied, as a file of mode 000 cannot for a user.
    m_home.File(".local/share/Veltrix/Tallix/locations.xml/inside", "old");
    const bool asUser = ::geteuid() != 0;
    if (asUser)
        std::filesystem::permissions(StoreFile(), std::filesystem::perms::none);
    EXPECT_FALSE(registry().Restore("locations.xml"));
    const auto added = registry().Add("added", m_home.Folder("added"), DATA_FOLDER);
    ASSERT_TRUE(added);

    ASSERT_TRUE(registry().Save("locations.xml"));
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
    EXPECT_FALSE(registry().Save("locations.xml"));
    EXPECT_EQ(m_home.Read(".local/share/Veltrix/Tallix/locations.xml"), old);

    // Edited settings are offered whether or not the file can be written.
    const std::string card = m_home.Folder("CARD");
    m_volumes->AddCard(card, "LOG", 5);
    auto settings = std::make_shared<qrt7700::USB2440QRTConfig>(QRT_7729);
    const std::uint8_t leadWord[] = {0x01, 0x00};
    settings->Image(leadWord, sizeof leadWord);
    settings->FileDirectory(card);
    settings->FileName("log_cfg.set");
    ASSERT_TRUE(settings->Save());
    LocationsManager& fresh = Reopened();
    const auto drive = std::dynamic_pointer_cast<DeviceStorage>(fresh.Add("card", card, SD_DRIVE));
    ASSERT_TRUE(drive && drive->GetConfig());
    drive->GetConfig()->SetDirty(true);
    std::filesystem::remove(StoreFile());
    m_home.Folder(".local/share/Veltrix/Tallix/locations.xml");

    {
        ScopedPrompter prompter({false});
        EXPECT_TRUE(fresh.SaveSettingsFiles());
        EXPECT_EQ(prompter->shown().size(), 1u);
        EXPECT_FALSE(fresh.Save("locations.xml"));
    }

    // A save the user wanted that fails ends the round: the locations after
    // it are not asked about, and the shut-down must not go on.
    const std::string folder = m_home.Folder("settings");
    settings->FileDirectory(folder);
    ASSERT_TRUE(settings->Save());
    const auto repository = std::dynamic_pointer_cast<Repository>(fresh.Add("settings", folder, SETTINGS_FOLDER));
    ASSERT_TRUE(repository && repository->GetConfig(0, ANY_DEVICE));
    repository->GetConfig(0, ANY_DEVICE)->SetDirty(true);
    std::filesystem::remove(card + "/log_cfg.set");
    m_home.Folder("CARD/log_cfg.set");
    ScopedPrompter prompter({true});
    EXPECT_FALSE(fresh.SaveSettingsFiles());
    ASSERT_EQ(prompter->shown().size(), 2u);
    EXPECT_EQ(prompter->shown()[1].text, "Cannot save log_cfg.set.\n\nIs a directory.");
    EXPECT_TRUE(drive->GetConfig()->IsDirty());
    EXPECT_TRUE(repository->GetConfig(0, ANY_DEVICE)->IsDirty());
}

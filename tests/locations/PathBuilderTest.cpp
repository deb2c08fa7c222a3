/*
 * Tests PathBuilder, which turns the path of a logger file into the path of its converted output
 * and is stored through a Boost XML archive. GetDestPath takes the source path, device name and
 * serial number; options set beforehand choose the date layout, the device and serial folders and
 * the base names. The cases cover rewriting a YYYYMMDD folder, inserting device folders, renaming
 * files, replacing unsafe characters in header and stored text, and a save and load round trip.
 */
#include "locations/PathBuilder.h"

#include <boost/archive/xml_iarchive.hpp>
#include <boost/archive/xml_oarchive.hpp>
#include <gtest/gtest.h>

#include <functional>
#include <sstream>

using vtx::PathBuilder;

namespace {

const std::string DEVICE = "ZT-QRT-7729";
const std::string SERIAL = "123456789012";

// The archive lives in its own scope so its destructor writes the closing tags before the stream
// is read.
std::string Save(const PathBuilder& rules)
{
    std::ostringstream out;
    {
        boost::archive::xml_oarchive archive(out);
        archive << boost::serialization::make_nvp("pather", rules);
    }
    return out.str();
}

// Reads the element under the name Save writes, "pather"; the two must agree.
PathBuilder Load(const std::string& xml)
{
    PathBuilder rules;
    std::istringstream in(xml);
    boost::archive::xml_iarchive archive(in);
    archive >> boost::serialization::make_nvp("pather", rules);
    return rules;
}

} // namespace

TEST(PathBuilderTest, DestinationPaths)
{
    using Options = std::function<void(PathBuilder&)>;
    const Options none = [](PathBuilder&) {};
    struct Case {
        const char* source;
        Options options;
        const char* result;
        // Defaults that only the sanitizing rows override.
        std::string device = DEVICE;
        std::string serial = SERIAL;
    };
    // Worked case: in "./20100507/log12345.dat" the eight-digit folder becomes 2010-05-07, the
    // serial folder goes in front of it, and ".dat" becomes ".csv". A ".evt" file swaps the "log"
    // prefix for "evt", but ".EVT" stays a data log. A name starting with a digit gains the prefix
    // ("12ab" to "log12ab"), while "notes" and "test1" keep theirs. A folder already equal to the
    // serial gets no second one.
    const Case cases[] = {
        // The logger's own layout: YYYYMMDD/log#####.dat with a sibling .evt.
        {"./20100507/log12345.dat", none, "./123456789012/2010-05-07/log12345.csv"},
        {"./20100507/log12345.evt", none, "./123456789012/2010-05-07/evt12345.csv"},
        {"./20100507/log12345.dat", [](PathBuilder& r) { r.SplitDirectoryDate(true); },
         "./123456789012/2010/05/07/log12345.csv"},
        {"./20100507/log12345.dat", [](PathBuilder& r) { r.HyphenateDirectoryDate(false); },
         "./123456789012/20100507/log12345.csv"},
        {"./20100507/log12345.dat", [](PathBuilder& r) { r.InsertDeviceName(true); },
         "./ZT-QRT-7729/123456789012/2010-05-07/log12345.csv"},
        {"./20100507/log12345.dat", [](PathBuilder& r) { r.InsertDeviceSerialNo(false); },
         "./2010-05-07/log12345.csv"},
        {"./20100507/log12345.dat", [](PathBuilder& r) { r.DataLogBaseName("run"); },
         "./123456789012/2010-05-07/run12345.csv"},
        {"20100507/log12345.dat", none, "123456789012/2010-05-07/log12345.csv"},
        {"123456789012/20100507/log12345.dat", none, "123456789012/2010-05-07/log12345.csv"},
        {"log12345.dat", none, "123456789012/log12345.csv"},
        {"123456789012/2010-05-07/log12345.dat", none, "123456789012/2010-05-07/log12345.csv"},
        {"archive/log12345.dat", none, "123456789012/archive/log12345.csv"},
        {"/media/user/CARD/20100507/log12345.dat", none, "/media/user/CARD/123456789012/2010-05-07/log12345.csv"},
        {"/runs/test/log12345.dat", none, "/runs/test/log12345.csv"},
        {"./20100507/notes.dat", none, "./123456789012/2010-05-07/notes.csv"},
        {"./20100507/test1.dat", none, "./123456789012/2010-05-07/test1.csv"},
        {"./20100507/12ab.dat", none, "./123456789012/2010-05-07/log12ab.csv"},
        {"./20100507/log00001_2.dat", none, "./123456789012/2010-05-07/log00001_2.csv"},
        {"123456789/log12345.dat", none, "123456789012/123456789/log12345.csv"},

        // Base names.
        {"20100507/log12345.EVT", none, "123456789012/2010-05-07/log12345.csv"},
        {"20100507/00017.dat", none, "123456789012/2010-05-07/log00017.csv"},
        {"20100507/log12345.dat", [](PathBuilder& r) { r.DataLogBaseName(""); },
         "123456789012/2010-05-07/12345.csv"},
        {"20100507/log12345.evt", [](PathBuilder& r) { r.EventBaseName("events"); },
         "123456789012/2010-05-07/events12345.csv"},
        // Dates inside longer folder names, and no device folders when the
        // source folder already names the device.
        {"data/run20100507x/log12345.dat", none, "data/run/123456789012/2010-05-07/x/log12345.csv"},
        {"sn123456789012x/log12345.dat", none, "sn123456789012x/log12345.csv"},
        {"ZT-QRT-7729/20100507/log12345.dat", [](PathBuilder& r) { r.InsertDeviceName(true); },
         "ZT-QRT-7729/123456789012/2010-05-07/log12345.csv"},
        {"", none, ""},

        // Text from file headers and stored rules never adds or leaves folders.
        {"20100507/log12345.dat", none, ".._.._etc/2010-05-07/log12345.csv", DEVICE, "../../etc"},
        {"20100507/log12345.dat", none, "2010-05-07/log12345.csv", DEVICE, ".."},
        {"20100507/log12345.dat", none, "12_34/2010-05-07/log12345.csv", DEVICE, std::string("12\0" "34", 5)},
        {"20100507/log12345.dat", none, "12_34_/2010-05-07/log12345.csv", DEVICE, "12\n34\t"},
        {"20100507/log12345.dat", [](PathBuilder& r) { r.InsertDeviceName(true); },
         "ZT_QRT_/123456789012/2010-05-07/log12345.csv", "ZT\x7fQRT\r"},
        {"20100507/log12345.dat", [](PathBuilder& r) { r.InsertDeviceName(true); },
         "ZT_QRT/123456789012/2010-05-07/log12345.csv", "ZT/QRT"},
        {"ZT_QRT/20100507/log12345.dat", [](PathBuilder& r) { r.InsertDeviceName(true); },
         "ZT_QRT/123456789012/2010-05-07/log12345.csv", "ZT/QRT"},
        {"20100507/log12345.dat", [](PathBuilder& r) { r.InsertDeviceName(true); },
         "123456789012/2010-05-07/log12345.csv", "."},
        {"20100507/log12345.dat", [](PathBuilder& r) { r.DataLogBaseName("../up/"); },
         "123456789012/2010-05-07/.._up_12345.csv"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.source) + " -> " + c.result);
        // A fresh builder per case, so options never carry over to later rows.
        PathBuilder rules;
        c.options(rules);
        EXPECT_EQ(rules.GetDestPath(c.source, c.device, c.serial), c.result);
    }
}

// Eight digits count as a date only if they name a real day and are not part of the serial's own
// folder. For example, "QRT-20100507" is the serial and stays as it is, while "20100508" beneath
// it is rewritten.
TEST(PathBuilderTest, OnlyADayOfTheCalendarOutsideTheSerialNumbersFolderIsADate)
{
    const struct {
        const char* source;
        const char* serial;
        const char* result;
    } cases[] = {
        // Folders named by serial numbers with eight digits in a row, as
        // recordings are collected: the outputs stay beside them.
        {"QRT-00012345/log00001.dat", "QRT-00012345", "QRT-00012345/log00001.csv"},
        {"QRT-00012345/2010-05-07/log00001.dat", "QRT-00012345", "QRT-00012345/2010-05-07/log00001.csv"},
        {"QRT-00000777/20100507/log00001.dat", "QRT-00000777", "QRT-00000777/2010-05-07/log00001.csv"},
        {"QRT-20100507/log00001.dat", "QRT-20100507", "QRT-20100507/log00001.csv"},
        {"data/QRT-20100507/20100508/log00001.dat", "QRT-20100507", "data/QRT-20100507/2010-05-08/log00001.csv"},
        // Eight digits that name no day are no date; the search goes on to the left.
        {"20101301/log12345.dat", SERIAL.c_str(), "123456789012/20101301/log12345.csv"},
        {"20100007/log12345.dat", SERIAL.c_str(), "123456789012/20100007/log12345.csv"},
        {"20100500/log12345.dat", SERIAL.c_str(), "123456789012/20100500/log12345.csv"},
        {"20100431/log12345.dat", SERIAL.c_str(), "123456789012/20100431/log12345.csv"},
        {"20100230/log12345.dat", SERIAL.c_str(), "123456789012/20100230/log12345.csv"},
        {"20230229/log12345.dat", SERIAL.c_str(), "123456789012/20230229/log12345.csv"},
        {"19000229/log12345.dat", SERIAL.c_str(), "123456789012/19000229/log12345.csv"},
        {"20100507/99999999/log12345.dat", SERIAL.c_str(), "123456789012/2010-05-07/99999999/log12345.csv"},
        // Last days of months, leap years included.
        {"20100531/log12345.dat", SERIAL.c_str(), "123456789012/2010-05-31/log12345.csv"},
        {"20101231/log12345.dat", SERIAL.c_str(), "123456789012/2010-12-31/log12345.csv"},
        {"20240229/log12345.dat", SERIAL.c_str(), "123456789012/2024-02-29/log12345.csv"},
        {"20000229/log12345.dat", SERIAL.c_str(), "123456789012/2000-02-29/log12345.csv"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.source) + " -> " + c.result);
        EXPECT_EQ(PathBuilder().GetDestPath(c.source, DEVICE, c.serial), c.result);
    }
}

TEST(PathBuilderTest, DateFormsExcludeEachOther)
{
    // Hyphenated is the default. Switching split on switches hyphenation off, and switching it off
    // again does not bring hyphenation back. Switching hyphenation on clears split, and switching
    // it off leaves split off.
    PathBuilder rules;
    EXPECT_TRUE(rules.HyphenateDirectoryDate());
    EXPECT_FALSE(rules.SplitDirectoryDate());
    rules.SplitDirectoryDate(true);
    EXPECT_FALSE(rules.HyphenateDirectoryDate());
    rules.SplitDirectoryDate(false);
    EXPECT_FALSE(rules.HyphenateDirectoryDate());
    EXPECT_FALSE(rules.SplitDirectoryDate());
    rules.SplitDirectoryDate(true);
    rules.HyphenateDirectoryDate(true);
    EXPECT_FALSE(rules.SplitDirectoryDate());
    rules.HyphenateDirectoryDate(false);
    EXPECT_FALSE(rules.SplitDirectoryDate());
}

TEST(PathBuilderTest, StoresItsSevenMembersByName)
{
    PathBuilder rules;
    rules.EventBaseName("ev");
    rules.DataLogBaseName("");
    rules.InsertDeviceName(true);
    rules.SplitDirectoryDate(true);
    const std::string xml = Save(rules);

    // Each element must appear after the previous one, so the stored order of the seven members is
    // fixed.
    std::size_t last = 0;
    for (const char* element : {"<_evtBase>ev</_evtBase>", "<_logBase></_logBase>", "<_extension>csv</_extension>",
                                "<_insertDeviceName>1</_insertDeviceName>", "<_insertDeviceSN>1</_insertDeviceSN>",
                                "<_splitDirDate>1</_splitDirDate>", "<_hyphDirDate>0</_hyphDirDate>"}) {
        const std::size_t at = xml.find(element);
        ASSERT_NE(at, std::string::npos) << element << "\n" << xml;
        EXPECT_GT(at, last) << element;
        last = at;
    }
    // The archive records class version 0.
    EXPECT_NE(xml.find("version=\"0\""), std::string::npos);

    // The round trip restores every changed value, including the empty log base name, and the
    // untouched defaults.
    const PathBuilder copy(Load(xml));
    EXPECT_EQ(copy.EventBaseName(), "ev");
    EXPECT_EQ(copy.DataLogBaseName(), "");
    EXPECT_TRUE(copy.InsertDeviceName());
    EXPECT_TRUE(copy.InsertDeviceSerialNo());
    EXPECT_TRUE(copy.SplitDirectoryDate());
    EXPECT_FALSE(copy.HyphenateDirectoryDate());
}

TEST(PathBuilderTest, StoredExtensionIsCleanedAndNeverNamesAFolder)
{
    std::string xml = Save(PathBuilder());
    const std::string stored = "<_extension>csv</_extension>";
    const auto at = xml.find(stored);
    ASSERT_NE(at, std::string::npos);

    // An edited stored extension "txt/../x" has its separators replaced, so the file stays in "a".
    xml.replace(at, stored.size(), "<_extension>txt/../x</_extension>");
    EXPECT_EQ(Load(xml).GetDestPath("a/log12345.dat", DEVICE, SERIAL), "123456789012/a/log12345.txt_.._x");

    xml = Save(PathBuilder());
    xml.replace(at, stored.size(), "<_extension></_extension>");
    const PathBuilder bare = Load(xml);
    EXPECT_EQ(bare.FileExtension(), "");
    // An empty extension leaves a trailing dot. A source named only ".dat", with nothing before
    // the dot, yields an empty result.
    EXPECT_EQ(bare.GetDestPath("a/log12345.dat", DEVICE, SERIAL), "123456789012/a/log12345.");
    EXPECT_EQ(bare.GetDestPath("a/.dat", DEVICE, SERIAL), "");
}

#include "datalog/ConversionRun.h"

#include "ExportFixture.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace fs = std::filesystem;

using namespace vtx;
using vtx::qrt7700::ConversionRun;
using vtx::test::RecordingMonitor;

namespace {

// A data folder that counts how often it was asked to refresh its data list.
class CountingFolder final : public Location {
public:
    CountingFolder(const std::string& path) : Location("Counting", path, DATA_FOLDER) {}
    void RefreshDataList() override { ++refreshes; }
    int refreshes = 0;
};

class ConversionRunTest : public test::ExportFixture {
protected:
    std::shared_ptr<qrt7700::USB2440QRTDataLog> File(const std::string& name, const std::string& guid, bool external,
                                                     const std::string& serial)
    {
        mkdat::DatDescription d = Bare();
        d.analog[0].enabled = true;
        d.guid = guid;
        d.externalPacing = external;
        d.postScanCount = 1;
        d.serialNo = serial;
        return Record(name, d, {{1}});
    }
};

TEST_F(ConversionRunTest, FilesOfOneSettingsImageShareTheFirstOnesSettings)
{
    LocationsManager::destroy();
    const auto first = std::make_shared<CountingFolder>(m_tree.Folder("first"));
    const auto second = std::make_shared<CountingFolder>(m_tree.Folder("second"));
    LocationsManager::instance().Add(first);
    LocationsManager::instance().Add(second);
    LocationsManager::instance().DefaultDataLogDestination("A", first);
    LocationsManager::instance().DefaultDataLogDestination("B", second);

    // The first two were recorded with the same settings. Time stamps
    // switched off for the first (as the data-file view may do) are off for
    // the second too, which shares its settings object.
    const auto a = File("log00001.dat", "{A}", false, "A");
    const auto b = File("log00002.dat", "{A}", false, "A");
    const auto c = File("log00003.dat", "{C}", false, "B");
    a->GetConfig()->TimeStamp(eTimeStampType::None);
    RecordingMonitor monitor;
    ConversionRun run(monitor);
    EXPECT_TRUE(run.Convert(*a, "a").written);
    EXPECT_TRUE(run.Convert(*b, "b").written);
    EXPECT_EQ(b->Config(), a->Config());
    EXPECT_EQ(first->refreshes, 0);
    EXPECT_TRUE(run.Convert(*c, "c").written);
    EXPECT_NE(c->Config(), a->Config());
    EXPECT_EQ(first->refreshes, 1);
    EXPECT_EQ(second->refreshes, 0);
    run.Finish();
    EXPECT_EQ(second->refreshes, 1);

    EXPECT_EQ(m_tree.Read("first/A/log00002.csv").find("Scan Time"), std::string::npos);
    EXPECT_NE(m_tree.Read("second/B/log00003.csv").find("Scan#, Scan Time, AI0"), std::string::npos);
}

} // namespace

namespace {

// A settings file edited and saved keeps its GUID: a card's old and new
// recordings may carry one GUID with different scan lists. Each converts in a
// run exactly as it does alone.
TEST_F(ConversionRunTest, EqualGUIDsWithDifferentSettingsConvertAsEachDoesAlone)
{
    mkdat::DatDescription before = Bare();
    before.analog[0].enabled = true;
    before.postScanCount = 2;
    before.notes = "first";
    mkdat::DatDescription after = before;
    after.analog[1].enabled = true;
    after.analog[2].enabled = true;
    after.postScanCount = 3;
    after.notes = "edited";
    after.timeStamp = 1;
    const auto a = Record("log00001.dat", before, {{1}, {2}});
    const auto b = Record("log00002.dat", after, {{1, 2, 3}, {4, 5, 6}, {7, 8, 9}});
    const auto c = Record("log00003.dat", before, {{3}, {4}});
    const auto convert = [&](const std::vector<std::shared_ptr<qrt7700::USB2440QRTDataLog>>& items) {
        std::vector<std::string> outputs;
        RecordingMonitor monitor;
        ConversionRun run(monitor);
        for (const auto& item : items) {
            EXPECT_TRUE(run.Convert(*item, item->FileName()).written);
            outputs.push_back(m_tree.Read("out/QRT-00012345/" + item->FileName() + ".csv"));
            fs::remove(item->DestPath());
        }
        run.Finish();
        return outputs;
    };
    std::vector<std::string> alone;
    for (const auto& item : {a, b, c})
        alone.push_back(convert({Item(item->FilePath())}).at(0));
    EXPECT_NE(alone[1].find("Notes: edited\r\n\r\n, , AI0Diff10V(Counts), AI1"), std::string::npos) << alone[1];

    EXPECT_EQ(convert({a, b, c}), alone);
    EXPECT_NE(b->Config(), a->Config());
}

TEST_F(ConversionRunTest, DifferentSettingsAreNotSharedAndFilesWithoutSettingsAreSkipped)
{
    LocationsManager::destroy();
    const auto folder = std::make_shared<CountingFolder>(m_tree.Folder("run"));
    LocationsManager::instance().Add(folder);
    LocationsManager::instance().DefaultDataLogDestination("A", folder);

    const auto a = File("log00001.dat", "", true, "A");
    const auto b = File("log00002.dat", "", false, "A");
    mkdat::DatDescription damaged = Bare();
    damaged.analog[0].enabled = true;
    damaged.serialNo = "A";
    damaged.omitTerminator = true;
    damaged.headerPadBytes = 16384;
    const auto c = Record("log00003.dat", damaged, {{1}});

    RecordingMonitor monitor;
    ConversionRun run(monitor);
    EXPECT_TRUE(run.Convert(*a, "a").written);
    // Two empty GUIDs prove nothing: the second file keeps its own settings,
    // and with them its time stamps, which the first file's external pacing
    // switched off.
    EXPECT_TRUE(run.Convert(*b, "b").written);
    EXPECT_NE(b->Config(), a->Config());
    EXPECT_NE(m_tree.Read("run/A/log00002.csv").find("Scan Time"), std::string::npos);
    // An undecodable file is never converted with the settings before it.
    const auto skipped = run.Convert(*c, "c");
    EXPECT_FALSE(skipped.written);
    EXPECT_FALSE(skipped.cancelRun);
    EXPECT_EQ(skipped.failure, "no logger settings");
    EXPECT_EQ(c->Config(), nullptr);
    EXPECT_FALSE(m_tree.Exists("run/A/log00003.csv"));
}

} // namespace

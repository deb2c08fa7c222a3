#include "datalog/ConversionRun.h"

#include "ExportFixture.h"

#include <gtest/gtest.h>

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

TEST_F(ConversionRunTest, FilesOfOneSettingsGUIDShareTheFirstOnesSettings)
{
    LocationsManager::destroy();
    const auto first = std::make_shared<CountingFolder>(m_tree.Folder("first"));
    const auto second = std::make_shared<CountingFolder>(m_tree.Folder("second"));
    LocationsManager::instance().Add(first);
    LocationsManager::instance().Add(second);
    LocationsManager::instance().DefaultDataLogDestination("A", first);
    LocationsManager::instance().DefaultDataLogDestination("B", second);

    // The first file is paced externally: its settings lose their time
    // stamps, and so does the second file, which shares them.
    const auto a = File("log00001.dat", "{A}", true, "A");
    const auto b = File("log00002.dat", "{A}", false, "A");
    const auto c = File("log00003.dat", "{C}", false, "B");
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

TEST_F(ConversionRunTest, OnlyEqualNonEmptyGUIDsShareAndFilesWithoutSettingsAreSkipped)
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
    // and with them its time stamps.
    EXPECT_TRUE(run.Convert(*b, "b").written);
    EXPECT_NE(b->Config(), a->Config());
    EXPECT_NE(m_tree.Read("run/A/log00002.csv").find("Scan Time"), std::string::npos);
    // An undecodable file is never converted with the settings before it.
    const auto skipped = run.Convert(*c, "c");
    EXPECT_FALSE(skipped.written);
    EXPECT_FALSE(skipped.cancelRun);
    EXPECT_EQ(c->Config(), nullptr);
    EXPECT_FALSE(m_tree.Exists("run/A/log00003.csv"));
}

} // namespace

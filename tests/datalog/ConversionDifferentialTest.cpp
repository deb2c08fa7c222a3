/*
 * Writes 60 randomly shaped recordings to .dat files, converts each with CSVExport and with the
 * reference converter, and requires both CSV texts to be identical. The fixture's generator has a
 * fixed seed, so every run repeats the same recordings. Each round sets a creation time, builds a
 * description, writes the file, then loads it twice so the export and the reference converter each
 * get their own item.
 */
#include "datalog/CSVExport.h"

#include "ExportFixture.h"
#include "ReferenceConverter.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <random>

using namespace vtx;
using vtx::qrt7700::CSVExport;
using vtx::test::RecordingMonitor;

namespace {

class ConversionDifferentialTest : public test::ExportFixture {
protected:
    // A recording with a random choice of everything that shapes its text,
    // codes no logger writes included, and random scan words.
    mkdat::DatDescription RandomDescription()
    {
        mkdat::DatDescription d = Bare();
        for (int chan = 0; chan < 16; ++chan) {
            auto& analog = d.analog[chan];
            analog.enabled = Pick(3) == 0;
            analog.differential = Pick(2) == 0;
            analog.range = static_cast<int>(Pick(5));   // 4: no such range
            analog.units = static_cast<int>(Pick(4));   // 3: no such units
        }
        if (Pick(2)) {
            std::array<mkdat::CalPair, 16> cal;
            for (auto& pair : cal)
                pair = {static_cast<float>(0.97 + Pick(61) / 1000.0), static_cast<float>(Pick(201)) - 100.0f};
            d.cal30V = cal;
        }
        if (Pick(2))
            d.cal10V = mkdat::CalPair{1.0002f, -3.5f};
        if (Pick(2))
            d.cal1V = mkdat::CalPair{0.999f, 12.0f};
        static const int counterFormats[] = {0, 4, 8, 1};
        for (auto& counter : d.counters) {
            counter.enabled = Pick(3) == 0;
            counter.twoWords = Pick(3) != 0;
            counter.format = counterFormats[Pick(4)];
            counter.mode = static_cast<int>(1 + Pick(5));
        }
        static const int portFormats[] = {0, 4, 8, 16, 2};
        d.digital.enabled = Pick(2) == 0;
        d.digital.format = portFormats[Pick(5)];
        static const int timeStamps[] = {0, 1, 2, 4, 8, 3};
        d.timeStamp = timeStamps[Pick(6)];
        d.externalPacing = Pick(5) == 0;
        static const double rates[] = {1, 7.5, 100, 1000, 10000, 333.3, 2857.142857, 0.0123456789};
        d.prePacerRate = rates[Pick(8)];
        d.postPacerRate = rates[Pick(8)];
        const auto scans = static_cast<std::uint32_t>(1 + Pick(400));
        // Pre-trigger scans are either none or fewer than the total; post-trigger scans take the
        // rest, or none one time in four. Example: scans 150, pre 40, post 110.
        d.preScanCount = Pick(2) ? static_cast<std::uint32_t>(Pick(scans)) : 0;
        d.postScanCount = Pick(4) ? scans - d.preScanCount : 0;
        d.triggerOffsetMs = static_cast<std::uint32_t>(Pick(100000));
        d.pattern = mkdat::ScanPattern::Random;
        d.seed = m_random();
        // The scan count written may exceed pre plus post by up to two.
        d.scans = scans + Pick(3);
        return d;
    }

    // Returns a value in [0, count); count must be nonzero, which holds at every call since each
    // passes a positive constant or scans, which is at least 1.
    std::uint64_t Pick(std::uint64_t count) { return m_random() % count; }

    // A fixed seed makes every round and its failure trace reproducible.
    std::mt19937_64 m_random{20100507};
};

TEST_F(ConversionDifferentialTest, ExportMatchesTheReferenceOnRandomRecordings)
{
    for (int round = 0; round < 60; ++round) {
        SCOPED_TRACE(round);
        // Creation times fall in [1,600,000,000, 1,900,000,000) seconds.
        Created(static_cast<std::time_t>(1'600'000'000 + Pick(300'000'000)));
        const mkdat::DatDescription description = RandomDescription();
        // Names run log10000 to log10059, so no round overwrites another's file.
        const std::string name = "log" + std::to_string(10000 + round);
        const std::string path = m_tree.Path("card/" + name + ".dat");
        std::string error;
        ASSERT_TRUE(mkdat::DatFileWriter(description).Write(path, error)) << error;

        const auto item = Item(path);
        RecordingMonitor monitor;
        ASSERT_TRUE(CSVExport::Export(*item, "run", monitor).written);
        // A fresh item keeps the reference converter from working on the item the export already
        // used.
        const auto again = Item(path);
        ASSERT_TRUE(reference::ConvertFile(*again, m_tree.Path("reference.csv")));
        EXPECT_EQ(m_tree.Read("out/QRT-00012345/" + name + ".csv"), m_tree.Read("reference.csv"));
    }
}

} // namespace

#pragma once

#include "datalog/ExportMonitor.h"
#include "datalog/USB2440QRTDataLog.h"
#include "locations/LocationsManager.h"
#include "locations/Repository.h"
#include "mkdat/DatDescription.h"
#include "mkdat/DatFileWriter.h"
#include "mkdat/EventFileWriter.h"
#include "platform/FileCreationTime.h"

#include "../support/ScriptedPrompter.h"
#include "../support/TempTree.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

namespace vtx::test {

// Records progress reports and asks to cancel after a given number of them.
class RecordingMonitor final : public ExportMonitor {
public:
    explicit RecordingMonitor(int cancelAfter = -1) : m_cancelAfter(cancelAfter) {}

    void Progress(int percent, const std::string& name) override
    {
        percents.push_back(percent);
        names.push_back(name);
    }
    bool CancelRequested() override { return m_cancelAfter >= 0 && static_cast<int>(percents.size()) > m_cancelAfter; }

    std::vector<int> percents;
    std::vector<std::string> names;

private:
    int m_cancelAfter;
};

// A data folder registered as every logger's destination, a source folder
// with the recordings, fixed creation times and a scripted prompter.
class ExportFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        LocationsManager::destroy();
        m_destination = std::make_shared<Repository>("Data", m_tree.Folder("out"), DATA_FOLDER);
        LocationsManager::instance().Add(m_destination);
        m_source = std::make_shared<Location>("Card", m_tree.Folder("card"), SD_DRIVE);
        Created(m_created);
    }
    void TearDown() override
    {
        FileCreationTime::Install(nullptr);
        LocationsManager::destroy();
    }

    // Every data and event file counts as created at this UTC time.
    void Created(std::time_t seconds)
    {
        m_created = seconds;
        FileCreationTime::Install(FileCreationTime::Fixed({seconds, 0}));
    }

    // Writes a data file below the source folder: the described header, then
    // the given scans word by word (little-endian), and the event file when
    // the description has events. Returns a fresh item for it.
    std::shared_ptr<qrt7700::USB2440QRTDataLog> Record(const std::string& relative, mkdat::DatDescription description,
                                                       const std::vector<std::vector<std::uint16_t>>& scans,
                                                       const std::string& tail = {})
    {
        description.scans = 0;
        const mkdat::DatFileWriter writer(description);
        EXPECT_EQ(writer.Error(), "");
        std::vector<std::uint8_t> bytes = writer.Bytes();
        for (const auto& scan : scans) {
            for (const std::uint16_t word : scan) {
                bytes.push_back(static_cast<std::uint8_t>(word));
                bytes.push_back(static_cast<std::uint8_t>(word >> 8));
            }
        }
        const std::string path = m_tree.File("card/" + relative, std::string(bytes.begin(), bytes.end()) + tail);
        if (!description.events.empty() || description.eventTailBytes) {
            std::string error;
            EXPECT_TRUE(mkdat::EventFileWriter(description).Write(
                path.substr(0, path.size() - 3) + "evt", error)) << error;
        }
        return Item(path);
    }

    std::shared_ptr<qrt7700::USB2440QRTDataLog> Item(const std::string& path)
    {
        auto item = std::make_shared<qrt7700::USB2440QRTDataLog>();
        item->FileName(path);
        item->Loc(m_source);
        return item;
    }

    // A description with nothing enabled, to switch on what a case needs.
    static mkdat::DatDescription Bare()
    {
        mkdat::DatDescription description;
        for (auto& analog : description.analog)
            analog.enabled = false;
        description.onTrigger = false;
        description.onButtonPress = false;
        return description;
    }

    TempTree m_tree;
    std::shared_ptr<Repository> m_destination;
    std::shared_ptr<Location> m_source;
    std::time_t m_created = 1273219200;  // 2010-05-07 08:00:00 UTC
};

} // namespace vtx::test

#pragma once

#include "logger/KDL.h"
#include "logger/USB2440QRTDevice.h"
#include "platform/SimulatedLogger.h"

#include "../support/TempTree.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

// A throw-away state folder of simulated loggers with the stand-in library
// pointed at it. Every logger location must be gone by the end of a test: the
// fixture checks that every board number is free again.
class SimulatedLoggers : public ::testing::Test {
protected:
    using Device = vtx::qrt7700::USB2440QRTDevice;

    void SetUp() override
    {
        ::setenv(vtx::SimulatedLogger::StateFolderVariable, m_folder.c_str(), 1);
    }

    void TearDown() override
    {
        EXPECT_EQ(Device::AvailableBdNums.size(), static_cast<std::size_t>(Device::BoardCount));
        EXPECT_TRUE(Device::ClaimedBdNums.empty());
        // The library's bindings outlive the test; leave every board free.
        for (std::int32_t board = 0; board < Device::BoardCount; ++board)
            vtx::KDL::Instance().DeleteBoard(board);
        ::unsetenv(vtx::SimulatedLogger::StateFolderVariable);
    }

    vtx::SimulatedLogger Attach(const char* name, std::uint16_t productId, const char* serialNumber)
    {
        vtx::SimulatedLogger logger = vtx::SimulatedLogger::Make(name, productId, serialNumber);
        EXPECT_TRUE(logger.Save(m_folder));
        return logger;
    }

    void Change(vtx::SimulatedLogger& logger, const char* key, const std::string& value)
    {
        ASSERT_TRUE(logger.Set(key, value));
        ASSERT_TRUE(logger.Save(m_folder));
    }

    // True when the library has the board bound to an attached logger.
    static bool Bound(std::int32_t board)
    {
        return vtx::KDL::Instance()
            .GetConfig(vtx::KDL::InfoClass, board, vtx::KDL::DeviceNumber, vtx::KDL::ItemProductId)
            .has_value();
    }

    // The logger's memory as stored by the simulation, read past the library.
    std::vector<std::uint8_t> Memory(const vtx::SimulatedLogger& logger, std::uint32_t address, std::size_t count)
    {
        std::ifstream file(logger.MemoryPath(m_folder), std::ios::binary);
        std::vector<std::uint8_t> bytes(count, 0);
        file.seekg(address);
        file.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(count));
        return bytes;
    }

    void StoreMemory(const vtx::SimulatedLogger& logger, std::uint32_t address, const std::vector<std::uint8_t>& bytes)
    {
        const std::string path = logger.MemoryPath(m_folder);
        if (!std::filesystem::exists(path)) {
            std::ofstream(path, std::ios::binary).close();
            std::filesystem::resize_file(path, vtx::SimulatedLogger::MemorySize);
        }
        std::fstream file(path, std::ios::binary | std::ios::in | std::ios::out);
        file.seekp(address);
        file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        ASSERT_TRUE(file.flush());
    }

    vtx::test::TempTree m_states;
    const std::string m_folder = m_states.Root();
};

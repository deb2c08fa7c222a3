#pragma once

#include "platform/SimulatedLogger.h"

#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>

namespace vtx::sim {

// The stand-in driver library's state: which simulated logger each board
// number is bound to. Every call reads the logger's definition again, so a
// logger detached (or given a failure) from outside takes effect at once.
class SimDriver {
public:
    // Codes the library answers with; every failure is non-zero.
    enum Code : std::int32_t {
        Ok = 0,
        BoardNotBound = 1,
        NoSuchLogger = 2,
        BadArgument = 3,
        UnknownItem = 4,
        InjectedFailure = 5,
        MemoryError = 6,
        BufferTooSmall = 7,
    };

    static SimDriver& Instance();

    std::int32_t AddBoard(std::int32_t board, std::int32_t deviceType);
    std::int32_t DeleteBoard(std::int32_t board);
    std::int32_t GetConfig(std::int32_t infoClass, std::int32_t board, std::int32_t device, std::int32_t item,
                           std::int32_t* value);
    std::int32_t GetConfigString(std::int32_t infoClass, std::int32_t board, std::int32_t device,
                                 std::int32_t item, char* buffer, std::int32_t* length);
    std::int32_t SetConfig(std::int32_t infoClass, std::int32_t board, std::int32_t device, std::int32_t item,
                           std::int32_t value);
    std::int32_t ReadMem(std::int32_t board, std::uint32_t memType, void* buffer, std::uint32_t address,
                         std::uint32_t count);
    std::int32_t WriteMem(std::int32_t board, std::uint32_t memType, const void* buffer, std::uint32_t address,
                          std::uint32_t count);
    std::int32_t InWord(std::int32_t board, std::int32_t port);

private:
    struct Binding {
        std::string folder;
        std::string name;
    };

    // The attached logger bound to the board, read afresh; empty when there is none.
    std::optional<SimulatedLogger> Bound(std::int32_t board, std::string* folder = nullptr) const;
    std::int32_t CheckConfigCall(std::int32_t infoClass, std::int32_t device) const;
    std::int32_t AccessMemory(std::int32_t board, std::uint32_t memType, void* buffer, std::uint32_t address,
                              std::uint32_t count, bool write);

    std::mutex m_mutex;
    std::map<std::int32_t, Binding> m_boards;
};

} // namespace vtx::sim

#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace vtx {

// The logger maker's driver library (libkdw32.so), loaded at run time once per
// process and kept loaded until it ends. Each member calls the library function
// of the same name with a "kd" prefix. A library or function that could not be
// found makes only the members that need it fail, for the rest of the run.
// Every code is 0 for success and anything else for failure.
class KDL {
public:
    // Values the library understands.
    static constexpr std::int32_t InfoClass = 2;
    static constexpr std::int32_t DeviceNumber = 0;
    static constexpr std::uint32_t MemoryType = 1;
    static constexpr std::int32_t ItemProductId = 1;
    static constexpr std::int32_t ItemFirmwareVersion = 170;
    static constexpr std::int32_t ItemSerialNumber = 272;
    static constexpr std::int32_t ItemClock = 296;
    static constexpr std::int32_t ItemUniqueId = 298;
    static constexpr std::int32_t PortFpgaVersion = 96;

    // The code of a call that never reached the library: its function is
    // missing, or the buffer is larger than the library can take.
    static constexpr std::int32_t NotCalled = -1;
    // Environment variable naming the library file; without it the library is
    // looked for where the program's files are (ProgramFiles), then on the
    // library search path.
    static constexpr const char* PathVariable = "TALLIX_KDL_PATH";
    static constexpr const char* LibraryName = "libkdw32.so";

    // The one instance; the first call loads the library.
    static KDL& Instance();

    KDL(const KDL&) = delete;
    KDL& operator=(const KDL&) = delete;

    // Binds the board number to an attached logger of that device type (a product id).
    std::int32_t AddBoard(std::int32_t board, std::int32_t deviceType);
    std::int32_t DeleteBoard(std::int32_t board);
    // An item's 32-bit value; empty when the call fails.
    std::optional<std::int32_t> GetConfig(std::int32_t infoClass, std::int32_t board, std::int32_t device,
                                          std::int32_t item);
    // An item's text, read into a zeroed buffer of bufferSize bytes. Empty when
    // the call fails or the library did not end the text within the buffer:
    // such a text may have been cut off, so it is not trusted.
    std::optional<std::string> GetConfigString(std::int32_t infoClass, std::int32_t board, std::int32_t device,
                                               std::int32_t item, std::size_t bufferSize);
    std::int32_t SetConfig(std::int32_t infoClass, std::int32_t board, std::int32_t device, std::int32_t item,
                           std::int32_t value);
    // Copies buffer.size() bytes of the logger's memory from address into buffer.
    std::int32_t ReadMem(std::int32_t board, std::uint32_t memType, std::span<std::uint8_t> buffer,
                         std::uint32_t address);
    // Writes the buffer's bytes into the logger's memory at address.
    std::int32_t WriteMem(std::int32_t board, std::uint32_t memType, std::span<const std::uint8_t> buffer,
                          std::uint32_t address);
    // A port's 16-bit value. The library has no failure code for it; empty only
    // when the library or its function is missing.
    std::optional<std::uint16_t> InWord(std::int32_t board, std::int32_t port);

private:
    using ErrHandlingFn = std::int32_t (*)(std::int32_t, std::int32_t);
    using AddBoardFn = std::int32_t (*)(std::int32_t, std::int32_t, std::int32_t, std::int32_t, std::int32_t,
                                        std::int32_t, std::int32_t, std::int32_t);
    using DeleteBoardFn = std::int32_t (*)(std::int32_t);
    using GetConfigFn = std::int32_t (*)(std::int32_t, std::int32_t, std::int32_t, std::int32_t, std::int32_t*);
    using GetConfigStringFn = std::int32_t (*)(std::int32_t, std::int32_t, std::int32_t, std::int32_t, char*,
                                               std::int32_t*);
    using SetConfigFn = std::int32_t (*)(std::int32_t, std::int32_t, std::int32_t, std::int32_t, std::int32_t);
    using MemFn = std::int32_t (*)(std::int32_t, std::uint32_t, void*, std::uint32_t, std::uint32_t);
    using InWordFn = std::int32_t (*)(std::int32_t, std::int32_t);

    KDL();
    ~KDL() = default;

    void* m_module = nullptr;
    ErrHandlingFn m_errHandling = nullptr;
    AddBoardFn m_addBoard = nullptr;
    DeleteBoardFn m_deleteBoard = nullptr;
    GetConfigFn m_getConfig = nullptr;
    GetConfigStringFn m_getConfigString = nullptr;
    SetConfigFn m_setConfig = nullptr;
    MemFn m_readMem = nullptr;
    MemFn m_writeMem = nullptr;
    InWordFn m_inWord = nullptr;
};

} // namespace vtx

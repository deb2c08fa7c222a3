// The stand-in driver library's C entry points. Only these are exported (see
// kdw32.map); everything else in the library stays hidden.
#include "SimDriver.h"

#include <cstdint>

// C linkage keeps the symbol names unmangled, and default visibility exports them while the rest
// of the library is built hidden.
#define KDW32_EXPORT extern "C" __attribute__((visibility("default")))

using vtx::sim::SimDriver;

// Both arguments are ignored, and the answer is always Ok.
KDW32_EXPORT std::int32_t kdErrHandling(std::int32_t, std::int32_t)
{
    // The simulated library never shows messages or stops the program, whatever is asked.
    return SimDriver::Ok;
}

// The six trailing arguments are ignored; only the board number and device type reach AddBoard.
KDW32_EXPORT std::int32_t kdAddBoard(std::int32_t board, std::int32_t deviceType, std::int32_t, std::int32_t,
                                     std::int32_t, std::int32_t, std::int32_t, std::int32_t)
{
    return SimDriver::Instance().AddBoard(board, deviceType);
}

KDW32_EXPORT std::int32_t kdDeleteBoard(std::int32_t board)
{
    // Each entry point forwards to the one SimDriver instance, whose mutex makes calls from
    // different threads run one at a time.
    return SimDriver::Instance().DeleteBoard(board);
}

KDW32_EXPORT std::int32_t kdGetConfig(std::int32_t infoClass, std::int32_t board, std::int32_t device,
                                      std::int32_t item, std::int32_t* value)
{
    return SimDriver::Instance().GetConfig(infoClass, board, device, item, value);
}

KDW32_EXPORT std::int32_t kdGetConfigString(std::int32_t infoClass, std::int32_t board, std::int32_t device,
                                            std::int32_t item, char* buffer, std::int32_t* length)
{
    // On return, *length holds the text's length without its terminator, except for a logger
    // marked unterminated.
    return SimDriver::Instance().GetConfigString(infoClass, board, device, item, buffer, length);
}

KDW32_EXPORT std::int32_t kdSetConfig(std::int32_t infoClass, std::int32_t board, std::int32_t device,
                                      std::int32_t item, std::int32_t value)
{
    return SimDriver::Instance().SetConfig(infoClass, board, device, item, value);
}

KDW32_EXPORT std::int32_t kdReadMem(std::int32_t board, std::uint32_t memType, void* buffer, std::uint32_t address,
                                    std::uint32_t count)
{
    return SimDriver::Instance().ReadMem(board, memType, buffer, address, count);
}

KDW32_EXPORT std::int32_t kdWriteMem(std::int32_t board, std::uint32_t memType, void* buffer, std::uint32_t address,
                                     std::uint32_t count)
{
    // The buffer is only read here, and WriteMem takes it as const.
    return SimDriver::Instance().WriteMem(board, memType, buffer, address, count);
}

KDW32_EXPORT std::int32_t kdInWord(std::int32_t board, std::int32_t port)
{
    // The result is the word itself, not a Code, so 0 also stands for an unbound board or an
    // unknown port.
    return SimDriver::Instance().InWord(board, port);
}

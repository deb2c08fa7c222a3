/*
 * Loads the logger driver library with dlopen and binds its functions by dlsym into the single KDL
 * object, built on the first Instance call. The constructor resolves every symbol, then sets the
 * library's error handling before any other call can reach it. Each wrapper checks its function
 * pointer and returns NotCalled or an empty optional when that pointer is null, so a library that
 * failed to load shows up as failing calls, not as a crash.
 */
#include "logger/KDL.h"

#include "platform/PathText.h"
#include "platform/ProgramFiles.h"

#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <limits>
#include <vector>

namespace vtx {

namespace {

// A set, non-empty variable is the only place tried, even if loading that file fails. RTLD_NOW
// makes unresolved symbols fail at load time, and RTLD_LOCAL keeps the library's symbols out of
// global lookup. The result is null when loading fails.
void* OpenLibrary()
{
    if (const char* path = std::getenv(KDL::PathVariable); path && *path)
        return ::dlopen(path, RTLD_NOW | RTLD_LOCAL);
    const std::string folder = ProgramFiles::FolderHolding(KDL::LibraryName, ProgramFiles::Kind::Library);
    if (!folder.empty())
        return ::dlopen(PathText::Join(folder, KDL::LibraryName).c_str(), RTLD_NOW | RTLD_LOCAL);
    return ::dlopen(KDL::LibraryName, RTLD_NOW | RTLD_LOCAL);
}

template <typename Fn>
Fn Resolve(void* module, const char* name)
{
    // A null module gives null pointers without calling dlsym; a missing symbol also gives null.
    return module ? reinterpret_cast<Fn>(::dlsym(module, name)) : nullptr;
}

// The library takes byte counts as 32-bit unsigned values, so a larger span would be cut short;
// such a span is refused.
bool FitsCount(std::size_t size)
{
    return size <= std::numeric_limits<std::uint32_t>::max();
}

} // namespace

KDL& KDL::Instance()
{
    // Never unloaded: the library stays until the process ends.
    static KDL instance;
    return instance;
}

KDL::KDL()
    : m_module(OpenLibrary())
{
    m_errHandling = Resolve<ErrHandlingFn>(m_module, "kdErrHandling");
    m_addBoard = Resolve<AddBoardFn>(m_module, "kdAddBoard");
    m_deleteBoard = Resolve<DeleteBoardFn>(m_module, "kdDeleteBoard");
    m_getConfig = Resolve<GetConfigFn>(m_module, "kdGetConfig");
    m_getConfigString = Resolve<GetConfigStringFn>(m_module, "kdGetConfigString");
    m_setConfig = Resolve<SetConfigFn>(m_module, "kdSetConfig");
    m_readMem = Resolve<MemFn>(m_module, "kdReadMem");
    m_writeMem = Resolve<MemFn>(m_module, "kdWriteMem");
    m_inWord = Resolve<InWordFn>(m_module, "kdInWord");
    // Errors are to come back as codes only: no messages, no stopping the program.
    if (m_errHandling)
        m_errHandling(0, 0);
}

std::int32_t KDL::AddBoard(std::int32_t board, std::int32_t deviceType)
{
    // The six further arguments of the library function are always passed as 0.
    return m_addBoard ? m_addBoard(board, deviceType, 0, 0, 0, 0, 0, 0) : NotCalled;
}

std::int32_t KDL::DeleteBoard(std::int32_t board)
{
    return m_deleteBoard ? m_deleteBoard(board) : NotCalled;
}

std::optional<std::int32_t> KDL::GetConfig(std::int32_t infoClass, std::int32_t board, std::int32_t device,
                                           std::int32_t item)
{
    std::int32_t value = 0;
    // The value is only trusted when the library returns 0.
    if (!m_getConfig || m_getConfig(infoClass, board, device, item, &value) != 0)
        return std::nullopt;
    return value;
}

std::optional<std::string> KDL::GetConfigString(std::int32_t infoClass, std::int32_t board, std::int32_t device,
                                                std::int32_t item, std::size_t bufferSize)
{
    // The length travels as a signed 32-bit value, so the buffer size must fit one.
    if (!m_getConfigString || bufferSize == 0
        || bufferSize > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max()))
        return std::nullopt;
    std::vector<char> buffer(bufferSize, '\0');
    auto length = static_cast<std::int32_t>(bufferSize);
    if (m_getConfigString(infoClass, board, device, item, buffer.data(), &length) != 0)
        return std::nullopt;
    // strnlen stays within the buffer; with bufferSize 16 and no zero among the 16 bytes, size
    // equals 16 and the text is refused.
    const std::size_t size = ::strnlen(buffer.data(), buffer.size());
    if (size == buffer.size())
        return std::nullopt;
    return std::string(buffer.data(), size);
}

std::int32_t KDL::SetConfig(std::int32_t infoClass, std::int32_t board, std::int32_t device, std::int32_t item,
                            std::int32_t value)
{
    return m_setConfig ? m_setConfig(infoClass, board, device, item, value) : NotCalled;
}

std::int32_t KDL::ReadMem(std::int32_t board, std::uint32_t memType, std::span<std::uint8_t> buffer,
                          std::uint32_t address)
{
    if (!m_readMem || !FitsCount(buffer.size()))
        return NotCalled;
    return m_readMem(board, memType, buffer.data(), address, static_cast<std::uint32_t>(buffer.size()));
}

std::int32_t KDL::WriteMem(std::int32_t board, std::uint32_t memType, std::span<const std::uint8_t> buffer,
                           std::uint32_t address)
{
    if (!m_writeMem || !FitsCount(buffer.size()))
        return NotCalled;
    // The library's parameter is not const, but it only reads the buffer.
    return m_writeMem(board, memType, const_cast<std::uint8_t*>(buffer.data()), address,
                      static_cast<std::uint32_t>(buffer.size()));
}

std::optional<std::uint16_t> KDL::InWord(std::int32_t board, std::int32_t port)
{
    if (!m_inWord)
        return std::nullopt;
    // Only the low 16 bits are kept: a return of 0x12345 gives 0x2345.
    return static_cast<std::uint16_t>(m_inWord(board, port) & 0xFFFF);
}

} // namespace vtx

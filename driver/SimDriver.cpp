/*
 * Simulates the driver library over logger definitions kept in a state folder. AddBoard binds a
 * board number to the first attached, matching and untaken logger. Every other call goes through
 * Bound, which loads that logger's definition again while holding the one mutex. Config calls
 * answer from the definition's fields or from the wall clock, and SetConfig stores a clock offset
 * back through Save. Memory calls read or write a file of MemorySize bytes for each logger, at the
 * address asked. Each call answers with a Code, except InWord, which answers the word itself.
 */
#include "SimDriver.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vtx::sim {

namespace {

// CheckConfigCall accepts only this info class and device, and AccessMemory only this memory type.
constexpr std::int32_t InfoClass = 2;
constexpr std::int32_t DeviceNumber = 0;
constexpr std::uint32_t MemoryType = 1;
constexpr std::int32_t ItemProductId = 1;
constexpr std::int32_t ItemFirmware = 170;
constexpr std::int32_t ItemSerialNumber = 272;
constexpr std::int32_t ItemClock = 296;
constexpr std::int32_t ItemUniqueId = 298;
constexpr std::int32_t PortFpga = 96;

// Opens the logger's memory file, creating it or growing it to full size
// (new bytes read as zero); -1 on failure.
int OpenMemory(const std::string& path)
{
    // O_CREAT lets the first access to a new logger succeed, with every byte reading as zero.
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0)
        return -1;
    struct stat info {};
    // A file longer than MemorySize is left as it is; only a shorter one is grown.
    if (::fstat(fd, &info) != 0
        || (info.st_size < static_cast<off_t>(SimulatedLogger::MemorySize)
            && ::ftruncate(fd, SimulatedLogger::MemorySize) != 0)) {
        ::close(fd);
        return -1;
    }
    return fd;
}

bool TransferAll(int fd, char* data, std::uint32_t address, std::uint32_t count, bool write)
{
    std::uint32_t done = 0;
    while (done < count) {
        const off_t offset = static_cast<off_t>(address) + done;
        const ssize_t n = write ? ::pwrite(fd, data + done, count - done, offset)
                                : ::pread(fd, data + done, count - done, offset);
        // A call interrupted by a signal before it moved any bytes is retried.
        if (n < 0 && errno == EINTR)
            continue;
        // Zero bytes, as at end of file, counts as a failure, so the loop cannot spin without
        // progress.
        if (n <= 0)
            return false;
        // A partial transfer moves on by what was done. With count 4096 and a first pread of 1024,
        // the next one starts at address+1024 for 3072 bytes.
        done += static_cast<std::uint32_t>(n);
    }
    return true;
}

} // namespace

SimDriver& SimDriver::Instance()
{
    // A function-local static is built on first use and shared by every exported entry point.
    static SimDriver driver;
    return driver;
}

std::optional<SimulatedLogger> SimDriver::Bound(std::int32_t board, std::string* folder) const
{
    const auto binding = m_boards.find(board);
    if (binding == m_boards.end())
        return std::nullopt;
    // Loaded again on each call. A logger detached since it was bound makes the board answer as
    // unbound, although the binding stays in m_boards.
    auto logger = SimulatedLogger::Load(binding->second.folder, binding->second.name);
    if (!logger || !logger->attached)
        return std::nullopt;
    if (folder)
        *folder = binding->second.folder;
    return logger;
}

std::int32_t SimDriver::CheckConfigCall(std::int32_t infoClass, std::int32_t device) const
{
    return infoClass == InfoClass && device == DeviceNumber ? Ok : BadArgument;
}

std::int32_t SimDriver::AddBoard(std::int32_t board, std::int32_t deviceType)
{
    std::lock_guard lock(m_mutex);
    if (board < 0)
        return BadArgument;
    // Binding a board that is bound already replaces its old binding.
    m_boards.erase(board);
    const std::string folder = SimulatedLogger::StateFolder();
    if (folder.empty())
        return NoSuchLogger;
    for (const SimulatedLogger& logger : SimulatedLogger::LoadAll(folder)) {
        if (!logger.attached || logger.productId != deviceType || logger.Fails("addboard"))
            continue;
        // A logger already bound to another board from the same folder is skipped, so two boards
        // are not bound to one logger of a folder.
        const bool taken = std::any_of(m_boards.begin(), m_boards.end(), [&](const auto& entry) {
            return entry.second.folder == folder && entry.second.name == logger.name;
        });
        if (taken)
            continue;
        m_boards[board] = Binding{folder, logger.name};
        return Ok;
    }
    return NoSuchLogger;
}

std::int32_t SimDriver::DeleteBoard(std::int32_t board)
{
    std::lock_guard lock(m_mutex);
    // erase returns the number removed: 1 gives Ok, 0 gives BoardNotBound.
    return m_boards.erase(board) ? Ok : BoardNotBound;
}

std::int32_t SimDriver::GetConfig(std::int32_t infoClass, std::int32_t board, std::int32_t device,
                                  std::int32_t item, std::int32_t* value)
{
    std::lock_guard lock(m_mutex);
    // A null value pointer is refused along with a wrong info class or device, before the board is
    // looked up.
    if (CheckConfigCall(infoClass, device) != Ok || !value)
        return BadArgument;
    const auto logger = Bound(board);
    if (!logger)
        return BoardNotBound;
    // Injected failures are checked before the item is known, so even an unknown item can be made
    // to fail.
    if (logger->Fails("getconfig", item))
        return InjectedFailure;
    switch (item) {
    case ItemProductId:
        *value = logger->productId;
        return Ok;
    case ItemFirmware:
        *value = logger->firmware;
        return Ok;
    case ItemClock:
        // The logger counts seconds in 32 bits; the value handed out is its low half.
        *value = static_cast<std::int32_t>(static_cast<std::uint32_t>(std::time(nullptr) + logger->clockOffset));
        return Ok;
    default:
        return UnknownItem;
    }
}

std::int32_t SimDriver::GetConfigString(std::int32_t infoClass, std::int32_t board, std::int32_t device,
                                        std::int32_t item, char* buffer, std::int32_t* length)
{
    std::lock_guard lock(m_mutex);
    if (const std::int32_t code = CheckConfigCall(infoClass, device); code != Ok)
        return code;
    // On input, *length is the buffer's size in bytes, terminator included.
    if (!buffer || !length || *length <= 0)
        return BadArgument;
    const auto logger = Bound(board);
    if (!logger)
        return BoardNotBound;
    if (logger->Fails("getconfigstring", item))
        return InjectedFailure;
    std::string text;
    if (item == ItemSerialNumber)
        text = logger->serialNumber;
    else if (item == ItemUniqueId)
        text = logger->uniqueId;
    else
        return UnknownItem;

    const auto size = static_cast<std::size_t>(*length);
    // The returned length is left at the buffer size in this case.
    if (logger->Unterminated(item)) {
        // A misbehaving logger: the whole buffer filled, no zero byte anywhere.
        std::memset(buffer, '#', size);
        std::memcpy(buffer, text.data(), std::min(size, text.size()));
        return Ok;
    }
    // The terminator needs room: an 8-character text needs a length of at least 9. With 8, the
    // answer is BufferTooSmall and the buffer is left untouched.
    if (text.size() >= size)
        return BufferTooSmall;
    std::memcpy(buffer, text.c_str(), text.size() + 1);
    *length = static_cast<std::int32_t>(text.size());
    return Ok;
}

std::int32_t SimDriver::SetConfig(std::int32_t infoClass, std::int32_t board, std::int32_t device,
                                  std::int32_t item, std::int32_t value)
{
    std::lock_guard lock(m_mutex);
    if (const std::int32_t code = CheckConfigCall(infoClass, device); code != Ok)
        return code;
    std::string folder;
    auto logger = Bound(board, &folder);
    if (!logger)
        return BoardNotBound;
    if (logger->Fails("setconfig", item))
        return InjectedFailure;
    if (item != ItemClock)
        return UnknownItem;
    // The value is read as unsigned 32 bits. Setting 1000 at time T stores the offset 1000−T, so a
    // GetConfig 5 seconds later answers 1005.
    logger->clockOffset = static_cast<std::int64_t>(static_cast<std::uint32_t>(value)) - std::time(nullptr);
    // Only the offset is written back; a failed Save answers MemoryError.
    return logger->Save(folder) ? Ok : MemoryError;
}

std::int32_t SimDriver::AccessMemory(std::int32_t board, std::uint32_t memType, void* buffer,
                                     std::uint32_t address, std::uint32_t count, bool write)
{
    std::lock_guard lock(m_mutex);
    // The range is summed in 64 bits so it cannot wrap. Address 0xFFFFFFFF with count 2 gives
    // 0x100000001, which is refused instead of wrapping to 1. A null buffer passes only with count
    // 0.
    if (memType != MemoryType || (!buffer && count != 0)
        || static_cast<std::uint64_t>(address) + count > SimulatedLogger::MemorySize)
        return BadArgument;
    std::string folder;
    const auto logger = Bound(board, &folder);
    if (!logger)
        return BoardNotBound;
    // Injected failures come before the zero-count shortcut, so an empty transfer can also be made
    // to fail.
    if (logger->Fails(write ? "writemem" : "readmem"))
        return InjectedFailure;
    if (count == 0)
        return Ok;
    // The file is opened and closed on each call; nothing stays open between calls.
    const int fd = OpenMemory(logger->MemoryPath(folder));
    if (fd < 0)
        return MemoryError;
    const bool transferred = TransferAll(fd, static_cast<char*>(buffer), address, count, write);
    // close is always attempted, even after a failed transfer, and a failed close also answers
    // MemoryError.
    const bool closed = ::close(fd) == 0;
    return transferred && closed ? Ok : MemoryError;
}

std::int32_t SimDriver::ReadMem(std::int32_t board, std::uint32_t memType, void* buffer, std::uint32_t address,
                                std::uint32_t count)
{
    return AccessMemory(board, memType, buffer, address, count, false);
}

std::int32_t SimDriver::WriteMem(std::int32_t board, std::uint32_t memType, const void* buffer,
                                 std::uint32_t address, std::uint32_t count)
{
    // AccessMemory only reads from the buffer when writing.
    return AccessMemory(board, memType, const_cast<void*>(buffer), address, count, true);
}

std::int32_t SimDriver::InWord(std::int32_t board, std::int32_t port)
{
    std::lock_guard lock(m_mutex);
    const auto logger = Bound(board);
    // An unbound board and any other port both read as 0, the same as an FPGA value of 0.
    if (!logger || port != PortFpga)
        return 0;
    return logger->fpga;
}

} // namespace vtx::sim

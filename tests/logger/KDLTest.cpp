/*
 * Tests the logger library's singleton against simulated loggers whose state lives as files in a
 * temporary folder. The fixture points the library at that folder through an environment variable,
 * then saves two loggers: alpha of type 239 and beta of type 252. Tests bind board numbers to
 * those loggers, then read items, strings, version words, the clock and memory through the bound
 * boards. Changing a logger's saved keys between calls injects failures, detaches a logger or
 * bends its strings, and the next library call sees the change. TearDown frees every board because
 * the singleton's bindings outlive each test.
 */
#include "logger/KDL.h"
#include "platform/SimulatedLogger.h"

#include "../support/TempTree.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <functional>
#include <iterator>
#include <vector>

using vtx::KDL;
using vtx::SimulatedLogger;

namespace {

// BindAny tries these codes in this order. Board 0 skips 238 and takes alpha at 239; board 1 then
// fails 238 and 239 (alpha is taken) and 250 and 251, and takes beta at 252.
constexpr std::array<std::int32_t, 5> SupportedTypes = {238, 239, 250, 251, 252};
// How many board numbers TearDown releases, whether or not a test bound them.
constexpr std::int32_t Boards = 10;

// Two simulated loggers in a throw-away state folder, the library pointed at it.
class KDLTest : public ::testing::Test {
protected:
    // The variable must be set before any library call or logger save, so that both use the
    // temporary folder.
    void SetUp() override
    {
        ::setenv(SimulatedLogger::StateFolderVariable, m_folder.c_str(), 1);

        // Distinct firmware and FPGA words let ReadsVersionWords tell the two loggers apart;
        // beta's FPGA word stays as Make leaves it, which that test reads as 0.
        m_alpha = SimulatedLogger::Make("alpha", 239, "SN-0001");
        m_alpha.firmware = 0x0105;
        m_alpha.fpga = 0x1A0B;
        m_beta = SimulatedLogger::Make("beta", 252, "SN-0002");
        m_beta.firmware = 0x0123;
        // A failed save aborts the test here rather than showing up later as a failure to bind.
        ASSERT_TRUE(m_alpha.Save(m_folder));
        ASSERT_TRUE(m_beta.Save(m_folder));
    }

    // Board numbers that were never bound are released too; their results are ignored.
    void TearDown() override
    {
        // The library's bindings outlive the test; leave every board free.
        for (std::int32_t board = 0; board < Boards; ++board)
            m_kdl.DeleteBoard(board);
        ::unsetenv(SimulatedLogger::StateFolderVariable);
    }

    // Binds the board to the first logger of any supported type; the type, or 0.
    std::int32_t BindAny(std::int32_t board)
    {
        // The first code that binds wins, so the result depends on the order of SupportedTypes and
        // on which loggers are already bound.
        for (std::int32_t type : SupportedTypes)
            if (m_kdl.AddBoard(board, type) == 0)
                return type;
        return 0;
    }

    // Reads the unique-id string of a bound board into a 512-byte buffer; an empty optional means
    // the call failed.
    std::optional<std::string> UniqueId(std::int32_t board)
    {
        return m_kdl.GetConfigString(KDL::InfoClass, board, KDL::DeviceNumber, KDL::ItemUniqueId, 512);
    }

    // Reads one integer information item of the board; empty when the board is unbound, the logger
    // detached, the item unknown or a failure injected.
    std::optional<std::int32_t> Item(std::int32_t board, std::int32_t item)
    {
        return m_kdl.GetConfig(KDL::InfoClass, board, KDL::DeviceNumber, item);
    }

    // Saving right after Set is what makes the change visible to the library's next call on that
    // logger.
    void Change(SimulatedLogger& logger, const char* key, const char* value)
    {
        ASSERT_TRUE(logger.Set(key, value));
        ASSERT_TRUE(logger.Save(m_folder));
    }

    // A reference to the process-wide instance, so bindings made in one test remain for the next
    // unless TearDown clears them.
    KDL& m_kdl = KDL::Instance();
    vtx::test::TempTree m_tree;
    // Declared after m_tree, so the tree already exists when its root is read here.
    const std::string m_folder = m_tree.Root();
    SimulatedLogger m_alpha;
    SimulatedLogger m_beta;
};

// The product id in a device path, as the search reads it after "pid_".
std::int32_t ProductIdOf(const std::string& path)
{
    // Example: a path containing "pid_00fc" yields 0xFC = 252, because strtoul reads hex digits up
    // to the first non-hex character. A path without "pid_" gives 0.
    const auto at = path.find("pid_");
    return at == std::string::npos ? 0 : static_cast<std::int32_t>(std::strtoul(path.c_str() + at + 4, nullptr, 16));
}

// Two header bytes, then two bytes per word. For 120 words the first byte is 240 (the low 8 bits
// of 120 × 2), the second is 120 >> 7 = 0, and the buffer is 2 + 240 = 242 bytes. Word 0 is
// written as 1 and 0xA0, word 1 as 8 and 0xA1.
std::vector<std::uint8_t> ImageBuffer(std::size_t words)
{
    std::vector<std::uint8_t> bytes = {static_cast<std::uint8_t>(words * 2), static_cast<std::uint8_t>(words >> 7)};
    for (std::size_t i = 0; i < words; ++i) {
        bytes.push_back(static_cast<std::uint8_t>(i * 7 + 1));
        bytes.push_back(static_cast<std::uint8_t>(0xA0 ^ i));
    }
    return bytes;
}

} // namespace

TEST_F(KDLTest, BindsTwoAttachedLoggersOnBoardsZeroAndOne)
{
    EXPECT_EQ(BindAny(0), 239);
    EXPECT_EQ(BindAny(1), 252);
    // Board 2 finds nothing because alpha and beta are the only attached loggers and both are
    // bound.
    EXPECT_EQ(BindAny(2), 0) << "a logger bound to one board is not bound again";

    EXPECT_EQ(UniqueId(0), m_alpha.uniqueId);
    EXPECT_EQ(UniqueId(1), m_beta.uniqueId);
    // The unique id is at least 16 characters long and starts with '/'.
    EXPECT_GE(m_alpha.uniqueId.size(), 16u);
    EXPECT_EQ(m_alpha.uniqueId.front(), '/');
    EXPECT_EQ(Item(0, KDL::ItemProductId), 239);
    EXPECT_EQ(Item(1, KDL::ItemProductId), 252);
    EXPECT_EQ(m_kdl.GetConfigString(KDL::InfoClass, 1, KDL::DeviceNumber, KDL::ItemSerialNumber, 25), "SN-0002");

    // A released board number can bind again, and finds the logger it let go.
    EXPECT_EQ(m_kdl.DeleteBoard(0), 0);
    // After DeleteBoard the item read fails, which shows the binding is gone.
    EXPECT_FALSE(Item(0, KDL::ItemProductId));
    EXPECT_EQ(BindAny(0), 239);
    EXPECT_EQ(UniqueId(0), m_alpha.uniqueId);
}

// Binds by the product id parsed from beta's path, then checks that a second board cannot share
// that logger and that an absent type fails.
TEST_F(KDLTest, FindsTheLoggerOfADevicePath)
{
    EXPECT_EQ(ProductIdOf(m_beta.uniqueId), 252);
    EXPECT_EQ(ProductIdOf(m_alpha.uniqueId), 239);
    ASSERT_EQ(m_kdl.AddBoard(0, ProductIdOf(m_beta.uniqueId)), 0);
    EXPECT_EQ(UniqueId(0), m_beta.uniqueId);
    EXPECT_NE(m_kdl.AddBoard(1, 252), 0) << "the only 252 logger is bound already";
    EXPECT_NE(m_kdl.AddBoard(1, 250), 0) << "no such logger attached";
}

// Alpha is written and read back at 0x36000; beta must stay zero there, and alpha's memory file
// must hold the same bytes at that offset.
TEST_F(KDLTest, MemoryIsWrittenAndReadBackByteExactlyAndPersisted)
{
    ASSERT_EQ(BindAny(0), 239);
    ASSERT_EQ(BindAny(1), 252);

    const std::vector<std::uint8_t> image = ImageBuffer(120);
    ASSERT_EQ(image.size(), 242u);
    ASSERT_EQ(image[0], 240);
    ASSERT_EQ(m_kdl.WriteMem(0, KDL::MemoryType, image, 0x36000), 0);

    // Filled with 0x55 so that a read which left the buffer untouched cannot pass as a zero or
    // image read.
    std::vector<std::uint8_t> back(image.size(), 0x55);
    ASSERT_EQ(m_kdl.ReadMem(0, KDL::MemoryType, back, 0x36000), 0);
    EXPECT_EQ(back, image);

    // An odd count and the last bytes of memory read like any other.
    std::vector<std::uint8_t> odd(3);
    ASSERT_EQ(m_kdl.ReadMem(0, KDL::MemoryType, odd, 0x36001), 0);
    EXPECT_EQ(odd, std::vector<std::uint8_t>(image.begin() + 1, image.begin() + 4));
    std::vector<std::uint8_t> tail(2, 0x55);
    // The last two bytes of memory have never been written and read as zero.
    EXPECT_EQ(m_kdl.ReadMem(0, KDL::MemoryType, tail, SimulatedLogger::MemorySize - 2), 0);
    EXPECT_EQ(tail, std::vector<std::uint8_t>(2, 0));

    // The other logger's memory is its own.
    std::vector<std::uint8_t> other(image.size(), 0x55);
    ASSERT_EQ(m_kdl.ReadMem(1, KDL::MemoryType, other, 0x36000), 0);
    EXPECT_EQ(other, std::vector<std::uint8_t>(image.size(), 0));

    // The memory outlives the process: it is the logger's file.
    std::ifstream file(m_alpha.MemoryPath(m_folder), std::ios::binary);
    // The file is exactly MemorySize bytes, so offsets in it match the addresses passed to ReadMem
    // and WriteMem.
    const std::vector<char> stored{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    ASSERT_EQ(stored.size(), SimulatedLogger::MemorySize);
    EXPECT_TRUE(std::equal(image.begin(), image.end(), stored.begin() + 0x36000,
                           [](std::uint8_t a, char b) { return a == static_cast<std::uint8_t>(b); }));
}

// Each call is refused. Four bytes at MemorySize − 2 run two bytes past the end. At 0xFFFFFFFE the
// end address passes 32 bits. Memory type 2 is not the memory type, and board 5 was never bound.
TEST_F(KDLTest, RefusesMemoryAccessOutsideTheLoggersMemory)
{
    ASSERT_EQ(BindAny(0), 239);
    std::vector<std::uint8_t> bytes(4);
    EXPECT_NE(m_kdl.ReadMem(0, KDL::MemoryType, bytes, SimulatedLogger::MemorySize - 2), 0);
    EXPECT_NE(m_kdl.WriteMem(0, KDL::MemoryType, bytes, 0xFFFFFFFE), 0);
    EXPECT_NE(m_kdl.ReadMem(0, 2, bytes, 0x36000), 0);
    EXPECT_NE(m_kdl.ReadMem(5, KDL::MemoryType, bytes, 0x36000), 0) << "board 5 is not bound";
}

TEST_F(KDLTest, ReadsVersionWords)
{
    ASSERT_EQ(BindAny(0), 239);
    ASSERT_EQ(BindAny(1), 252);
    EXPECT_EQ(Item(0, KDL::ItemFirmwareVersion), 0x0105);
    EXPECT_EQ(m_kdl.InWord(0, KDL::PortFpgaVersion), 0x1A0B);
    EXPECT_EQ(Item(1, KDL::ItemFirmwareVersion), 0x0123);
    // Beta's FPGA word was never set in SetUp.
    EXPECT_EQ(m_kdl.InWord(1, KDL::PortFpgaVersion), 0);
}

// The clock item is seconds since the epoch, read as unsigned 32 bits; setting it stores an offset
// from the host clock in the logger's state.
TEST_F(KDLTest, ReadsAndSetsTheClock)
{
    ASSERT_EQ(BindAny(0), 239);
    const auto now = static_cast<std::int64_t>(std::time(nullptr));
    const auto clock = Item(0, KDL::ItemClock);
    ASSERT_TRUE(clock);
    // A 2-second tolerance covers the time between reading the host clock and reading the item.
    EXPECT_NEAR(static_cast<double>(static_cast<std::uint32_t>(*clock)), static_cast<double>(now), 2);

    // The clock counts 32 unsigned bits; a value past 2038 comes back as it was set.
    for (const std::uint32_t set : {static_cast<std::uint32_t>(now - 86400), 0x80000010u}) {
        // 0x80000010 exceeds the int32 range, so the cast passes it as a negative value; reading
        // it back as uint32 gives the original number.
        ASSERT_EQ(m_kdl.SetConfig(KDL::InfoClass, 0, KDL::DeviceNumber, KDL::ItemClock, static_cast<std::int32_t>(set)),
                  0);
        const auto read = Item(0, KDL::ItemClock);
        ASSERT_TRUE(read);
        EXPECT_NEAR(static_cast<double>(static_cast<std::uint32_t>(*read)), static_cast<double>(set), 2);
    }
    // The logger keeps its clock: the offset is stored with it.
    const auto stored = SimulatedLogger::Load(m_folder, "alpha");
    ASSERT_TRUE(stored);
    // The offset is that of the last value set in the loop, 0x80000010 minus the host time when it
    // was set.
    EXPECT_NEAR(static_cast<double>(stored->clockOffset), static_cast<double>(0x80000010LL - now), 2);
}

TEST_F(KDLTest, ReportsEachInjectedFailureAsFailure)
{
    // fail is the value stored under the logger's "fail" key; failed runs the call and returns
    // true when it failed.
    struct Case {
        const char* fail;
        std::function<bool()> failed;
    };
    std::vector<std::uint8_t> bytes(2);
    const std::vector<Case> cases = {
        {"readmem", [&] { return m_kdl.ReadMem(0, KDL::MemoryType, bytes, 0x36000) != 0; }},
        {"writemem", [&] { return m_kdl.WriteMem(0, KDL::MemoryType, bytes, 0x36000) != 0; }},
        {"getconfig", [&] { return !Item(0, KDL::ItemProductId); }},
        {"getconfig:170", [&] { return !Item(0, KDL::ItemFirmwareVersion) && Item(0, KDL::ItemClock); }},
        {"getconfigstring:298", [&] { return !UniqueId(0); }},
        {"getconfigstring:272",
         [&] {
             return !m_kdl.GetConfigString(KDL::InfoClass, 0, KDL::DeviceNumber, KDL::ItemSerialNumber, 25)
                 && UniqueId(0);
         }},
        {"setconfig:296",
         [&] { return m_kdl.SetConfig(KDL::InfoClass, 0, KDL::DeviceNumber, KDL::ItemClock, 5) != 0; }},
    };
    // The board is bound before any failure is injected, so every case runs against a bound
    // logger.
    ASSERT_EQ(BindAny(0), 239);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fail);
        Change(m_alpha, "fail", c.fail);
        EXPECT_TRUE(c.failed());
        // An empty "fail" value clears the injected failure.
        Change(m_alpha, "fail", "");
        EXPECT_FALSE(c.failed()) << "the same call succeeds without the failure";
    }
}

TEST_F(KDLTest, ALoggerThatFailsToBindIsPassedOver)
{
    // Both loggers now have type 239. Alpha refuses to bind, so the search must move on to beta.
    m_beta.productId = 239;
    ASSERT_TRUE(m_beta.Save(m_folder));
    Change(m_alpha, "fail", "addboard");
    ASSERT_EQ(m_kdl.AddBoard(0, 239), 0);
    EXPECT_EQ(UniqueId(0), m_beta.uniqueId);
    // No 239 logger remains: alpha still fails to bind and beta is already bound to board 0.
    EXPECT_NE(m_kdl.AddBoard(1, 239), 0);
}

TEST_F(KDLTest, UnterminatedStringsAreRefusedAndShortIdsReadAsTheyAre)
{
    // Alpha returns unterminated text for the two numbers that the failure cases use for the
    // serial number and the unique id; beta gets a unique id shorter than 16 characters.
    Change(m_alpha, "unterminated", "272 298");
    Change(m_beta, "unique-id", "/short");
    ASSERT_EQ(BindAny(0), 239);
    ASSERT_EQ(BindAny(1), 252);
    EXPECT_FALSE(UniqueId(0));
    EXPECT_FALSE(m_kdl.GetConfigString(KDL::InfoClass, 0, KDL::DeviceNumber, KDL::ItemSerialNumber, 25));
    // The search, not the library, rejects a unique id of fewer than 16 characters.
    EXPECT_EQ(UniqueId(1), "/short");
    // A buffer too small for the text is a failure of the call, not a cut text.
    EXPECT_FALSE(m_kdl.GetConfigString(KDL::InfoClass, 1, KDL::DeviceNumber, KDL::ItemSerialNumber, 4));
}

// Wrong class, device number or item fail on a bound board. Detaching alpha then fails calls on
// its board and keeps it from binding anew, and without a state folder nothing binds.
TEST_F(KDLTest, DetachedLoggersAndWrongArgumentsFail)
{
    ASSERT_EQ(BindAny(0), 239);
    EXPECT_FALSE(Item(0, 999)) << "unknown item";
    EXPECT_FALSE(m_kdl.GetConfig(1, 0, KDL::DeviceNumber, KDL::ItemProductId)) << "information class";
    EXPECT_FALSE(m_kdl.GetConfig(KDL::InfoClass, 0, 1, KDL::ItemProductId)) << "device number";

    Change(m_alpha, "attached", "0");
    EXPECT_FALSE(Item(0, KDL::ItemProductId));
    std::vector<std::uint8_t> bytes(2);
    EXPECT_NE(m_kdl.ReadMem(0, KDL::MemoryType, bytes, 0x36000), 0);
    EXPECT_NE(m_kdl.AddBoard(1, 239), 0);

    ::unsetenv(SimulatedLogger::StateFolderVariable);
    // With the variable unset, no code in SupportedTypes finds a logger.
    EXPECT_EQ(BindAny(1), 0) << "without a state folder no logger is attached";
}

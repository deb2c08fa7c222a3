#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace mkdat {

// One analog input as the file's header describes it. Codes are kept as plain
// numbers so a fixture can also carry codes no logger would write.
struct AnalogChannel {
    std::string label;          // "AI<n>" by default
    bool enabled = false;
    bool mct = false;           // takes part in the multi-channel trigger
    bool differential = false;
    int range = 1;              // 0 +-30 V, 1 +-10 V, 2 +-5 V, 3 +-1 V (4 bits in the file)
    int units = 0;              // 0 counts, 1 volts, 2 millivolts (8 bits in the file)
    uint16_t mctThresh = 0x8000;
    uint16_t mctHyst = 0x8000;
    uint16_t mctType = 4;       // rising edge
};

struct CounterChannel {
    std::string label;          // "CTR<n>" by default
    bool enabled = false;
    int mode = 1;               // 1 counter, 2 period, 3 pulse width, 4 timing, 5 encoder, 33 up/down
    int option = 1;             // totalize
    int zOption = 0;            // ignore Z
    int ticks = 2;              // 20 ns
    int moduloMode = 0;         // rollover
    bool aFalling = false;
    bool bFalling = false;
    bool zFalling = false;
    bool debounce = false;
    int debounceTime = 0;       // 0..15
    bool debounceBeforeStable = false;
    uint32_t moduloN = 0xFFFFFFFF;
    bool twoWords = true;       // 32-bit value: two scan-list entries, two words per scan
    int format = 0;             // 0 decimal, 4 hexadecimal (8 bits in the file)
    bool freeRun = false;
};

struct DigitalPort {
    std::string label = "DI0";
    bool enabled = false;
    int format = 4;             // 0 decimal, 4 hex, 8 binary, 16 bitwise (8 bits in the file)
};

// Calibration factors are single-precision floats in the file.
struct CalPair {
    float slope = 1.0f;
    float offset = 0.0f;
};

struct EventRecord {
    uint16_t value = 0;         // port state of a digital event
    uint32_t milliseconds = 0;  // after the event file's creation
    uint16_t flags = 0;         // bit 0 digital, bit 1 trigger, bit 2 button press
};

enum class ScanPattern {
    Ramp,      // scan k holds k in every one-word value and k as 32 bits in two-word counters
    Random,    // every word from a seeded generator
    Constant,  // every value holds `constant` (two-word counters all 32 bits of it)
};

// Everything a synthetic data file and its event file carry. The defaults
// are those of a new logger record (8 differential analog inputs on +-10 V
// in counts, 10000 scans at 10 kHz, no trigger), recorded by a logger of
// product id 239, with a ramp as scan data.
struct DatDescription {
    DatDescription();

    // Settings image
    uint16_t deviceType = 239;
    uint16_t compatibility = 7;
    std::string guid = "{6D2C3E84-5A1B-4F0C-9E27-1B8A4D3F6C50}";
    std::string name;
    std::string notes;          // cut into chunks of 253 bytes
    std::array<AnalogChannel, 16> analog;
    std::array<CounterChannel, 4> counters;
    DigitalPort digital;

    // Scan counts are written as given, whatever the trigger.
    uint32_t preScanCount = 0;
    uint32_t postScanCount = 10000;
    bool externalPacing = false;
    uint16_t extPacerDivisor = 1;
    bool risingEdgeExtClock = true;
    double prePacerRate = 10000.0;
    double postPacerRate = 10000.0;
    bool sourcePacer = false;

    int trigType = 0;           // 0 immediate, 1 digital, 2 single analog, 3 multi-channel, 5 pattern
    bool trigFalling = false;
    bool trigLevelSensitive = false;
    bool trigLowV = true;
    uint16_t trigA = 2048;
    uint16_t trigB = 2048;
    bool mctAnd = false;
    uint16_t trigPatternMask = 0;
    uint16_t trigOnMask = 0;

    bool startOnPower = false;
    bool autoRestart = true;
    bool autoOverwrite = false;
    bool useRelay = false;
    bool hourlyFolders = false;

    bool onPattern = false;
    bool onDigChange = false;
    bool onTrigger = true;
    bool onButtonPress = true;
    uint16_t eventPatternMask = 0;
    uint16_t eventOnMask = 0;

    int timeStamp = 2;          // 0 none, 1 relative, 2 time of day, 4 date and time, 8 sortable

    // Entries only a logger writes; an empty optional leaves the entry out.
    std::optional<uint16_t> productId = 239;
    std::optional<std::string> serialNo = std::string("QRT-00012345");  // at most 12 bytes
    std::optional<uint32_t> triggerOffsetMs = 0u;
    std::optional<std::array<CalPair, 16>> cal30V;  // per channel
    std::optional<CalPair> cal10V;
    std::optional<CalPair> cal5V;
    std::optional<CalPair> cal1V;
    std::vector<uint16_t> extraWords;  // raw words placed just before the terminator

    bool leadWord = true;       // the lone 0x0001 before the first entry
    uint16_t terminator = 0xFF00;

    // Scan data. The scan count is `scans`, else what `targetSize` leaves room
    // for (whole scans only), else preScanCount + postScanCount.
    ScanPattern pattern = ScanPattern::Ramp;
    uint64_t seed = 1;
    uint32_t constant = 0;
    std::optional<uint64_t> scans;
    std::optional<uint64_t> targetSize;

    // Damage
    bool omitTerminator = false;
    std::optional<uint16_t> scanListCount;  // replaces the true number of scan-list entries
    uint32_t headerPadBytes = 0;            // unknown entries (tag 0x40) before the terminator
    std::optional<uint64_t> truncateTo;     // file cut to this many bytes

    // Event file
    uint16_t eventLeadWord = 0;
    std::vector<EventRecord> events;
    uint8_t eventTailBytes = 0;             // a partial record (< 8 bytes) at the end
};

} // namespace mkdat

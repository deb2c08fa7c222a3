#pragma once

#include <cstdint>

// Code sets held by a logger's settings record. The values are those of the
// settings image and of the loggers themselves, so they must never change.
namespace vtx {

enum class eVRange : std::int32_t { Bip30Volts = 0, Bip10Volts = 1, Bip5Volts = 2, Bip1Volts = 3 };

enum class eAIMode : std::int32_t { Differential = 1, SingleEnded = 2 };

enum class eAIUnits : std::int32_t { Counts = 0, Volts = 1, mVolts = 2 };

enum class eDIFormat : std::int32_t { Decimal = 0, Hexadecimal = 4, Binary = 8, Bitwise = 16 };

enum class eCIMode : std::int32_t {
    Counter = 1, Period = 2, PulseWidth = 3, Timing = 4, Encoder = 5, UpDownCounter = 0x21
};

// The low three bits of an option repeat the mode it belongs to (1 counter,
// 5 encoder, 2 period); the bits above select the variant.
enum class eCounterOption : std::int32_t {
    Totalize = 1, AutoReset = 9,
    _1X = 5, _2X = 13, _4X = 21,
    _X1 = 2, _X10 = 10, _X100 = 18, _X1000 = 26
};

// The same option values, named per counter mode.
enum class eCountMode : std::int32_t { Totalize = 1, AutoReset = 9 };
enum class eQuadMode : std::int32_t { _1X = 5, _2X = 13, _4X = 21 };
enum class ePeriodMode : std::int32_t { _X1 = 2, _X10 = 10, _X100 = 18, _X1000 = 26 };

enum class eZMode : std::int32_t {
    IgnoreZ = 0, LatchOnZ = 64, GateOnZ = 128, DecrementOnZ = 257, ClearOnZ = 261
};

// 2 plus the size number (0 to 3) in bits 14 and 15.
enum class eTickSize : std::int32_t { _20ns = 2, _200ns = 0x4002, _2000ns = 0x8002, _20us = 0xC002 };

enum class eModuloMode : std::int32_t { Rollover = 0, NoRecycle = 0x400, RangeLimit = 0x1000 };

enum class eDebounceTime : std::int32_t {
    _500ns = 0, _1500ns, _3500ns, _7500ns, _15500ns, _31500ns, _63500ns, _127500ns,
    _100us, _300us, _700us, _1500us, _3100us, _6300us, _12700us, _25500us
};

enum class eDebounceEdge : std::int32_t { Rising = 0, Falling = 32 };

enum class eDebounceMode : std::int32_t { AfterStable = 0, BeforeStable = 64 };

enum class eDAQDuration : std::int32_t { scans = 0, msec = 1, s = 2, min = 4, hr = 8 };

// External selects the external clock; every other code means internal pacing
// and names the unit the editor shows rates in.
enum class eDAQPacing : std::int32_t {
    External = 0, mHz = 1, Hz = 2, kHz = 4, msec = 16, s = 32, min = 64, hr = 128
};

enum class eDAQEdge : std::int32_t { Falling = 0, Rising = 1 };

enum class eTrigType : std::int32_t {
    Immediate = 0, Digital = 1, SingleAnalog = 2, MultiChannelAnalog = 3, DigitalPattern = 5
};

enum class eTrigEdge : std::int32_t { Rising = 0, Falling = 1 };

enum class eMCTLogic : std::int32_t { OR = 0, AND = 1 };

// Each latching condition is its plain condition plus 2.
enum class eMCTType : std::int32_t {
    AboveThreshold = 0, BelowThreshold = 1, AboveThresholdWithLatch = 2, BelowThresholdWithLatch = 3,
    RisingEdge = 4, FallingEdge = 5, RisingEdgeWithLatch = 6, FallingEdgeWithLatch = 7
};

} // namespace vtx

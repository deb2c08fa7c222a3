/*
 * Fills a settings record with random values for round-trip tests, so one seed always yields the
 * same record. Uniform draws inclusive integers, and Chance turns a percentage into a yes or no.
 * Pick mostly returns a listed code but sometimes any value of the field's width, and RandomRate
 * mixes ordinary rates with zero, negative, NaN, infinite and extreme rates. RandomText builds
 * texts from whole ASCII and multi-byte UTF-8 fragments. RandomizeRecord sets the record's
 * sections in a fixed order, so changing the order or number of draws changes every record
 * produced from a seed.
 */
#include "RandomRecord.h"

#include "logger/USB2440QRTConfig.h"

#include <cmath>
#include <initializer_list>
#include <limits>

namespace tallix_test {

namespace {

using namespace vtx;
using vtx::qrt7700::USB2440QRTConfig;

template <typename T>
T Uniform(std::mt19937& rng, T low, T high)
{
    // Both bounds are inclusive, so Uniform(rng, 0, 99) has 100 outcomes.
    return std::uniform_int_distribution<T>(low, high)(rng);
}

bool Chance(std::mt19937& rng, int percent)
{
    // Chance(rng, 5) is true for draws 0 to 4, five in a hundred; 0 is never true and 100 always
    // true.
    return Uniform(rng, 0, 99) < percent;
}

// One of the listed codes; one time in twenty any value of the field's width.
template <typename E>
E Pick(std::mt19937& rng, std::initializer_list<int32_t> codes, int32_t anyMax = 0xFF)
{
    // In 5 percent of draws the result is any value from 0 to anyMax, which may be outside the
    // enumeration.
    if (Chance(rng, 5))
        return static_cast<E>(Uniform<int32_t>(rng, 0, anyMax));
    // codes must not be empty. A code listed twice is drawn twice as often, as with 0 in the pacer
    // units and 3 in the trigger types.
    const auto index = Uniform<std::size_t>(rng, 0, codes.size() - 1);
    return static_cast<E>(*(codes.begin() + index));
}

double RandomRate(std::mt19937& rng)
{
    // Draws 0 to 6 give fixed edge cases; 7 to 9, three draws in ten, give an ordinary rate from
    // 0.02 to 100000.
    switch (Uniform(rng, 0, 9)) {
    case 0: return 3.0;
    case 1: return 0.0;
    case 2: return -5.0;
    case 3: return std::numeric_limits<double>::quiet_NaN();
    case 4: return 0.001;   // too slow for a 32-bit count
    case 5: return 1.0e9;   // faster than the pacer clock
    case 6: return std::numeric_limits<double>::infinity();
    default: return std::uniform_real_distribution<double>(0.02, 100000.0)(rng);
    }
}

} // namespace

std::string RandomText(std::mt19937& rng, std::size_t maxBytes)
{
    static const char* const fragments[] = {"a", "Z", "7", " ", "_", "\xC3\xBC", "\xE2\x82\xAC", "\xF0\x9F\x98\x80"};
    std::string text;
    // A target of 0 returns an empty text at once, since every fragment has at least one byte.
    const auto target = Uniform<std::size_t>(rng, 0, maxBytes);
    while (true) {
        const std::string fragment = fragments[Uniform<std::size_t>(rng, 0, std::size(fragments) - 1)];
        // Stops at the first fragment that does not fit, so the text can be shorter than the
        // target but never longer, and no multi-byte character is cut. Example: with target 3 and
        // text "a", a 3-byte fragment makes 4 bytes and the text stays "a".
        if (text.size() + fragment.size() > target)
            return text;
        text += fragment;
    }
}

void RandomizeRecord(USB2440QRTConfig& config, std::mt19937& rng)
{
    // The same five device codes KDLTest binds, with an occasional arbitrary code.
    config.DeviceType(Pick<eDeviceType>(rng, {238, 239, 250, 251, 252}));
    // 20 percent empty; otherwise usually up to 38 bytes, but one in ten up to 300.
    config.GUID(Chance(rng, 20) ? std::string() : RandomText(rng, Chance(rng, 10) ? 300 : 38));
    config.Name(RandomText(rng, Chance(rng, 10) ? 300 : 30));
    config.Description(RandomText(rng, Chance(rng, 30) ? 800 : 40));
    config.TimeStamp(Pick<eTimeStampType>(rng, {0, 1, 2, 4, 8}));
    config.AutoOverwrite(Chance(rng, 50));
    config.HourlyFolders(Chance(rng, 50));
    config.AutoRestart(Chance(rng, 50));
    config.StartOnPowerUp(Chance(rng, 50));
    config.UseRelay(Chance(rng, 50));

    const auto scan = config.DAQScan();
    // One draw in ten allows counts up to 2^34, beyond a 32-bit field.
    scan->preScanCount = Uniform<int64_t>(rng, 0, Chance(rng, 10) ? (int64_t{1} << 34) : 100000);
    scan->postScanCount = Uniform<int64_t>(rng, 0, Chance(rng, 10) ? (int64_t{1} << 34) : 100000);
    scan->extPacerDivisor = Uniform<uint16_t>(rng, 0, 0xFFFF);
    scan->prePacerRate = RandomRate(rng);
    scan->postPacerRate = RandomRate(rng);
    scan->sourcePacer = Chance(rng, 50);
    scan->pacerEdge = Pick<eDAQEdge>(rng, {0, 1});
    scan->pacerUnits = Pick<eDAQPacing>(rng, {0, 0, 1, 2, 4, 16, 32, 64, 128});

    const auto trig = config.DAQTrig();
    trig->autoReArm = Chance(rng, 50);
    trig->trigType = Pick<eTrigType>(rng, {0, 1, 2, 3, 3, 5});
    trig->trigEdge = Pick<eTrigEdge>(rng, {0, 1});
    trig->satChan.lowV = Chance(rng, 50);
    trig->satChan.level = Chance(rng, 50);
    trig->satChan.trigA = Uniform<uint16_t>(rng, 0, 0xFFFF);
    trig->satChan.trigB = Uniform<uint16_t>(rng, 0, 0xFFFF);
    trig->mctLogic = Pick<eMCTLogic>(rng, {0, 1});
    trig->digPattern.onMask = Uniform<uint16_t>(rng, 0, 0xFFFF);
    trig->digPattern.patternMask = Uniform<uint16_t>(rng, 0, 0xFFFF);

    const auto events = config.EventConfig();
    events->onPattern = Chance(rng, 50);
    events->onDigChange = Chance(rng, 50);
    events->onTrigger = Chance(rng, 50);
    events->onButtonPress = Chance(rng, 50);
    events->digPattern.onMask = Uniform<uint16_t>(rng, 0, 0xFFFF);
    events->digPattern.patternMask = Uniform<uint16_t>(rng, 0, 0xFFFF);

    for (const auto& ai : config.AIList()) {
        ai->label = RandomText(rng, Chance(rng, 5) ? 300 : 12);
        ai->enabled = Chance(rng, 50);
        ai->mct = Chance(rng, 25);
        // Short-circuit: Chance is drawn only for channels 8 and up, which mostly stay
        // single-ended. Channels 0 to 7 always get code 1 or 2.
        ai->mode = ai->chan < 8 || Chance(rng, 5) ? Pick<eAIMode>(rng, {1, 2}) : eAIMode::SingleEnded;
        ai->range = Pick<eVRange>(rng, {0, 1, 2, 3}, 0xF);
        ai->units = Pick<eAIUnits>(rng, {0, 1, 2});
    }
    // The trigger page keeps an entry's `enabled` equal to its channel's `mct`.
    const auto& mctList = config.MCTList();
    for (std::size_t k = 0; k < mctList.size(); ++k) {
        // Indexed in step with AIList, so this relies on MCTList having no more entries than
        // AIList; the config tests show 16 of each.
        mctList[k]->enabled = config.AIList()[k]->mct;
        mctList[k]->type = Uniform<uint16_t>(rng, 0, 7);
        mctList[k]->thresh = Uniform<uint16_t>(rng, 0, 0xFFFF);
        mctList[k]->hyst = Uniform<uint16_t>(rng, 0, 0xFFFF);
    }

    for (const auto& ci : config.CIList()) {
        ci->label = RandomText(rng, Chance(rng, 5) ? 300 : 12);
        ci->enabled = Chance(rng, 50);
        ci->mode = Pick<eCIMode>(rng, {1, 2, 3, 4, 5, 33}, 0x3F);
        // The option's code set depends on the mode just picked; an arbitrary mode gets option 0.
        switch (ci->mode) {
        case eCIMode::Counter:
        case eCIMode::UpDownCounter: ci->option = Pick<eCounterOption>(rng, {1, 9}); break;
        case eCIMode::Encoder: ci->option = Pick<eCounterOption>(rng, {5, 13, 21}); break;
        case eCIMode::Period: ci->option = Pick<eCounterOption>(rng, {2, 10, 18, 26}); break;
        default: ci->option = static_cast<eCounterOption>(0); break;
        }
        ci->zOption = Pick<eZMode>(rng, {0, 64, 128, 257, 261}, 0x1FF);
        ci->zEdge = Pick<eDebounceEdge>(rng, {0, 32});
        ci->aEdge = Pick<eDebounceEdge>(rng, {0, 32});
        ci->bEdge = Pick<eDebounceEdge>(rng, {0, 32});
        ci->ticks = Pick<eTickSize>(rng, {2, 0x4002, 0x8002, 0xC002}, 0xFFFF);
        ci->moduloMode = Pick<eModuloMode>(rng, {0, 0x400, 0x1000});
        ci->deb_apply = Chance(rng, 50);
        // All 16 values from 0 to 15 are drawn directly, with no arbitrary wider value.
        ci->deb_time = static_cast<eDebounceTime>(Uniform(rng, 0, 15));
        ci->deb_mode = Pick<eDebounceMode>(rng, {0, 64});
        ci->moduloN = Uniform<uint32_t>(rng, 0, 0xFFFFFFFF);
        ci->valueLen = Uniform(rng, 1, 2);
        ci->format = Pick<eDIFormat>(rng, {0, 4, 8, 16});
        ci->freeRun = Chance(rng, 50);
    }
    for (const auto& di : config.DIList()) {
        di->label = RandomText(rng, Chance(rng, 5) ? 300 : 12);
        di->enabled = Chance(rng, 50);
        di->format = Pick<eDIFormat>(rng, {0, 4, 8, 16});
    }
}

} // namespace tallix_test

/*
 * Builds the tool's options, a DatDescription plus output paths and flags, from command-line
 * arguments and description files. ParseArguments and ParseFile both reduce each option to a name
 * and a value, check the name against Flags and ValueOptions, and pass the pair to Apply. Apply
 * sets the matching field itself or hands the value to ApplyAnalog, ApplyCounter, ApplyDigital,
 * ApplyCalibration or ApplyEvent. Options take effect in the order given, so later ones overwrite
 * earlier ones, and "describe" reads another file at that point. The first failure leaves a
 * message in m_error, returns false and stops parsing.
 */
#include "mkdat/DescriptionParser.h"

#include <algorithm>
#include <charconv>
#include <fstream>
#include <optional>
#include <tuple>
#include <vector>

namespace mkdat {

namespace {

// A name that Code accepts in place of a numeric code. Tables of these are searched
// case-insensitively, and Code falls back to a plain number.
struct Named {
    const char* name;
    int code;
};

const Named RangeNames[] = {{"30V", 0}, {"10V", 1}, {"5V", 2}, {"1V", 3}};
const Named UnitsNames[] = {{"counts", 0}, {"volts", 1}, {"mvolts", 2}};
const Named FormatNames[] = {{"dec", 0}, {"hex", 4}, {"binary", 8}, {"bitwise", 16}};
const Named CounterModeNames[] = {{"counter", 1}, {"period", 2}, {"pulsewidth", 3},
                                  {"timing", 4},  {"encoder", 5}, {"updown", 33}};
const Named OptionNames[] = {{"totalize", 1}, {"autoreset", 9}, {"1x", 5},    {"2x", 13},    {"4x", 21},
                             {"x1", 2},       {"x10", 10},      {"x100", 18}, {"x1000", 26}};
const Named ZNames[] = {{"ignore", 0}, {"latch", 64}, {"gate", 128}, {"decrement", 257}, {"clear", 261}};
const Named TickNames[] = {{"20ns", 2}, {"200ns", 0x4002}, {"2000ns", 0x8002}, {"20us", 0xC002}};
const Named ModuloNames[] = {{"rollover", 0}, {"norecycle", 0x400}, {"rangelimit", 0x1000}};
const Named TriggerNames[] = {{"immediate", 0}, {"digital", 1}, {"analog", 2}, {"mct", 3}, {"pattern", 5}};
const Named TimeStampNames[] = {{"none", 0}, {"relative", 1}, {"timeofday", 2}, {"datetime", 4}, {"sortable", 8}};
const Named EventKindNames[] = {{"digital", 1}, {"trigger", 2}, {"button", 4}};

// Options that take no value. Every other accepted option is in ValueOptions, and a name found in
// neither list is reported as unknown.
const char* const Flags[] = {"verbose", "help", "evt", "no-terminator", "no-lead-word", "source-pacer",
                             "trigger-level-sensitive", "no-serial"};

// Compares text ignoring ASCII case only. Texts of different lengths never match, because the
// four-iterator std::equal checks length too.
bool SameText(std::string_view a, std::string_view b)
{
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        const auto fold = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
        return fold(x) == fold(y);
    });
}

std::string_view Trim(std::string_view text)
{
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (!text.empty() && blank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && blank(text.back()))
        text.remove_suffix(1);
    return text;
}

// Always returns at least one part, which lets callers read parts[0] without checking. Each part
// is trimmed, so "a, ,b" gives "a", "" and "b", and empty text gives one empty part.
std::vector<std::string_view> Split(std::string_view text, char separator)
{
    std::vector<std::string_view> parts;
    for (;;) {
        const std::size_t at = text.find(separator);
        parts.push_back(Trim(text.substr(0, at)));
        if (at == std::string_view::npos)
            return parts;
        text.remove_prefix(at + 1);
    }
}

// Decimal, or hexadecimal after "0x".
std::optional<uint64_t> Unsigned(std::string_view text, uint64_t max)
{
    int base = 10;
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        text.remove_prefix(2);
        base = 16;
    }
    uint64_t value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value, base);
    if (text.empty() || ec != std::errc() || end != text.data() + text.size() || value > max)
        return std::nullopt;
    return value;
}

// The whole text must be one number. NaN gets through here, but the positive check in Apply's rate
// rejects it, because the comparison with 0 is false.
std::optional<double> Real(std::string_view text)
{
    double value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || ec != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

// A byte count with an optional binary suffix: 512, 64K, 200M, 2G.
std::optional<uint64_t> Size(std::string_view text)
{
    // The suffix is stripped before parsing, and `max` is divided by the scale so the
    // multiplication cannot overflow. "200M" gives 200 * 1048576 = 209715200. A bare "M" leaves
    // empty text, which Unsigned rejects.
    uint64_t scale = 1;
    if (!text.empty()) {
        switch (text.back()) {
        case 'K': case 'k': scale = 1ull << 10; break;
        case 'M': case 'm': scale = 1ull << 20; break;
        case 'G': case 'g': scale = 1ull << 30; break;
        default: break;
        }
        if (scale != 1)
            text.remove_suffix(1);
    }
    const auto value = Unsigned(text, UINT64_MAX / scale);
    if (!value)
        return std::nullopt;
    return *value * scale;
}

// Names are tried first, then a number up to `max`. With FormatNames, "Hex" gives 4 and "12" gives
// 12.
template <std::size_t N> std::optional<int> Code(std::string_view text, const Named (&names)[N], int max)
{
    for (const Named& n : names)
        if (SameText(text, n.name))
            return n.code;
    const auto value = Unsigned(text, static_cast<uint64_t>(max));
    if (!value)
        return std::nullopt;
    return static_cast<int>(*value);
}

std::optional<bool> Boolean(std::string_view text)
{
    for (const char* yes : {"1", "yes", "on", "true"})
        if (SameText(text, yes))
            return true;
    for (const char* no : {"0", "no", "off", "false"})
        if (SameText(text, no))
            return false;
    return std::nullopt;
}

// Returns true for "falling" and false for "rising", matching the fields, which store whether the
// edge is falling.
std::optional<bool> Falling(std::string_view text)
{
    if (SameText(text, "rising"))
        return false;
    if (SameText(text, "falling"))
        return true;
    return std::nullopt;
}

// "MASK,ON" as two 16-bit words.
std::optional<std::pair<uint16_t, uint16_t>> WordPair(std::string_view text)
{
    const auto parts = Split(text, ',');
    if (parts.size() != 2)
        return std::nullopt;
    const auto first = Unsigned(parts[0], 0xFFFF);
    const auto second = Unsigned(parts[1], 0xFFFF);
    if (!first || !second)
        return std::nullopt;
    return std::make_pair(static_cast<uint16_t>(*first), static_cast<uint16_t>(*second));
}

// "KEY=VALUE" into its two halves; a bare key gets an empty value.
std::pair<std::string_view, std::string_view> KeyValue(std::string_view text)
{
    const std::size_t at = text.find('=');
    if (at == std::string_view::npos)
        return {text, {}};
    return {Trim(text.substr(0, at)), Trim(text.substr(at + 1))};
}

// Options that must be given a value, either after '=' or as the next argument or word.
const char* const ValueOptions[] = {
    "output", "events-file", "describe", "device", "compat", "guid", "name", "notes", "ai", "ctr", "di",
    "rate", "pre-rate", "post-rate", "external", "ext-edge", "pre-scans", "post-scans", "trigger",
    "trigger-edge", "trigger-levels", "trigger-range", "trigger-pattern", "log-options", "log-events",
    "event-pattern", "timestamp", "pid", "serial", "trigger-offset", "cal", "raw-words", "terminator",
    "pattern", "scans", "size", "truncate", "scan-list-count", "pad-header", "event", "evt-lead", "evt-tail"};

// An exact, case-sensitive match, unlike the option values, which go through SameText.
template <std::size_t N> bool Listed(std::string_view name, const char* const (&names)[N])
{
    return std::any_of(std::begin(names), std::end(names), [&](const char* listed) { return name == listed; });
}

bool IsFlag(std::string_view name)
{
    return Listed(name, Flags);
}

} // namespace

// Formats the message as "--name: problem" and returns false, so callers can return its result
// directly.
bool DescriptionParser::Fail(std::string_view name, std::string_view problem)
{
    m_error = "--" + std::string(name) + ": " + std::string(problem);
    return false;
}

// argv[0] is skipped. An argument that does not start with '-', or is "-" alone, names the output
// file, and only one such argument is allowed. An --output seen earlier also counts, so
// "--output=b.dat a.dat" fails, while "a.dat --output=b.dat" ends with b.dat.
bool DescriptionParser::ParseArguments(int argc, const char* const* argv)
{
    bool outputGiven = false;
    for (int i = 1; i < argc; ++i) {
        std::string_view arg = argv[i];
        if (arg.size() < 2 || arg[0] != '-') {
            if (outputGiven) {
                m_error = "more than one output file given: " + std::string(arg);
                return false;
            }
            m_options.output = arg;
            outputGiven = true;
            continue;
        }
        std::string_view name;
        std::optional<std::string_view> value;
        // The short forms map to their long names and then take the same path as the long forms.
        if (arg == "-v" || arg == "-h") {
            name = arg == "-v" ? "verbose" : "help";
        } else if (arg == "-o" || arg == "-f") {
            name = arg == "-o" ? "output" : "describe";
        } else if (arg.substr(0, 2) == "--") {
            // "--name=value" is split at the first '='. A long option without '=' gets its value
            // from the next argument below.
            name = arg.substr(2);
            const std::size_t at = name.find('=');
            if (at != std::string_view::npos) {
                value = name.substr(at + 1);
                name = name.substr(0, at);
            }
        } else {
            m_error = "unknown option " + std::string(arg) + " (see --help)";
            return false;
        }
        if (!IsFlag(name) && !Listed(name, ValueOptions)) {
            m_error = "unknown option " + std::string(arg) + " (see --help)";
            return false;
        }
        // A value option without '=' consumes the next argument whatever it holds, so "--name -x"
        // sets the name to "-x". A flag given as "--flag=x" passes "x", which the flag handlers in
        // Apply do not use.
        if (!value && !IsFlag(name)) {
            if (i + 1 >= argc)
                return Fail(name, "needs a value");
            value = argv[++i];
        }
        if (name == "output")
            outputGiven = true;
        if (!Apply(name, value.value_or(std::string_view())))
            return false;
    }
    return true;
}

// The depth is checked before the file is opened, so files that describe each other stop after 8
// levels instead of recursing without end. The depth goes up only once the file opens, and it
// comes down after the loop whether or not the file parsed.
bool DescriptionParser::ParseFile(const std::string& path)
{
    if (m_fileDepth >= 8) {
        m_error = "description files include each other too deeply: " + path;
        return false;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        m_error = "cannot read the description file " + path;
        return false;
    }
    ++m_fileDepth;
    std::string line;
    int number = 0;
    bool ok = true;
    // Reading stops at the first line that fails.
    while (ok && std::getline(in, line)) {
        ++number;
        std::string_view text = Trim(line);
        // Only whole lines starting with '#' are comments. A '#' later in a line is part of the
        // value.
        if (text.empty() || text.front() == '#')
            continue;
        // The leading dashes are optional, so a line can be copied from a command line.
        if (text.substr(0, 2) == "--")
            text.remove_prefix(2);
        // The name ends at the first space, tab or '='. Both "name value" and "name=value" work,
        // and the rest of the line is trimmed to form the value.
        const std::size_t at = text.find_first_of(" \t=");
        const std::string_view name = text.substr(0, at);
        const std::string_view value = at == std::string_view::npos ? std::string_view() : Trim(text.substr(at + 1));
        if (!IsFlag(name) && !Listed(name, ValueOptions)) {
            m_error = "unknown option " + std::string(name);
            ok = false;
        } else if (!IsFlag(name) && at == std::string_view::npos) {
            ok = Fail(name, "needs a value");
        } else {
            ok = Apply(name, value);
        }
        // Each file adds its own "path:line: " prefix. An error in an included file therefore
        // reads "outer:3: inner:5: --ai: ...".
        if (!ok)
            m_error = path + ":" + std::to_string(number) + ": " + m_error;
    }
    --m_fileDepth;
    // Stopping at end of file is normal, so only a read failure (badbit) is reported.
    if (ok && in.bad()) {
        m_error = "cannot read the description file " + path;
        ok = false;
    }
    return ok;
}

bool DescriptionParser::Apply(std::string_view name, std::string_view value)
{
    // `name` has already passed the list check. Each branch below returns the outcome of its
    // option.
    DatDescription& d = m_options.description;
    const auto bad = [&] { return Fail(name, "bad value '" + std::string(value) + "'"); };
    // Callers pass the field's own maximum as `max`, so the cast keeps the whole value. On failure
    // the field is left unchanged.
    const auto unsignedTo = [&](auto& field, uint64_t max) {
        const auto number = Unsigned(value, max);
        if (!number)
            return bad();
        field = static_cast<std::remove_reference_t<decltype(field)>>(*number);
        return true;
    };
    // Only positive rates are accepted, and NaN fails the comparison.
    const auto rate = [&](double& field) {
        const auto number = Real(value);
        if (!number || !(*number > 0.0))
            return bad();
        field = *number;
        return true;
    };
    // The limit counts bytes, not characters.
    const auto text = [&](std::string& field, std::size_t max) {
        if (value.size() > max)
            return Fail(name, "longer than " + std::to_string(max) + " bytes");
        field = value;
        return true;
    };

    // Returns the assigned true, here and for the other flags below.
    if (name == "help")
        return m_options.help = true;
    if (name == "verbose")
        return m_options.verbose = true;
    // An empty path is refused for either file.
    if (name == "output" || name == "events-file") {
        if (value.empty())
            return bad();
        (name == "output" ? m_options.output : m_options.eventOutput) = value;
        return true;
    }
    // The file's options are applied now, so options given after --describe on the command line
    // override it.
    if (name == "describe")
        return ParseFile(std::string(value));
    if (name == "device")
        return unsignedTo(d.deviceType, 0xFFFF);
    if (name == "compat")
        return unsignedTo(d.compatibility, 0xFFFF);
    if (name == "guid")
        return text(d.guid, 253);
    if (name == "name")
        return text(d.name, 253);
    // Notes take any length, unlike the name and the guid.
    if (name == "notes") {
        d.notes = value;
        return true;
    }
    if (name == "ai")
        return ApplyAnalog(value);
    if (name == "ctr")
        return ApplyCounter(value);
    if (name == "di")
        return ApplyDigital(value);
    // Sets both rates to the same value. A bad value fails on the first one, and the second is not
    // evaluated.
    if (name == "rate")
        return rate(d.prePacerRate) && rate(d.postPacerRate);
    if (name == "pre-rate")
        return rate(d.prePacerRate);
    if (name == "post-rate")
        return rate(d.postPacerRate);
    // The value is the clock divisor, and giving the option turns on external pacing.
    if (name == "external") {
        d.externalPacing = true;
        return unsignedTo(d.extPacerDivisor, 0xFFFF);
    }
    if (name == "ext-edge") {
        const auto falling = Falling(value);
        if (!falling)
            return bad();
        d.risingEdgeExtClock = !*falling;
        return true;
    }
    if (name == "source-pacer")
        return d.sourcePacer = true;
    if (name == "pre-scans")
        return unsignedTo(d.preScanCount, 0xFFFFFFFF);
    if (name == "post-scans")
        return unsignedTo(d.postScanCount, 0xFFFFFFFF);
    if (name == "trigger") {
        std::string_view type = value;
        // Both spellings choose the multi-channel trigger and differ only in mctAnd. For example,
        // "mct-or" sets mctAnd to false and trigType to 3.
        if (SameText(type, "mct-and") || SameText(type, "mct-or")) {
            d.mctAnd = SameText(type, "mct-and");
            type = "mct";
        }
        const auto code = Code(type, TriggerNames, 0xFF);
        if (!code)
            return bad();
        d.trigType = *code;
        return true;
    }
    if (name == "trigger-edge") {
        const auto falling = Falling(value);
        if (!falling)
            return bad();
        d.trigFalling = *falling;
        return true;
    }
    if (name == "trigger-levels") {
        const auto levels = WordPair(value);
        if (!levels)
            return bad();
        // The first word goes to trigB and the second to trigA, as in the help's "B,A".
        std::tie(d.trigB, d.trigA) = *levels;
        return true;
    }
    if (name == "trigger-level-sensitive")
        return d.trigLevelSensitive = true;
    if (name == "trigger-range") {
        if (SameText(value, "10V") || SameText(value, "30V")) {
            // trigLowV is true for the 10 V range and false for 30 V.
            d.trigLowV = SameText(value, "10V");
            return true;
        }
        return bad();
    }
    if (name == "trigger-pattern") {
        const auto masks = WordPair(value);
        if (!masks)
            return bad();
        std::tie(d.trigPatternMask, d.trigOnMask) = *masks;
        return true;
    }
    if (name == "log-options") {
        // All five options are cleared first, so the list replaces the defaults rather than adding
        // to them. "power,hourly" leaves autoRestart off, although its default is on.
        d.startOnPower = d.autoRestart = d.autoOverwrite = d.useRelay = d.hourlyFolders = false;
        if (SameText(value, "none"))
            return true;
        for (std::string_view option : Split(value, ',')) {
            bool* const field = SameText(option, "power")       ? &d.startOnPower
                                : SameText(option, "restart")   ? &d.autoRestart
                                : SameText(option, "overwrite") ? &d.autoOverwrite
                                : SameText(option, "relay")     ? &d.useRelay
                                : SameText(option, "hourly")    ? &d.hourlyFolders
                                                                : nullptr;
            // A name that is not one of the five fails the whole option.
            if (!field)
                return bad();
            *field = true;
        }
        return true;
    }
    if (name == "log-events") {
        // Replaces the defaults in the same way as log-options. "button" alone turns onTrigger
        // off.
        d.onPattern = d.onDigChange = d.onTrigger = d.onButtonPress = false;
        if (SameText(value, "none"))
            return true;
        for (std::string_view kind : Split(value, ',')) {
            bool* const field = SameText(kind, "pattern")   ? &d.onPattern
                                : SameText(kind, "change")  ? &d.onDigChange
                                : SameText(kind, "trigger") ? &d.onTrigger
                                : SameText(kind, "button")  ? &d.onButtonPress
                                                            : nullptr;
            if (!field)
                return bad();
            *field = true;
        }
        return true;
    }
    if (name == "event-pattern") {
        const auto masks = WordPair(value);
        if (!masks)
            return bad();
        std::tie(d.eventPatternMask, d.eventOnMask) = *masks;
        return true;
    }
    if (name == "timestamp") {
        const auto code = Code(value, TimeStampNames, 0xFF);
        if (!code)
            return bad();
        d.timeStamp = *code;
        return true;
    }
    if (name == "pid") {
        if (SameText(value, "none")) {
            d.productId.reset();
            return true;
        }
        // The optional is filled before parsing so that unsignedTo has a field to write into.
        // "none" removes the entry from the header instead.
        d.productId.emplace();
        return unsignedTo(*d.productId, 0xFFFF);
    }
    if (name == "serial") {
        d.serialNo.emplace();
        // The serial number is limited to 12 bytes.
        return text(*d.serialNo, 12);
    }
    if (name == "no-serial") {
        d.serialNo.reset();
        return true;
    }
    if (name == "trigger-offset") {
        if (SameText(value, "none")) {
            d.triggerOffsetMs.reset();
            return true;
        }
        d.triggerOffsetMs.emplace();
        return unsignedTo(*d.triggerOffsetMs, 0xFFFFFFFF);
    }
    if (name == "cal")
        return ApplyCalibration(value);
    if (name == "raw-words") {
        // The list replaces any earlier --raw-words rather than adding to it.
        d.extraWords.clear();
        for (std::string_view word : Split(value, ',')) {
            const auto number = Unsigned(word, 0xFFFF);
            if (!number)
                return bad();
            d.extraWords.push_back(static_cast<uint16_t>(*number));
        }
        return true;
    }
    if (name == "no-lead-word") {
        d.leadWord = false;
        return true;
    }
    if (name == "terminator")
        return unsignedTo(d.terminator, 0xFFFF);
    if (name == "pattern") {
        const std::size_t colon = value.find(':');
        const std::string_view kind = value.substr(0, colon);
        const std::string_view parameter = colon == std::string_view::npos ? std::string_view() : value.substr(colon + 1);
        // "ramp" takes no parameter, so "ramp:1" falls through to the const check below and fails.
        if (SameText(kind, "ramp") && colon == std::string_view::npos) {
            d.pattern = ScanPattern::Ramp;
            return true;
        }
        if (SameText(kind, "random")) {
            // "random" without a seed keeps the current seed, and "random:7" sets it to 7.
            const auto seed = colon == std::string_view::npos ? std::optional<uint64_t>(d.seed)
                                                              : Unsigned(parameter, UINT64_MAX);
            if (!seed)
                return bad();
            d.pattern = ScanPattern::Random;
            d.seed = *seed;
            return true;
        }
        // Without a colon the parameter is empty, which Unsigned rejects, so "const" needs a
        // value. "const:0xFFFF" gives Constant with 65535.
        const auto constant = Unsigned(parameter, 0xFFFFFFFF);
        if (!SameText(kind, "const") || !constant)
            return bad();
        d.pattern = ScanPattern::Constant;
        d.constant = static_cast<uint32_t>(*constant);
        return true;
    }
    if (name == "scans") {
        d.scans.emplace();
        return unsignedTo(*d.scans, UINT64_MAX);
    }
    if (name == "size") {
        // Sizes are checked against the header and the file's layout only when DatFileWriter is
        // built.
        const auto size = Size(value);
        if (!size)
            return bad();
        d.targetSize = *size;
        return true;
    }
    if (name == "truncate") {
        const auto size = Size(value);
        if (!size)
            return bad();
        d.truncateTo = *size;
        return true;
    }
    if (name == "no-terminator") {
        d.omitTerminator = true;
        return true;
    }
    if (name == "scan-list-count") {
        d.scanListCount.emplace();
        return unsignedTo(*d.scanListCount, 0xFFFF);
    }
    if (name == "pad-header") {
        const auto size = Size(value);
        // The padding must be an even number of bytes that fits 32 bits. "16K" gives 16384.
        if (!size || *size > 0xFFFFFFFF || *size % 2 != 0)
            return bad();
        d.headerPadBytes = static_cast<uint32_t>(*size);
        return true;
    }
    if (name == "evt") {
        m_options.writeEvents = true;
        return true;
    }
    if (name == "event")
        return ApplyEvent(value);
    if (name == "evt-lead")
        return unsignedTo(d.eventLeadWord, 0xFFFF);
    if (name == "evt-tail") {
        m_options.writeEvents = true;
        // A partial record alone is enough to turn on the event file. It is at most 7 bytes, one
        // less than a whole record.
        return unsignedTo(d.eventTailBytes, 7);
    }
    // Reached only by a listed name that has no branch above.
    return Fail(name, "is not handled");
}

// The first --ai clears the enabled and mct marks of all 16 inputs, and later ones add to the set.
// "--ai 3 --ai 5,range=1V" enables only inputs 3 and 5. "none" clears the set and counts as
// listed, so a following --ai adds to an empty set. Range, units, mode and label are never reset.
bool DescriptionParser::ApplyAnalog(std::string_view setting)
{
    DatDescription& d = m_options.description;
    // The first channel listed replaces the default set of enabled channels.
    if (!m_analogListed || SameText(setting, "none"))
        for (AnalogChannel& a : d.analog)
            a.enabled = a.mct = false;
    m_analogListed = true;
    if (SameText(setting, "none"))
        return true;

    const auto parts = Split(setting, ',');
    // parts[0] is safe because Split always returns at least one part.
    const auto chan = Unsigned(parts[0], 15);
    if (!chan)
        return Fail("ai", "channel must be 0 to 15 in '" + std::string(setting) + "'");
    AnalogChannel& a = d.analog[*chan];
    // The input is enabled before its settings are read, so "enabled=0" later in the same option
    // can turn it off again.
    a.enabled = true;
    for (std::size_t i = 1; i < parts.size(); ++i) {
        const auto [key, value] = KeyValue(parts[i]);
        bool ok = true;
        if (key == "range") {
            const auto code = Code(value, RangeNames, 15);
            ok = code.has_value();
            // value_or keeps the old code when parsing fails, but the failure still ends the
            // option below.
            a.range = code.value_or(a.range);
        } else if (key == "units") {
            const auto code = Code(value, UnitsNames, 255);
            ok = code.has_value();
            a.units = code.value_or(a.units);
        } else if (key == "mode") {
            ok = SameText(value, "diff") || SameText(value, "se");
            // Any mode other than "diff" makes the input single-ended, and only "diff" and "se"
            // are accepted.
            a.differential = SameText(value, "diff");
        } else if (key == "label") {
            ok = value.size() <= 253;
            a.label = value;
        } else if (key == "enabled" || key == "mct") {
            const auto flag = Boolean(value);
            ok = flag.has_value();
            (key == "mct" ? a.mct : a.enabled) = flag.value_or(false);
        } else if (key == "thresh" || key == "hyst" || key == "type") {
            // These three settings feed the multi-channel trigger and take any 16-bit value.
            const auto number = Unsigned(value, 0xFFFF);
            ok = number.has_value();
            (key == "thresh" ? a.mctThresh : key == "hyst" ? a.mctHyst : a.mctType) =
                static_cast<uint16_t>(number.value_or(0));
        } else {
            ok = false;
        }
        if (!ok)
            return Fail("ai", "bad setting '" + std::string(parts[i]) + "'");
    }
    return true;
}

// Unlike --ai, --ctr resets nothing. Each --ctr enables one counter and changes only the settings
// it names.
bool DescriptionParser::ApplyCounter(std::string_view setting)
{
    const auto parts = Split(setting, ',');
    const auto chan = Unsigned(parts[0], 3);
    if (!chan)
        return Fail("ctr", "counter must be 0 to 3 in '" + std::string(setting) + "'");
    CounterChannel& c = m_options.description.counters[*chan];
    c.enabled = true;
    for (std::size_t i = 1; i < parts.size(); ++i) {
        const auto [key, value] = KeyValue(parts[i]);
        std::optional<int> code;
        int* field = nullptr;
        // Keys that take a named code only pick the field and the parsed code here. They are
        // checked and stored together below.
        if (key == "mode") {
            code = Code(value, CounterModeNames, 0xFFFF);
            field = &c.mode;
        } else if (key == "option") {
            code = Code(value, OptionNames, 0xFFFF);
            field = &c.option;
        } else if (key == "z") {
            code = Code(value, ZNames, 0xFFFF);
            field = &c.zOption;
        } else if (key == "ticks") {
            code = Code(value, TickNames, 0xFFFF);
            field = &c.ticks;
        } else if (key == "modulo-mode") {
            code = Code(value, ModuloNames, 0xFFFF);
            field = &c.moduloMode;
        } else if (key == "format") {
            code = Code(value, FormatNames, 255);
            field = &c.format;
        } else if (key == "debounce-time") {
            const auto number = Unsigned(value, 15);
            code = number ? std::optional<int>(static_cast<int>(*number)) : std::nullopt;
            field = &c.debounceTime;
        }
        bool ok = true;
        if (field) {
            // On failure the field keeps its value, and the option fails.
            ok = code.has_value();
            *field = code.value_or(*field);
        } else if (key == "bits") {
            // Only the exact texts "16" and "32" are accepted, and 32 makes the counter take two
            // words per scan.
            ok = value == "16" || value == "32";
            c.twoWords = value == "32";
        } else if (key == "modulo") {
            const auto number = Unsigned(value, 0xFFFFFFFF);
            ok = number.has_value();
            c.moduloN = static_cast<uint32_t>(number.value_or(c.moduloN));
        } else if (key == "label") {
            ok = value.size() <= 253;
            c.label = value;
        } else if (key == "enabled" || key == "freerun" || key == "debounce") {
            const auto flag = Boolean(value);
            ok = flag.has_value();
            (key == "enabled" ? c.enabled : key == "freerun" ? c.freeRun : c.debounce) = flag.value_or(false);
        } else if (key == "debounce-mode") {
            // Only "after" and "before" are accepted, and "before" sets debounceBeforeStable.
            ok = SameText(value, "after") || SameText(value, "before");
            c.debounceBeforeStable = SameText(value, "before");
        } else if (key == "a-edge" || key == "b-edge" || key == "z-edge") {
            const auto falling = Falling(value);
            ok = falling.has_value();
            (key == "a-edge" ? c.aFalling : key == "b-edge" ? c.bFalling : c.zFalling) = falling.value_or(false);
        } else {
            ok = false;
        }
        if (!ok)
            return Fail("ctr", "bad setting '" + std::string(parts[i]) + "'");
    }
    return true;
}

// [FORMAT][,KEY=VALUE...], or "none" to disable the port.
bool DescriptionParser::ApplyDigital(std::string_view setting)
{
    DigitalPort& port = m_options.description.digital;
    port.enabled = !SameText(setting, "none");
    if (!port.enabled || SameText(setting, "on"))
        return true;
    for (std::string_view part : Split(setting, ',')) {
        auto [key, value] = KeyValue(part);
        if (part.find('=') == std::string_view::npos) {
            value = key;
            key = "format";
        }
        bool ok = true;
        if (key == "format") {
            const auto code = Code(value, FormatNames, 255);
            ok = code.has_value();
            port.format = code.value_or(port.format);
        } else if (key == "label") {
            ok = value.size() <= 253;
            port.label = value;
        } else if (key == "enabled") {
            const auto flag = Boolean(value);
            ok = flag.has_value();
            port.enabled = flag.value_or(false);
        } else {
            ok = false;
        }
        if (!ok)
            return Fail("di", "bad setting '" + std::string(part) + "'");
    }
    return true;
}

// RANGE[:CHAN]=SLOPE,OFFSET; the +-30 V range is calibrated per channel.
bool DescriptionParser::ApplyCalibration(std::string_view setting)
{
    // All the pieces are parsed first and then checked together, so any malformed part gives the
    // same single message.
    DatDescription& d = m_options.description;
    const auto [where, factors] = KeyValue(setting);
    const auto numbers = Split(factors, ',');
    const auto slope = numbers.size() == 2 ? Real(numbers[0]) : std::nullopt;
    const auto offset = numbers.size() == 2 ? Real(numbers[1]) : std::nullopt;
    const auto place = Split(where, ':');
    const auto range = Code(place[0], RangeNames, 3);
    // The ±30 V range has code 0. An empty optional never equals 0, so a bad range is not taken as
    // per-channel.
    const bool perChannel = range == 0;
    const auto chan = place.size() == 2 ? Unsigned(place[1], 15) : std::nullopt;
    // A channel is required for 30V and refused for the other ranges. "30V:4=1.01,-0.5" sets
    // channel 4, "10V=1,0" sets the 10 V pair, and both "30V=1,0" and "5V:2=1,0" fail. The range
    // also accepts a numeric code from 0 to 3.
    if (!slope || !offset || !range || place.size() > 2 || perChannel != chan.has_value())
        return Fail("cal", "expected RANGE=SLOPE,OFFSET or 30V:CHAN=SLOPE,OFFSET, not '" + std::string(setting) + "'");
    const CalPair pair{static_cast<float>(*slope), static_cast<float>(*offset)};
    // The first 30V calibration creates all 16 pairs with slope 1 and offset 0, and each later one
    // changes only its own channel.
    if (perChannel) {
        if (!d.cal30V)
            d.cal30V.emplace();
        (*d.cal30V)[*chan] = pair;
    } else {
        (*range == 1 ? d.cal10V : *range == 2 ? d.cal5V : d.cal1V) = pair;
    }
    return true;
}

// KIND,MS[,VALUE] with KIND digital, trigger, button or the flags as a number.
bool DescriptionParser::ApplyEvent(std::string_view setting)
{
    const auto parts = Split(setting, ',');
    const auto flags = Code(parts[0], EventKindNames, 0xFFFF);
    const auto milliseconds = parts.size() >= 2 ? Unsigned(parts[1], 0xFFFFFFFF) : std::nullopt;
    const auto value = parts.size() == 3 ? Unsigned(parts[2], 0xFFFF) : std::optional<uint64_t>(0);
    if (!flags || !milliseconds || !value || parts.size() > 3)
        return Fail("event", "expected KIND,MS[,VALUE], not '" + std::string(setting) + "'");
    m_options.description.events.push_back(
        {static_cast<uint16_t>(*value), static_cast<uint32_t>(*milliseconds), static_cast<uint16_t>(*flags)});
    m_options.writeEvents = true;
    return true;
}

// Returns fixed text. The option names and defaults it lists are written out by hand and are not
// taken from the tables or fields above.
const char* DescriptionParser::HelpText()
{
    return R"(Usage: tallix-mkdat [OPTION...] [OUT.dat]

Writes a synthetic logger data file (default mkdat.dat) and, when asked, its
event file (OUT.evt beside it), for tests and benchmarks. Prints nothing on
success unless --verbose; exits non-zero with a message on error.

Without options the file is what a new logger record records: analog inputs
0-7 differential on +-10 V in counts, 10000 scans at 10 kHz, no trigger,
product id 239, a ramp as scan data.

Every option can also be written in a description file, one per line as
NAME VALUE (without the dashes; '#' starts a comment line), and read with
-f/--describe FILE. Options apply in order; later ones win.

General
  -o, --output FILE        data file to write (also the one plain argument)
  --events-file FILE       event file path (default: OUT with extension evt)
  -f, --describe FILE      read options from a description file
  -v, --verbose            print the layout of what was written
  -h, --help               this text

Settings image
  --device N               device type code (239)
  --compat N               model compatibility word (7)
  --guid TEXT, --name TEXT, --notes TEXT   texts (notes cut into 253-byte chunks)
  --ai CHAN[,KEY=VALUE...] enable analog input CHAN (0-15). The first --ai
                           replaces the default set; --ai none disables all.
                           range=30V|10V|5V|1V|CODE  units=counts|volts|mvolts|CODE
                           mode=diff|se  label=TEXT  enabled=0|1
                           mct=0|1 thresh=N hyst=N type=N (multi-channel trigger)
  --ctr CHAN[,KEY=VALUE...] enable counter CHAN (0-3)
                           mode=counter|period|pulsewidth|timing|encoder|updown|CODE
                           option=totalize|autoreset|1x|2x|4x|x1|x10|x100|x1000|CODE
                           z=ignore|latch|gate|decrement|clear|CODE
                           ticks=20ns|200ns|2000ns|20us|CODE
                           modulo-mode=rollover|norecycle|rangelimit|CODE  modulo=N
                           bits=16|32 (32)  format=dec|hex|CODE  label=TEXT
                           freerun=0|1 debounce=0|1 debounce-time=0-15
                           debounce-mode=after|before a-edge|b-edge|z-edge=rising|falling
  --di on|FORMAT[,label=TEXT]  enable the digital port; FORMAT is
                           dec|hex|binary|bitwise|CODE (hex); --di none disables it
  --rate HZ                pre- and post-trigger scan rate (10000)
  --pre-rate HZ, --post-rate HZ
  --external DIVISOR       external pacing with this clock divisor
  --ext-edge rising|falling, --source-pacer
  --pre-scans N, --post-scans N   scan counts in the header (0, 10000)
  --trigger immediate|digital|analog|mct|mct-or|mct-and|pattern|CODE
  --trigger-edge rising|falling, --trigger-level-sensitive, --trigger-range 10V|30V
  --trigger-levels B,A     single-channel analog trigger codes
  --trigger-pattern MASK,ON   digital pattern trigger
  --log-options LIST       power,restart,overwrite,relay,hourly or none (restart)
  --log-events LIST        pattern,change,trigger,button or none (trigger,button)
  --event-pattern MASK,ON  pattern of the pattern event
  --timestamp none|relative|timeofday|datetime|sortable|CODE (timeofday)

Entries only a logger writes
  --pid N|none             product id (239)
  --serial TEXT, --no-serial   serial number, at most 12 bytes (QRT-00012345)
  --trigger-offset MS|none trigger offset in milliseconds (0)
  --cal RANGE=SLOPE,OFFSET calibration of the 10V, 5V or 1V range
  --cal 30V:CHAN=SLOPE,OFFSET  calibration of one channel on +-30 V
  --raw-words W,W,...      raw words just before the terminator
  --no-lead-word           leave out the leading 0x0001
  --terminator WORD        terminator word (0xFF00)

Scan data
  --pattern ramp|random[:SEED]|const:VALUE
                           ramp: scan k holds k (32-bit counters all of k)
  --scans N                scans written (default: pre + post scan count)
  --size SIZE              scans that fit SIZE bytes (whole scans), e.g. 200M;
                           SIZE and other sizes take a K, M or G suffix (1024-based)

Damage
  --truncate SIZE          cut the data file to SIZE bytes
  --no-terminator          leave out the terminator word (the scans follow the
                           last entry; --pattern const:0 keeps 0xFFxx words out)
  --scan-list-count N      scan-list count word N, whatever the entries
  --pad-header SIZE        unknown entries of SIZE bytes before the terminator
                           (pushes it past the first 16 KiB with 16K)

Event file (written with --evt or any --event)
  --event KIND,MS[,VALUE]  one record: KIND digital|trigger|button|FLAGS,
                           MS milliseconds after the file's creation, VALUE port state
  --evt-lead WORD          the leading word (0)
  --evt-tail N             N bytes (under 8) of a last, partial record
)";
}

} // namespace mkdat

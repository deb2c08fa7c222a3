#include "datalog/USB2440QRTDataLog.h"

#include "datalog/EventLogWriter.h"
#include "datalog/ExportPrompts.h"
#include "datalog/FileIdentity.h"
#include "datalog/RecordReader.h"
#include "locations/Location.h"
#include "locations/PathBuilder.h"
#include "logger/RangeHelper.h"
#include "logger/USB2440QRTEncoder.h"
#include "platform/AtomicFile.h"
#include "platform/FileCreationTime.h"
#include "platform/FileDescriptor.h"
#include "platform/PathComponent.h"
#include "platform/PathText.h"
#include "platform/TemporarySweep.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <filesystem>
#include <limits>
#include <map>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace vtx::qrt7700 {

namespace {

constexpr double kTicksPerSecond = 1e7;
constexpr double kTicksPerMillisecond = 1e4;

std::string Decimal(std::int64_t value)
{
    char text[24];
    const auto end = std::to_chars(std::begin(text), std::end(text), value).ptr;
    return std::string(text, end);
}

std::string RangeText(eVRange range)
{
    static const std::map<eVRange, std::string> texts = {
        {eVRange::Bip30Volts, "30V"},
        {eVRange::Bip10Volts, "10V"},
        {eVRange::Bip5Volts, "5V"},
        {eVRange::Bip1Volts, "1V"},
    };
    const auto it = texts.find(range);
    return it != texts.end() ? it->second : std::string();
}

std::string ModeText(eCIMode mode)
{
    static const std::map<eCIMode, std::string> texts = {
        {eCIMode::Counter, "Ctr"},
        {eCIMode::Period, "Prd"},
        {eCIMode::PulseWidth, "Pw"},
        {eCIMode::Timing, "Tm"},
        {eCIMode::Encoder, "Enc"},
        {eCIMode::UpDownCounter, "Ud"},
    };
    const auto it = texts.find(mode);
    return it != texts.end() ? it->second : std::string();
}

// Periods and offsets come from rates and counts in the file; a value no
// 64-bit count can hold must not wrap.
std::int64_t Ticks(double value)
{
    constexpr double limit = 9.2e18;
    if (std::isnan(value))
        return 0;
    return static_cast<std::int64_t>(std::clamp(value, -limit, limit));
}

std::int64_t Add(std::int64_t a, std::int64_t b)
{
    std::int64_t sum = 0;
    if (__builtin_add_overflow(a, b, &sum))
        return b > 0 ? std::numeric_limits<std::int64_t>::max() : std::numeric_limits<std::int64_t>::min();
    return sum;
}

// Reads the first bytes of the file into bytes and gives them as an image of
// little-endian words; an odd last byte is dropped.
// Reads the first bytes of the open file fd, as many as the header may take,
// and gives them as words; empty when they cannot be read.
std::shared_ptr<Config::_Image_> ReadHeader(int fd, std::uintmax_t fileBytes, std::string& bytes)
{
    const auto wanted = static_cast<std::size_t>(std::min<std::uintmax_t>(fileBytes, USB2440QRTDataLog::MaxHeaderBytes));
    bytes.resize(wanted);
    std::size_t got = 0;
    while (got < wanted) {
        const ssize_t count = ::pread(fd, bytes.data() + got, wanted - got, static_cast<off_t>(got));
        if (count < 0 && errno == EINTR)
            continue;
        if (count < 0)
            return {};
        if (count == 0)
            break;
        got += static_cast<std::size_t>(count);
    }
    bytes.resize(got);
    const std::size_t words = got / 2;
    auto buffer = std::make_shared<std::uint16_t[]>(words);
    for (std::size_t i = 0; i < words; ++i)
        buffer[i] = static_cast<std::uint16_t>(static_cast<unsigned char>(bytes[2 * i])
                                               | static_cast<unsigned char>(bytes[2 * i + 1]) << 8);
    auto image = std::make_shared<Config::_Image_>();
    image->wordCount = static_cast<std::uint32_t>(words);
    image->buffer = std::move(buffer);
    return image;
}

// The decoding stopped on the header's end word, inside the bytes read.
bool EndsAtEndWord(const Config::_Image_& image, std::uint32_t dataStart)
{
    if (dataStart < 2 || dataStart % 2 != 0 || dataStart / 2 > image.wordCount)
        return false;
    return image.buffer[dataStart / 2 - 1] >> 8 == 0xFF;
}

USB2440QRTDataLog::_SCAN_ITEM_ AnalogItem(const USB2440QRTConfig::_AICHAN_& channel, const _CAL_& cal)
{
    USB2440QRTDataLog::_SCAN_ITEM_ item;
    const auto range = static_cast<std::int32_t>(channel.range);
    const auto units = static_cast<std::int32_t>(channel.units);
    item.label = channel.label;
    item.descriptor = "AI" + Decimal(channel.chan) + (channel.mode == eAIMode::Differential ? "Diff" : "Se")
                      + RangeText(channel.range) + "(" + RangeHelper::Units(units) + ")";
    item.slope = cal.slope;
    item.offset = cal.offset;
    if (channel.units == eAIUnits::Counts) {
        item.kind = units;
        return item;
    }
    // Every other units code scales as volts (so does the range helper): an
    // unknown one is written as a voltage too, never as a count.
    item.kind = channel.units == eAIUnits::mVolts ? units : static_cast<std::int32_t>(eAIUnits::Volts);
    const double scale = RangeHelper::Slope(range, units);
    item.slope = cal.slope * scale;
    item.offset = cal.offset * scale + RangeHelper::Offset(range, units);
    item.format = ", %.5f";
    item.maxValue = RangeHelper::Max(range, units);
    item.minValue = RangeHelper::Min(range, units);
    return item;
}

USB2440QRTDataLog::_SCAN_ITEM_ CounterItem(const USB2440QRTConfig::_CICHAN_& channel)
{
    USB2440QRTDataLog::_SCAN_ITEM_ item;
    const bool hexadecimal = channel.format == eDIFormat::Hexadecimal;
    item.label = channel.label;
    item.words = channel.valueLen > 1 ? 2 : 1;
    // A counter is a number whatever its format code says.
    item.kind = static_cast<std::int32_t>(hexadecimal ? eDIFormat::Hexadecimal : eDIFormat::Decimal);
    item.maxValue = 4294967295.0;
    item.format = hexadecimal ? ",0X%08X " : ",%d ";
    item.descriptor = "CTR" + Decimal(channel.chan) + ModeText(channel.mode);
    return item;
}

USB2440QRTDataLog::_SCAN_ITEM_ DigitalItem(const USB2440QRTConfig::_DICHAN_& channel)
{
    USB2440QRTDataLog::_SCAN_ITEM_ item;
    item.kind = static_cast<std::int32_t>(channel.format);
    item.descriptor = "DI" + Decimal(channel.chan);
    switch (channel.format) {
    case eDIFormat::Decimal:
        item.label = channel.label;
        break;
    case eDIFormat::Hexadecimal:
        item.label = channel.label;
        item.format = ", 0x%08x";
        break;
    case eDIFormat::Binary:
        item.label = channel.label;
        item.format = ", %s";
        break;
    case eDIFormat::Bitwise: {
        std::string labels;
        std::string descriptors;
        item.format.clear();
        for (int bit = 0; bit < 16; ++bit) {
            const std::string separator = bit == 0 ? "" : ", ";
            labels += separator + channel.label + "[" + Decimal(bit) + "]";
            descriptors += separator + item.descriptor + ":" + Decimal(bit);
            item.format += ", %c";
        }
        item.label = std::move(labels);
        item.descriptor = std::move(descriptors);
        break;
    }
    default:
        // Unknown format: a plain decimal number, like the format it falls back to.
        item.kind = static_cast<std::int32_t>(eDIFormat::Decimal);
        break;
    }
    return item;
}

// A rate as "%g" writes it: six significant digits, fixed or exponential.
std::string Rate(double value)
{
    char text[32];
    const auto end = std::to_chars(std::begin(text), std::end(text), value, std::chars_format::general, 6).ptr;
    return std::string(text, end);
}

} // namespace

USB2440QRTDataLog::USB2440QRTDataLog()
{
    DeviceType(USB2440QRT);
}

std::string USB2440QRTDataLog::Name() const
{
    // Decoding on first display is a cache fill: items are always held by
    // non-const shared pointers, so the cast changes no const object.
    if (LocationItem::Name().empty() && !m_configExtracted && !m_nameDecoded) {
        auto* self = const_cast<USB2440QRTDataLog*>(this);
        // Once, whether the header decodes or not: a damaged header (a card
        // pulled while recording) is not read again on every look at a row.
        // A file rewritten since gets a new item when its location reads it.
        self->m_nameDecoded = true;
        auto settings = self->ExtractConfig();
        // Kept, so the device name, which names the folder a collected copy
        // goes to, is known once the header was read, as after GetConfig.
        if (!Config())
            self->Config(std::move(settings));
    }
    return LocationItem::Name();
}

void USB2440QRTDataLog::Load(const std::string&)
{
    std::error_code error;
    if (fs::exists(FilePath(), error))
        Config(ExtractConfig());
}

std::shared_ptr<vtx::Config> USB2440QRTDataLog::ExtractConfig()
{
    const std::string path = FilePath();
    Image(nullptr, 0);
    // Not blocking, so that a pipe under the name is refused below instead
    // of waiting for a writer.
    const FileDescriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
    if (file.get() < 0 && (errno == ENOENT || errno == ENOTDIR))
        return {};
    auto config = std::make_shared<USB2440QRTConfig>(USB2440QRT);
    config->Loc(Loc());
    try {
        struct stat info {};
        if (file.get() < 0 || ::fstat(file.get(), &info) != 0 || !S_ISREG(info.st_mode))
            return config;
        const auto fileBytes = static_cast<std::uintmax_t>(info.st_size);
        FileSize(static_cast<std::uint32_t>(std::min<std::uintmax_t>(fileBytes, std::numeric_limits<std::uint32_t>::max())));
        std::string bytes;
        const auto image = ReadHeader(file.get(), fileBytes, bytes);
        if (!image)
            return config;
        // The bytes the item was first shown by; a later read of a changed
        // file must not pass for them.
        if (!HasHeaderPrint())
            HeaderPrint(bytes);

        USB2440QRTEncoder encoder(*config);
        const std::uint32_t dataStart = encoder.Decode(image);
        // Without its end word the header's length is unknown: guessing where
        // the scans start would convert header words as data.
        if (!EndsAtEndWord(*image, dataStart))
            return {};
        DataStart(dataStart);
        Image(image->buffer.get(), dataStart);
        PID(encoder.PID());
        if (IsSupportedDevice(static_cast<eDeviceType>(PID())))
            DeviceType(static_cast<eDeviceType>(PID()));
        SerialNo(encoder.SerialNo());
        Converting().calFactors = encoder.CalFactors();
        m_triggerOffset = Ticks(static_cast<double>(encoder.TriggerOffset()) * kTicksPerMillisecond);
        if (!SetStartDateTime(*config))
            return config;
        if (!config->Name().empty())
            LocationItem::Name(config->Name());
        SetupScanItems(config->ScanList());
        m_configExtracted = true;
    } catch (const std::exception&) {
        // Out of memory or a stream failure: the settings decoded so far.
    }
    return config;
}

bool USB2440QRTDataLog::SetStartDateTime(USB2440QRTConfig& config)
{
    if (!DataLog::SetStartDateTime())
        return false;
    const std::int64_t created = StartDateTime();
    std::int64_t trigger = 0;
    if (__builtin_add_overflow(created, m_triggerOffset, &trigger)) {
        // The offset is never negative; the conversion refuses such a file.
        TimesFit(false);
        trigger = std::numeric_limits<std::int64_t>::max();
    }
    StartDateTime(trigger);
    ScanPeriod(0, 0);
    ScanPeriod(1, 0);
    const auto scan = config.DAQScan();
    // An externally paced recording has no time base.
    if (scan->pacerUnits == eDAQPacing::External)
        return true;
    const std::int64_t preScans = scan->preScanCount;
    const double preRate = scan->prePacerRate;
    const double postRate = scan->postPacerRate;
    if (preRate > 0 && preScans > 0) {
        ScanPeriod(0, Ticks(kTicksPerSecond / preRate));
        const std::int64_t start = Add(trigger, -Ticks(static_cast<double>(preScans) / preRate * kTicksPerSecond));
        // The pre-trigger scans cannot have started before the file existed.
        if (start > created)
            StartDateTime(start);
    }
    if (postRate > 0)
        ScanPeriod(1, Ticks(kTicksPerSecond / postRate));
    return true;
}

USB2440QRTDataLog::Conversion& USB2440QRTDataLog::Converting()
{
    if (!m_conversion)
        m_conversion = std::make_unique<Conversion>();
    return *m_conversion;
}

const USB2440QRTDataLog::ScanItems& USB2440QRTDataLog::Items() const
{
    static const ScanItems none;
    return m_conversion ? m_conversion->scanItems : none;
}

_CAL_ USB2440QRTDataLog::CalFactors(std::int32_t chan, std::int32_t range) const
{
    const std::int64_t key = range != 0 ? range : static_cast<std::int64_t>(chan) * 256;
    if (key < 0 || key > 0xFFFF)
        return {};
    if (!m_conversion)
        return {};
    const auto it = m_conversion->calFactors.find(static_cast<std::uint16_t>(key));
    return it != m_conversion->calFactors.end() ? it->second : _CAL_{};
}

void USB2440QRTDataLog::SetupScanItems(const std::vector<USB2440QRTConfig::ScanEntry>& scanList)
{
    Conversion& conversion = Converting();
    conversion.scanItems.clear();
    conversion.lineFormatter.reset();
    std::uint32_t words = 0;
    for (const auto& entry : scanList) {
        _SCAN_ITEM_ item;
        if (const auto* analog = std::get_if<USB2440QRTConfig::AIChanPtr>(&entry)) {
            const auto& channel = **analog;
            item = AnalogItem(channel, CalFactors(channel.chan, static_cast<std::int32_t>(channel.range)));
        } else if (const auto* counter = std::get_if<USB2440QRTConfig::CIChanPtr>(&entry)) {
            item = CounterItem(**counter);
        } else {
            item = DigitalItem(*std::get<USB2440QRTConfig::DIChanPtr>(entry));
        }
        words += item.words;
        conversion.scanItems.push_back(std::move(item));
    }
    m_scanSize = 2 * words;
}

std::uint64_t USB2440QRTDataLog::ScanCount(std::uint64_t fileBytes) const
{
    if (m_scanSize == 0 || fileBytes <= DataStart())
        return 0;
    return (fileBytes - DataStart()) / m_scanSize;
}

std::string USB2440QRTDataLog::ScanHeader()
{
    const auto config = std::dynamic_pointer_cast<USB2440QRTConfig>(Config());
    if (!config)
        return {};
    const auto scan = config->DAQScan();
    const bool external = scan->pacerUnits == eDAQPacing::External;
    if (external)
        TimeStampType(eTimeStampType::None);
    const bool timed = TimeStampType() != eTimeStampType::None;
    const std::string notes = config->Description();

    std::string text = "Settings: NA\r\n";
    text += "Device: " + DeviceName() + "\r\n";
    text += "Serial No: " + SerialNo() + "\r\n";
    text += "Start Time: " + Converting().timeStamps.StartTimeText(StartDateTime()) + "\r\n";
    text += "Pre-Trigger Scan Count: " + Decimal(scan->preScanCount) + "\r\n";
    text += "Pre-Trigger Scan Rate(Hz): " + (external ? std::string("External") : Rate(scan->prePacerRate)) + "\r\n";
    text += "Post-Trigger Scan Count: " + Decimal(scan->postScanCount) + "\r\n";
    text += "Post-Trigger Scan Rate: " + (external ? std::string("External") : Rate(scan->postPacerRate)) + "\r\n";
    text += "Notes: " + (notes.empty() ? std::string("None") : notes) + "\r\n";
    text += "\r\n";
    if (timed)
        text += ", ";
    for (const _SCAN_ITEM_& item : Items())
        text += ", " + item.descriptor;
    text += "\r\nScan#";
    if (timed)
        text += ", Scan Time";
    for (const _SCAN_ITEM_& item : Items())
        text += ", " + item.label;
    text += "\r\n";
    return text;
}

ScanLineFormatter& USB2440QRTDataLog::LineFormatter()
{
    Conversion& conversion = Converting();
    if (!conversion.lineFormatter) {
        std::vector<ScanColumn> columns;
        columns.reserve(conversion.scanItems.size());
        for (const _SCAN_ITEM_& item : conversion.scanItems)
            columns.push_back({item.words, item.kind, item.slope, item.offset, item.maxValue, item.minValue, item.format});
        conversion.lineFormatter = std::make_unique<ScanLineFormatter>(columns);
    }
    return *conversion.lineFormatter;
}

void USB2440QRTDataLog::BuildCSVLine(std::int64_t scanNumber, std::int64_t time, const unsigned char*& scan,
                                     char*& text)
{
    LineFormatter();
    BuildCSVLine(scanNumber, time, scan, text, Converting().timeStamps);
}

void USB2440QRTDataLog::BuildCSVLine(std::int64_t scanNumber, std::int64_t time, const unsigned char*& scan,
                                     char*& text, TimeStampFormatter& clock) const
{
    text = m_conversion->lineFormatter->FormatLine(text, scanNumber, time, static_cast<std::int32_t>(TimeStampType()), scan, clock);
    scan += m_conversion->lineFormatter->ScanSize();
}

std::size_t USB2440QRTDataLog::MaxLineLength()
{
    return LineFormatter().MaxLineLength();
}

void USB2440QRTDataLog::ExportTimeStamp(std::int64_t time, eTimeStampType type, char*& text)
{
    text = Converting().timeStamps.WriteField(text, time, static_cast<std::int32_t>(type));
}

bool USB2440QRTDataLog::IsUsableOutput(const std::string& path) const
{
    return PathText::IsAbsolute(path) && !FileIdentity::Same(path, FilePath())
           && !FileIdentity::Same(path, EventFilePath());
}

std::string USB2440QRTDataLog::EventDestPath()
{
    // Named as ".evt" whatever the letter case on the card: the rules give
    // the event base name to an "evt" extension only.
    const std::string events = PathText::ReplaceExtension(EventFilePath(), "evt");
    const std::string relative = PathText::Join(PathText::Parent(RelativePath()), PathText::Leaf(events));
    const std::string named = BuildDestPath(relative);
    const std::string csv = DestPath();
    std::string path;
    if (const auto destination = Destination())
        path = PathText::Join(destination->Path(), named);
    else
        path = PathText::Join(PathText::Parent(csv), PathText::Leaf(named));
    if (path == csv) {
        // Rules whose event and data names agree (say, a stem without a
        // number): the events must not overwrite the scans.
        const std::string prefix = PathComponent::Clean(PathRules().EventBaseName());
        path = PathText::Join(PathText::Parent(path), prefix + PathText::Leaf(path));
    }
    return path;
}

bool USB2440QRTDataLog::OpenOutput(const std::string& path, AtomicFile& output, std::string& failure)
{
    if (!IsUsableOutput(path)) {
        failure = PathText::Leaf(path) + ": " + ExportPrompts::kUnusableOutput;
        ExportPrompts::CannotOpen(path, failure);
        return false;
    }
    const std::string folder = PathText::Parent(path);
    std::error_code error;
    fs::create_directories(folder, error);
    if (error) {
        failure = folder + ": " + error.message();
        ExportPrompts::CannotOpen(path, failure);
        return false;
    }
    // Cleared before the question, so that a declined one leaves no such
    // file; once, not again by Open.
    TemporarySweep sweep;
    sweep.Clear(folder);
    if (fs::exists(path, error) && !ExportPrompts::ConfirmReplace(path))
        return false;
    if (!output.Open(&sweep)) {
        failure = PathText::Leaf(output.Target()) + ": " + output.Error();
        ExportPrompts::CannotOpen(path, failure);
        return false;
    }
    return true;
}

bool USB2440QRTDataLog::ExportEventLog(std::unique_ptr<AtomicFile>& output, std::string& failure, bool& told)
{
    const std::string events = EventFilePath();
    std::error_code error;
    if (!fs::exists(events, error))
        return true;

    // Opened first: whatever happens to the file from here on, questions
    // included, is seen at the end.
    RecordReader reader(EventLogWriter::RecordSize);
    if (!reader.Open(events)) {
        failure = PathText::Leaf(events) + ": " + reader.Error();
        return false;
    }
    EventLogWriter::TimeBase base;
    if (const auto config = std::dynamic_pointer_cast<USB2440QRTConfig>(Config()))
        base.preScanCount = config->DAQScan()->preScanCount;
    base.start = StartDateTime();
    base.prePeriod = ScanPeriod(0);
    base.postPeriod = ScanPeriod(1);
    const auto created = FileCreationTime::Of(events);
    if (!created) {
        failure = PathText::Leaf(events) + ": its creation time cannot be read";
        return false;
    }
    const auto createdTicks = FileCreationTime::ToFileTime(*created);
    if (createdTicks)
        base.created = *createdTicks;
    if (!createdTicks || !EventLogWriter::Accepts(base)) {
        failure = PathText::Leaf(events) + ": its creation time is out of range";
        return false;
    }

    const std::string path = EventDestPath();
    if (path == DestPath()) {
        failure = PathText::Leaf(path) + ": " + ExportPrompts::kUnusableOutput;
        ExportPrompts::CannotOpen(path, failure);
        told = true;
        return false;
    }
    auto file = std::make_unique<AtomicFile>(path);
    if (!OpenOutput(path, *file, failure)) {
        told = true;
        return false;
    }
    // The first word of an event file is not an event.
    if (!reader.Seek(2)) {
        failure = PathText::Leaf(events) + ": " + reader.Error();
        return false;
    }
    EventLogWriter writer(base, static_cast<std::int32_t>(TimeStampType()));
    if (!writer.Write(reader, *file)) {
        failure = reader.Failed() ? PathText::Leaf(events) + ": " + reader.Error()
                                  : PathText::Leaf(path) + ": " + file->Error();
        return false;
    }
    if (reader.Changed()) {
        failure = PathText::Leaf(events) + ": " + ExportPrompts::kChanged;
        return false;
    }
    output = std::move(file);
    return true;
}

} // namespace vtx::qrt7700

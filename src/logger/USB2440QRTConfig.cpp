#include "logger/USB2440QRTConfig.h"

#include "logger/USB2440QRTEncoder.h"

#include <algorithm>
#include <type_traits>

namespace vtx::qrt7700 {

namespace {

constexpr int AnalogChannels = 16;
constexpr int Counters = 4;
constexpr int DigitalPorts = 1;

// The highest aggregate analog rate, in samples per second, that the
// reduced model can log.
constexpr double MaxAnalogRate = 100000.0;

template <class T>
std::shared_ptr<T> CopyOf(const std::shared_ptr<T>& record)
{
    return record ? std::make_shared<T>(*record) : nullptr;
}

template <class T>
std::vector<std::shared_ptr<T>> CopyOf(const std::vector<std::shared_ptr<T>>& records)
{
    std::vector<std::shared_ptr<T>> copies;
    copies.reserve(records.size());
    for (const auto& record : records)
        copies.push_back(CopyOf(record));
    return copies;
}

// The copy's counterpart of a source record: the record at the same list
// position, or, for a record the source's lists do not hold, a copy of it.
template <class T>
std::shared_ptr<T> Counterpart(const std::shared_ptr<T>& record,
                               const std::vector<std::shared_ptr<T>>& sourceList,
                               const std::vector<std::shared_ptr<T>>& copyList)
{
    const auto found = std::find(sourceList.begin(), sourceList.end(), record);
    if (record && found != sourceList.end())
        return copyList[static_cast<std::size_t>(found - sourceList.begin())];
    return CopyOf(record);
}

// Reading an image gives at most two rounds more before it comes back the
// same; a few more do no harm.
constexpr int MaxNormalisingRounds = 4;

bool SameWords(const Config::_Image_& a, const Config::_Image_& b)
{
    return a.wordCount == b.wordCount
           && (a.wordCount == 0
               || (a.buffer && b.buffer && std::equal(a.buffer.get(), a.buffer.get() + a.wordCount, b.buffer.get())));
}

template <class T>
std::int32_t EnabledCount(const std::vector<std::shared_ptr<T>>& records)
{
    return static_cast<std::int32_t>(std::count_if(records.begin(), records.end(),
        [](const std::shared_ptr<T>& record) { return record->enabled; }));
}

} // namespace

USB2440QRTConfig::USB2440QRTConfig(eDeviceType deviceType)
{
    FileExtension("set");
    DeviceType(deviceType);
}

USB2440QRTConfig::USB2440QRTConfig(const USB2440QRTConfig& other)
    : Config(other)
    , _evtConfig(CopyOf(other._evtConfig))
    , _scan(CopyOf(other._scan))
    , _trig(CopyOf(other._trig))
    , _aiChans(CopyOf(other._aiChans))
    , _diChans(CopyOf(other._diChans))
    , _ciChans(CopyOf(other._ciChans))
    , _logOptions(other._logOptions)
{
    FileExtension("set");
    // Sections the source has not built yet are left to be built here on
    // first access, with the same defaults; copying never changes the source.
    if (_trig)
        _trig->mctChans = CopyOf(_trig->mctChans);
    _scanList.reserve(other._scanList.size());
    for (const ScanEntry& entry : other._scanList) {
        _scanList.push_back(std::visit([&](const auto& record) -> ScanEntry {
            using Record = typename std::decay_t<decltype(record)>::element_type;
            if constexpr (std::is_same_v<Record, _AICHAN_>)
                return Counterpart(record, other._aiChans, _aiChans);
            else if constexpr (std::is_same_v<Record, _DICHAN_>)
                return Counterpart(record, other._diChans, _diChans);
            else
                return Counterpart(record, other._ciChans, _ciChans);
        }, entry));
    }
}

USB2440QRTConfig::~USB2440QRTConfig() = default;

Config::ImagePtr USB2440QRTConfig::Encode()
{
    ImagePtr image = USB2440QRTEncoder(*this).Image();
    Image(image);
    return image;
}

bool USB2440QRTConfig::Decode(ImagePtr image)
{
    USB2440QRTEncoder(*this).Decode(image);
    // An image that is not what the record writes again (a damaged file, or
    // one that sets what our images never do, such as an automatic re-arm or
    // a trigger channel without its trigger) leaves values that no save
    // keeps: the record would show other values once saved and read. It is
    // read as its own image is read after a save, into the defaults, until
    // that gives the image back, which a round or two do; then what is shown
    // is what a save writes. An image the record writes again, byte for
    // byte, is read once.
    for (int round = 0; image && round < MaxNormalisingRounds; ++round) {
        ImagePtr own = USB2440QRTEncoder(*this).Image();
        if (SameWords(*own, *image))
            break;
        ResetSettings();
        USB2440QRTEncoder(*this).Decode(own);
        image = std::move(own);
    }
    SetDirty(false);
    return true;
}

void USB2440QRTConfig::ResetSettings()
{
    _evtConfig.reset();
    _scan.reset();
    _trig.reset();
    _aiChans.clear();
    _diChans.clear();
    _ciChans.clear();
    _logOptions = {};
    _scanList.clear();
}

void USB2440QRTConfig::SetOption(bool& option, bool value)
{
    if (option == value)
        return;
    SetDirty(true);
    option = value;
}

bool USB2440QRTConfig::RisingEdgeExtClock()
{
    return DAQScan()->pacerEdge == eDAQEdge::Rising;
}

void USB2440QRTConfig::RisingEdgeExtClock(bool rising)
{
    DAQScan()->pacerEdge = rising ? eDAQEdge::Rising : eDAQEdge::Falling;
}

std::vector<USB2440QRTConfig::AIChanPtr>& USB2440QRTConfig::AIList()
{
    if (_aiChans.empty()) {
        _aiChans.reserve(AnalogChannels);
        for (int i = 0; i < AnalogChannels; ++i) {
            auto channel = std::make_shared<_AICHAN_>();
            channel->chan = i;
            channel->label = "AI" + std::to_string(i);
            // Only channels 0 to 7 have a partner for differential input.
            channel->enabled = i < 8;
            channel->mode = i < 8 ? eAIMode::Differential : eAIMode::SingleEnded;
            _aiChans.push_back(std::move(channel));
        }
    }
    return _aiChans;
}

std::vector<USB2440QRTConfig::DIChanPtr>& USB2440QRTConfig::DIList()
{
    if (_diChans.empty()) {
        _diChans.reserve(DigitalPorts);
        for (int i = 0; i < DigitalPorts; ++i) {
            auto port = std::make_shared<_DICHAN_>();
            port->chan = i;
            port->label = "DI" + std::to_string(i);
            _diChans.push_back(std::move(port));
        }
    }
    return _diChans;
}

std::vector<USB2440QRTConfig::CIChanPtr>& USB2440QRTConfig::CIList()
{
    if (_ciChans.empty()) {
        _ciChans.reserve(Counters);
        for (int i = 0; i < Counters; ++i) {
            auto counter = std::make_shared<_CICHAN_>();
            counter->chan = i;
            counter->label = "CTR" + std::to_string(i);
            // The reduced model always debounces its counter inputs.
            counter->deb_apply = DeviceType() == QRT_7725;
            _ciChans.push_back(std::move(counter));
        }
    }
    return _ciChans;
}

std::shared_ptr<USB2440QRTConfig::_DAQSCAN_> USB2440QRTConfig::DAQScan()
{
    if (!_scan)
        _scan = std::make_shared<_DAQSCAN_>();
    return _scan;
}

std::shared_ptr<USB2440QRTConfig::_DAQTRIG_> USB2440QRTConfig::DAQTrig()
{
    if (!_trig)
        _trig = std::make_shared<_DAQTRIG_>();
    return _trig;
}

std::shared_ptr<USB2440QRTConfig::_EVENT_CONFIG_> USB2440QRTConfig::EventConfig()
{
    if (!_evtConfig)
        _evtConfig = std::make_shared<_EVENT_CONFIG_>();
    return _evtConfig;
}

std::vector<USB2440QRTConfig::MCTPtr>& USB2440QRTConfig::MCTList()
{
    std::vector<MCTPtr>& entries = DAQTrig()->mctChans;
    if (entries.empty()) {
        for (const AIChanPtr& channel : AIList()) {
            auto entry = std::make_shared<_MCT_>();
            entry->chan = channel->chan;
            entry->enabled = channel->mct;
            entries.push_back(std::move(entry));
        }
    }
    return entries;
}

std::int32_t USB2440QRTConfig::AIChanCount()
{
    return EnabledCount(AIList());
}

std::int32_t USB2440QRTConfig::CIChanCount()
{
    return EnabledCount(CIList());
}

std::int32_t USB2440QRTConfig::DIChanCount()
{
    return EnabledCount(DIList());
}

std::int32_t USB2440QRTConfig::DAQChanCount()
{
    return AIChanCount() + CIChanCount() + DIChanCount();
}

std::uint16_t USB2440QRTConfig::CheckCompatibility()
{
    constexpr std::uint16_t ReducedModel = 1;
    std::uint16_t word = 7;
    const auto trig = DAQTrig();
    const auto events = EventConfig();

    if (trig->trigType == eTrigType::MultiChannelAnalog || trig->trigType == eTrigType::DigitalPattern)
        word &= ~ReducedModel;
    if (trig->trigType == eTrigType::SingleAnalog && !trig->satChan.lowV)
        word &= ~ReducedModel;
    if (events->onPattern || events->onDigChange)
        word &= ~ReducedModel;
    if (word & ReducedModel) {
        for (const CIChanPtr& counter : CIList()) {
            if (counter->enabled && (counter->mode == eCIMode::Encoder || !counter->deb_apply)) {
                word &= ~ReducedModel;
                break;
            }
        }
    }

    const std::int32_t analogChannels = AIChanCount();
    const auto scan = DAQScan();
    if ((word & ReducedModel) && analogChannels > 0 && scan->pacerUnits != eDAQPacing::External) {
        double rate = scan->postPacerRate;
        if (trig->enabled && scan->preScanCount != 0)
            rate = std::max(scan->postPacerRate, scan->prePacerRate);
        if (rate * analogChannels > MaxAnalogRate)
            word &= ~ReducedModel;
    }
    if ((word & ReducedModel) && analogChannels > 0) {
        for (const AIChanPtr& channel : AIList()) {
            if (channel->enabled && channel->range == eVRange::Bip30Volts) {
                word &= ~ReducedModel;
                break;
            }
        }
    }
    return word;
}

} // namespace vtx::qrt7700

#pragma once

#include "logger/Config.h"
#include "logger/SettingsCodes.h"

#include <cstdint>
#include <memory>
#include <string>
#include <variant>
#include <vector>

namespace vtx::qrt7700 {

// Everything one logger of the family is told to do. The record keeps no
// stored form of its own: it is written and read only as the settings image.
// Every section is built with its defaults on first access, so a new record,
// a record whose image lacked a section and a fully decoded record are used
// alike. Channel records are found by list position, which equals `chan`.
class USB2440QRTConfig : public Config {
public:
    struct _AICHAN_ {
        std::int32_t chan = 0;
        std::string label;
        bool enabled = false;
        bool mct = false;          // takes part in the multi-channel trigger
        eAIMode mode = eAIMode::SingleEnded;
        eVRange range = eVRange::Bip10Volts;
        eAIUnits units = eAIUnits::Counts;
    };

    struct _CICHAN_ {
        std::int32_t chan = 0;
        std::string label;
        bool enabled = false;
        eCIMode mode = eCIMode::Counter;
        eCounterOption option = eCounterOption::Totalize;
        eZMode zOption = eZMode::IgnoreZ;
        eDebounceEdge zEdge = eDebounceEdge::Rising;
        eDebounceEdge aEdge = eDebounceEdge::Rising;
        eDebounceEdge bEdge = eDebounceEdge::Rising;
        eTickSize ticks = eTickSize::_20ns;
        eModuloMode moduloMode = eModuloMode::Rollover;
        bool deb_apply = false;
        eDebounceTime deb_time = eDebounceTime::_500ns;
        eDebounceMode deb_mode = eDebounceMode::AfterStable;
        std::uint32_t moduloN = 0xFFFFFFFF;
        std::int32_t valueLen = 2;  // words per scan: 1 for a 16-bit, 2 for a 32-bit value
        eDIFormat format = eDIFormat::Decimal;
        bool freeRun = false;
    };

    struct _DICHAN_ {
        std::int32_t chan = 0;
        std::string label;
        bool enabled = false;
        eDIFormat format = eDIFormat::Hexadecimal;
    };

    struct _DAQSCAN_ {
        std::int64_t preScanCount = 0;
        std::int64_t postScanCount = 10000;
        eDAQDuration scanUnits = eDAQDuration::scans;  // editor display only
        std::uint16_t extPacerDivisor = 1;
        double prePacerRate = 10000.0;   // scans per second
        double postPacerRate = 10000.0;
        bool internalPacing = true;      // editor state only
        bool sourcePacer = false;        // the logger outputs its internal pacer
        eDAQEdge pacerEdge = eDAQEdge::Rising;
        eDAQPacing pacerUnits = eDAQPacing::Hz;
    };

    struct _ATRIG_ {
        bool lowV = true;    // true +-10 V, false +-30 V
        bool level = false;  // true level-sensitive, false edge-sensitive
        std::uint16_t trigA = 2048;  // hysteresis level, 12-bit code; 2048 is 0 V
        std::uint16_t trigB = 2048;  // threshold, 12-bit code
    };

    struct _DIG_PATTERN_ {
        std::uint16_t onMask = 0;       // bit n set: line n takes part
        std::uint16_t patternMask = 0;  // levels the taking part lines must show
    };

    struct _MCT_ {
        std::int32_t chan = 0;
        bool enabled = false;
        std::uint16_t type = static_cast<std::uint16_t>(eMCTType::RisingEdge);
        std::uint16_t thresh = 0x8000;  // raw code of the channel's range; 0x8000 is 0 V
        std::uint16_t hyst = 0x8000;
    };

    using AIChanPtr = std::shared_ptr<_AICHAN_>;
    using CIChanPtr = std::shared_ptr<_CICHAN_>;
    using DIChanPtr = std::shared_ptr<_DICHAN_>;
    using MCTPtr = std::shared_ptr<_MCT_>;

    struct _DAQTRIG_ {
        bool enabled = false;  // set by decoding only
        bool autoReArm = true;
        eTrigType trigType = eTrigType::Immediate;
        eTrigEdge trigEdge = eTrigEdge::Rising;
        _ATRIG_ satChan;
        eMCTLogic mctLogic = eMCTLogic::OR;
        std::vector<MCTPtr> mctChans;  // entry k belongs to analog channel k
        _DIG_PATTERN_ digPattern;
    };

    struct _EVENT_CONFIG_ {
        bool onPattern = false;
        bool onDigChange = false;
        bool onTrigger = true;
        bool onButtonPress = true;
        _DIG_PATTERN_ digPattern;
    };

    struct _LOG_OPTIONS_ {
        bool autoOverwrite = false;
        bool hourlyFolders = false;
        bool autoRestart = true;
        bool startOnPower = false;
        bool useRelay = false;
    };

    // One scanned channel; it refers to a channel record of this record.
    using ScanEntry = std::variant<AIChanPtr, DIChanPtr, CIChanPtr>;

    explicit USB2440QRTConfig(eDeviceType deviceType);
    // The copy is independent of the source: its scan list refers to the
    // copy's own channel records and its trigger entries are its own.
    USB2440QRTConfig(const USB2440QRTConfig& other);
    ~USB2440QRTConfig() override;

    // A new settings image of the record, also installed as the item's image.
    ImagePtr Encode() override;
    // Takes every setting the image carries, as a save would write them
    // again: a record read from an image shows what saving it writes, and
    // reads back the same. The record is clean afterwards.
    bool Decode(ImagePtr image) override;

    bool AutoOverwrite() const { return _logOptions.autoOverwrite; }
    void AutoOverwrite(bool value) { SetOption(_logOptions.autoOverwrite, value); }
    bool HourlyFolders() const { return _logOptions.hourlyFolders; }
    void HourlyFolders(bool value) { SetOption(_logOptions.hourlyFolders, value); }
    bool AutoRestart() const { return _logOptions.autoRestart; }
    void AutoRestart(bool value) { SetOption(_logOptions.autoRestart, value); }
    bool StartOnPowerUp() const { return _logOptions.startOnPower; }
    void StartOnPowerUp(bool value) { SetOption(_logOptions.startOnPower, value); }
    bool UseRelay() const { return _logOptions.useRelay; }
    void UseRelay(bool value) { SetOption(_logOptions.useRelay, value); }

    // Edge of the external clock; a display choice that leaves the item clean.
    bool RisingEdgeExtClock();
    void RisingEdgeExtClock(bool rising);

    std::vector<AIChanPtr>& AIList();
    std::vector<DIChanPtr>& DIList();
    std::vector<CIChanPtr>& CIList();
    std::shared_ptr<_DAQSCAN_> DAQScan();
    std::shared_ptr<_DAQTRIG_> DAQTrig();
    std::shared_ptr<_EVENT_CONFIG_> EventConfig();
    // The trigger's multi-channel entries, one per analog channel, taking the
    // channels' `mct` flags as they stand at the first call.
    std::vector<MCTPtr>& MCTList();
    // Filled only by decoding and by copying; built here never.
    std::vector<ScanEntry>& ScanList() { return _scanList; }

    // Numbers of enabled channels.
    std::int32_t AIChanCount();
    std::int32_t CIChanCount();
    std::int32_t DIChanCount();
    std::int32_t DAQChanCount();

    // Model compatibility word: bit 0 stays set only while the settings suit
    // the reduced model 250 as well; bits 1 and 2 are always set.
    std::uint16_t CheckCompatibility();

private:
    void SetOption(bool& option, bool value);
    // Every section back to its defaults, as in a new record.
    void ResetSettings();

    std::shared_ptr<_EVENT_CONFIG_> _evtConfig;
    std::shared_ptr<_DAQSCAN_> _scan;
    std::shared_ptr<_DAQTRIG_> _trig;
    std::vector<AIChanPtr> _aiChans;
    std::vector<DIChanPtr> _diChans;
    std::vector<CIChanPtr> _ciChans;
    _LOG_OPTIONS_ _logOptions;
    std::vector<ScanEntry> _scanList;
};

using USB2440QRTConfigPtr = std::shared_ptr<USB2440QRTConfig>;

} // namespace vtx::qrt7700

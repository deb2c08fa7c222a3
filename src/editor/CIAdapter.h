#pragma once

#include "logger/CodeEntries.h"
#include "logger/CounterOptionCode.h"
#include "logger/IndexModeCode.h"
#include "logger/SettingsCodes.h"
#include "logger/TickSizeCode.h"
#include "logger/USB2440QRTConfig.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace vtx::qrt7700 {

class CIAdapter;
using CIAdapterPtr = std::shared_ptr<CIAdapter>;

// One counter input of a settings record as a grid row. The counter mode
// decides which options, tick sizes and index modes are valid; a mode change
// adjusts the dependent settings.
class CIAdapter {
public:
    // The record must outlive the adapter; the counter's section is kept
    // alive by the adapter.
    CIAdapter(USB2440QRTConfig& config, int chan);
    CIAdapter(const CIAdapter&) = delete;
    CIAdapter& operator=(const CIAdapter&) = delete;

    // One adapter per counter of the record, in order.
    static std::vector<CIAdapterPtr> CIChannels(USB2440QRTConfig& config);
    static std::vector<CIAdapterPtr> Channels(USB2440QRTConfig& config) { return CIChannels(config); }

    int Chan() const { return m_chan; }
    std::string Name() const;
    void Name(const std::string& name);
    bool Enabled() const;
    void Enabled(bool enabled);
    eCIMode Mode() const;
    void Mode(eCIMode mode);
    // None in the Pulse-Width and Timing modes, which have no option.
    std::optional<CounterOptionCode> Option() const;
    void Option(const std::optional<CounterOptionCode>& option);
    // None in the counting modes, which have no tick size.
    std::optional<TickSizeCode> TickSize() const;
    void TickSize(const std::optional<TickSizeCode>& tickSize);
    bool FreeRun() const;
    void FreeRun(bool freeRun);
    IndexModeCode IndexMode() const;
    void IndexMode(const IndexModeCode& indexMode);
    eDebounceEdge IndexEdge() const;
    void IndexEdge(eDebounceEdge edge);
    std::uint32_t ModuloN() const;
    void ModuloN(std::uint32_t moduloN);
    eModuloMode ModuloMode() const;
    void ModuloMode(eModuloMode mode);
    bool DebounceApply() const;
    void DebounceApply(bool apply);
    eDebounceMode DebounceMode() const;
    void DebounceMode(eDebounceMode mode);
    eDebounceTime DebounceTime() const;
    void DebounceTime(eDebounceTime time);
    eDebounceEdge AEdge() const;
    void AEdge(eDebounceEdge edge);
    eDebounceEdge BEdge() const;
    void BEdge(eDebounceEdge edge);
    eDIFormat Format() const;
    void Format(eDIFormat format);

    bool Dirty() const;
    void Dirty(bool dirty);

    // The modes of the device type of the first call; later calls return that list.
    const std::vector<CounterModeType>& Modes(eDeviceType deviceType);
    static std::vector<CounterOptionType> AllOptions(eDeviceType deviceType);
    std::vector<CounterOptionType> Options() const;
    static std::vector<TickSizeType> TickSizes();
    std::vector<TickSizeType> MyTickSizes() const;
    static std::vector<IndexModeType> AllIndexModes();
    std::vector<IndexModeType> IndexModes() const;
    static std::vector<ModuloModeType> ModuloModes();
    static std::vector<DebounceModeType> DebounceModes();
    static std::vector<CounterEdgeType> DebounceEdges();
    // The adapter's own copy of DebounceEdges.
    const std::vector<CounterEdgeType>& Edges();
    static std::vector<DebounceTimeType> DebounceTimes();
    static std::vector<eDIFormat> Formats();

private:
    USB2440QRTConfig& m_config;
    int m_chan;
    USB2440QRTConfig::CIChanPtr m_section;
    std::optional<std::vector<CounterModeType>> m_modes;
    std::optional<std::vector<CounterEdgeType>> m_edges;
};

} // namespace vtx::qrt7700

/*
 * Presents each counter input of a USB2440QRTConfig record as an editable row, reading and writing
 * the counter's section through StoreChange. The counter mode gates the other settings: Option and
 * TickSize read as none and refuse writes in modes that lack them. Once a new mode is stored, Mode
 * resets the option and index mode to values that mode accepts. Stored codes outside the known
 * sets map to a default entry on read. The grid's value lists come from ValueLists; the
 * mode-dependent lists are rebuilt on each call, and two others are cached on first use.
 */
#include "editor/CIAdapter.h"

#include "editor/SettingChange.h"
#include "logger/ValueLists.h"

namespace vtx::qrt7700 {

namespace {

// Pulse-Width and Timing are the only modes without a counter option.
bool HasOption(eCIMode mode)
{
    return mode != eCIMode::PulseWidth && mode != eCIMode::Timing;
}

// The counting modes Counter, Encoder and Up-Down Counter have no tick size; every other mode has
// one.
bool HasTickSize(eCIMode mode)
{
    return mode != eCIMode::Counter && mode != eCIMode::Encoder && mode != eCIMode::UpDownCounter;
}

// Stored codes outside the known ones read as the first entry of each set.
CounterOptionCode OptionOf(eCounterOption stored)
{
    switch (stored) {
    case eCounterOption::_X1:
    case eCounterOption::_1X:
    case eCounterOption::AutoReset:
    case eCounterOption::_X10:
    case eCounterOption::_2X:
    case eCounterOption::_X100:
    case eCounterOption::_4X:
    case eCounterOption::_X1000:
        return CounterOptionCode(stored);
    default:
        return CounterOptionCode::Totalize();
    }
}

TickSizeCode TickSizeOf(eTickSize stored)
{
    // Only 200 ns, 2000 ns and 20 µs pass through; anything else, a stored 20 ns included, takes
    // the default branch and yields the 20 ns entry.
    switch (stored) {
    case eTickSize::_200ns:
    case eTickSize::_2000ns:
    case eTickSize::_20us:
        return TickSizeCode(stored);
    default:
        return TickSizeCode::_20ns();
    }
}

IndexModeCode IndexModeOf(eZMode stored)
{
    switch (stored) {
    case eZMode::LatchOnZ:
    case eZMode::GateOnZ:
    case eZMode::DecrementOnZ:
    case eZMode::ClearOnZ:
        return IndexModeCode(stored);
    default:
        return IndexModeCode::NoOp();
    }
}

} // namespace

CIAdapter::CIAdapter(USB2440QRTConfig& config, int chan)
    : m_config(config)
    , m_chan(chan)
{
    // A negative or too large chan leaves m_section empty, so every getter returns its default and
    // every setter does nothing.
    const auto& list = config.CIList();
    if (chan >= 0 && static_cast<std::size_t>(chan) < list.size())
        m_section = list[static_cast<std::size_t>(chan)];
}

std::vector<CIAdapterPtr> CIAdapter::CIChannels(USB2440QRTConfig& config)
{
    const std::size_t count = config.CIList().size();
    std::vector<CIAdapterPtr> adapters;
    adapters.reserve(count);
    for (std::size_t i = 0; i < count; ++i)
        adapters.push_back(std::make_shared<CIAdapter>(config, static_cast<int>(i)));
    return adapters;
}

std::string CIAdapter::Name() const
{
    return m_section ? m_section->label : std::string();
}

void CIAdapter::Name(const std::string& name)
{
    if (m_section)
        StoreChange(m_config, m_section->label, name);
}

bool CIAdapter::Enabled() const
{
    return m_section && m_section->enabled;
}

void CIAdapter::Enabled(bool enabled)
{
    if (m_section)
        StoreChange(m_config, m_section->enabled, enabled);
}

eCIMode CIAdapter::Mode() const
{
    return m_section ? m_section->mode : eCIMode::Counter;
}

void CIAdapter::Mode(eCIMode mode)
{
    // The new mode is stored before the adjustments below, so the HasOption check inside the
    // Option setter already tests the new mode. When StoreChange reports false, nothing else is
    // touched.
    if (!m_section || !StoreChange(m_config, m_section->mode, mode))
        return;
    // Settings the new mode cannot use fall back to ones it can.
    switch (mode) {
    // Up-Down Counter drops DecrementOnIndex and then falls into the Counter rules, so it also
    // gets Totalize and loses ClearOnIndex; plain Counter keeps DecrementOnIndex.
    case eCIMode::UpDownCounter:
        if (IndexMode() == IndexModeCode::DecrementOnIndex())
            IndexMode(IndexModeCode::NoOp());
        [[fallthrough]];
    case eCIMode::Counter:
        Option(CounterOptionCode::Totalize());
        if (IndexMode() == IndexModeCode::ClearOnIndex())
            IndexMode(IndexModeCode::NoOp());
        break;
    // Encoder gets the 1X option and cannot keep DecrementOnIndex; ClearOnIndex stays.
    case eCIMode::Encoder:
        Option(CounterOptionCode::_1X());
        if (IndexMode() == IndexModeCode::DecrementOnIndex())
            IndexMode(IndexModeCode::NoOp());
        break;
    // Period takes the X1 option and then follows the Pulse-Width rule: only GateOnIndex survives,
    // and any other index mode becomes NoOp. Pulse-Width itself has no option to set.
    case eCIMode::Period:
        Option(CounterOptionCode::_X1());
        [[fallthrough]];
    case eCIMode::PulseWidth:
        if (IndexMode() != IndexModeCode::GateOnIndex())
            IndexMode(IndexModeCode::NoOp());
        break;
    // Timing keeps no index mode at all. No branch adjusts the tick size.
    case eCIMode::Timing:
        IndexMode(IndexModeCode::NoOp());
        break;
    default:
        break;
    }
}

std::optional<CounterOptionCode> CIAdapter::Option() const
{
    // The stored code stays in the record while it is hidden.
    if (!m_section || !HasOption(m_section->mode))
        return std::nullopt;
    return OptionOf(m_section->option);
}

void CIAdapter::Option(const std::optional<CounterOptionCode>& option)
{
    // An empty optional, or a mode without options, leaves the record unchanged.
    if (m_section && option && HasOption(m_section->mode))
        StoreChange(m_config, m_section->option, option->Value());
}

std::optional<TickSizeCode> CIAdapter::TickSize() const
{
    if (!m_section || !HasTickSize(m_section->mode))
        return std::nullopt;
    return TickSizeOf(m_section->ticks);
}

void CIAdapter::TickSize(const std::optional<TickSizeCode>& tickSize)
{
    // The same rule holds for tick sizes: the write is ignored when empty or when the current mode
    // has no tick size.
    if (m_section && tickSize && HasTickSize(m_section->mode))
        StoreChange(m_config, m_section->ticks, tickSize->Value());
}

bool CIAdapter::FreeRun() const
{
    return m_section && m_section->freeRun;
}

void CIAdapter::FreeRun(bool freeRun)
{
    if (m_section)
        StoreChange(m_config, m_section->freeRun, freeRun);
}

IndexModeCode CIAdapter::IndexMode() const
{
    return m_section ? IndexModeOf(m_section->zOption) : IndexModeCode::NoOp();
}

void CIAdapter::IndexMode(const IndexModeCode& indexMode)
{
    if (m_section)
        StoreChange(m_config, m_section->zOption, indexMode.Value());
}

eDebounceEdge CIAdapter::IndexEdge() const
{
    return m_section ? m_section->zEdge : eDebounceEdge::Rising;
}

void CIAdapter::IndexEdge(eDebounceEdge edge)
{
    if (m_section)
        StoreChange(m_config, m_section->zEdge, edge);
}

std::uint32_t CIAdapter::ModuloN() const
{
    // With no section, the modulus reads as the largest 32-bit value.
    return m_section ? m_section->moduloN : 0xFFFFFFFFu;
}

void CIAdapter::ModuloN(std::uint32_t moduloN)
{
    if (m_section)
        StoreChange(m_config, m_section->moduloN, moduloN);
}

eModuloMode CIAdapter::ModuloMode() const
{
    return m_section ? m_section->moduloMode : eModuloMode::Rollover;
}

void CIAdapter::ModuloMode(eModuloMode mode)
{
    if (m_section)
        StoreChange(m_config, m_section->moduloMode, mode);
}

bool CIAdapter::DebounceApply() const
{
    return m_section && m_section->deb_apply;
}

void CIAdapter::DebounceApply(bool apply)
{
    if (m_section)
        StoreChange(m_config, m_section->deb_apply, apply);
}

eDebounceMode CIAdapter::DebounceMode() const
{
    return m_section ? m_section->deb_mode : eDebounceMode::AfterStable;
}

void CIAdapter::DebounceMode(eDebounceMode mode)
{
    if (m_section)
        StoreChange(m_config, m_section->deb_mode, mode);
}

eDebounceTime CIAdapter::DebounceTime() const
{
    return m_section ? m_section->deb_time : eDebounceTime::_500ns;
}

void CIAdapter::DebounceTime(eDebounceTime time)
{
    if (m_section)
        StoreChange(m_config, m_section->deb_time, time);
}

eDebounceEdge CIAdapter::AEdge() const
{
    return m_section ? m_section->aEdge : eDebounceEdge::Rising;
}

void CIAdapter::AEdge(eDebounceEdge edge)
{
    if (m_section)
        StoreChange(m_config, m_section->aEdge, edge);
}

eDebounceEdge CIAdapter::BEdge() const
{
    return m_section ? m_section->bEdge : eDebounceEdge::Rising;
}

void CIAdapter::BEdge(eDebounceEdge edge)
{
    if (m_section)
        StoreChange(m_config, m_section->bEdge, edge);
}

eDIFormat CIAdapter::Format() const
{
    return m_section ? m_section->format : eDIFormat::Hexadecimal;
}

void CIAdapter::Format(eDIFormat format)
{
    if (m_section)
        StoreChange(m_config, m_section->format, format);
}

bool CIAdapter::Dirty() const
{
    return m_config.IsDirty();
}

void CIAdapter::Dirty(bool dirty)
{
    m_config.SetDirty(dirty);
}

const std::vector<CounterModeType>& CIAdapter::Modes(eDeviceType deviceType)
{
    if (!m_modes)
        m_modes = ValueLists::CounterModes(deviceType);
    return *m_modes;
}

std::vector<CounterOptionType> CIAdapter::AllOptions(eDeviceType deviceType)
{
    return ValueLists::AllOptions(deviceType);
}

std::vector<CounterOptionType> CIAdapter::Options() const
{
    // Rebuilt on each call from the current mode, so it follows a mode change; MyTickSizes and
    // IndexModes work the same way.
    return ValueLists::Options(Mode());
}

std::vector<TickSizeType> CIAdapter::TickSizes()
{
    return ValueLists::TickSizes();
}

std::vector<TickSizeType> CIAdapter::MyTickSizes() const
{
    return ValueLists::MyTickSizes(Mode());
}

std::vector<IndexModeType> CIAdapter::AllIndexModes()
{
    return ValueLists::AllIndexModes();
}

std::vector<IndexModeType> CIAdapter::IndexModes() const
{
    return ValueLists::IndexModes(Mode());
}

std::vector<ModuloModeType> CIAdapter::ModuloModes()
{
    return ValueLists::ModuloModes();
}

std::vector<DebounceModeType> CIAdapter::DebounceModes()
{
    return ValueLists::DebounceModes();
}

std::vector<CounterEdgeType> CIAdapter::DebounceEdges()
{
    return ValueLists::DebounceEdges();
}

const std::vector<CounterEdgeType>& CIAdapter::Edges()
{
    // Filled from DebounceEdges on first use and returned by reference afterwards, so a caller may
    // hold the reference while the adapter lives.
    if (!m_edges)
        m_edges = DebounceEdges();
    return *m_edges;
}

std::vector<DebounceTimeType> CIAdapter::DebounceTimes()
{
    return ValueLists::DebounceTimes();
}

std::vector<eDIFormat> CIAdapter::Formats()
{
    return ValueLists::CIFormats();
}

} // namespace vtx::qrt7700

/*
 * Wraps one digital port section of a settings record for the digital grid. The constructor looks
 * up the port's section by index, getters fall back to defaults when no section was found, and
 * setters go through StoreChange so the record is marked modified only on a real change.
 * DIChannels builds one adapter per entry of DIList, and Dirty reads or sets the record's modified
 * flag directly.
 */
#include "editor/DIAdapter.h"

#include "editor/SettingChange.h"
#include "logger/ValueLists.h"

namespace vtx::qrt7700 {

DIAdapter::DIAdapter(USB2440QRTConfig& config, int chan)
    : m_config(config)
    , m_chan(chan)
{
    const auto& list = config.DIList();
    // An index outside the list leaves m_section empty; every getter then returns its default and
    // every setter does nothing.
    if (chan >= 0 && static_cast<std::size_t>(chan) < list.size())
        m_section = list[static_cast<std::size_t>(chan)];
}

std::vector<DIAdapterPtr> DIAdapter::DIChannels(USB2440QRTConfig& config)
{
    const std::size_t count = config.DIList().size();
    std::vector<DIAdapterPtr> adapters;
    adapters.reserve(count);
    for (std::size_t i = 0; i < count; ++i)
        adapters.push_back(std::make_shared<DIAdapter>(config, static_cast<int>(i)));
    return adapters;
}

std::string DIAdapter::Name() const
{
    return m_section ? m_section->label : std::string();
}

void DIAdapter::Name(const std::string& name)
{
    if (m_section)
        StoreChange(m_config, m_section->label, name);
}

bool DIAdapter::Enabled() const
{
    return m_section && m_section->enabled;
}

void DIAdapter::Enabled(bool enabled)
{
    if (m_section)
        StoreChange(m_config, m_section->enabled, enabled);
}

eDIFormat DIAdapter::Format() const
{
    return m_section ? m_section->format : eDIFormat::Hexadecimal;
}

void DIAdapter::Format(eDIFormat format)
{
    if (m_section)
        StoreChange(m_config, m_section->format, format);
}

bool DIAdapter::Dirty() const
{
    return m_config.IsDirty();
}

void DIAdapter::Dirty(bool dirty)
{
    m_config.SetDirty(dirty);
}

std::vector<DigitalFormatType> DIAdapter::Formats()
{
    return ValueLists::DIFormats();
}

} // namespace vtx::qrt7700

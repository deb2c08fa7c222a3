#pragma once

#include "logger/CodeEntries.h"
#include "logger/SettingsCodes.h"
#include "logger/USB2440QRTConfig.h"

#include <memory>
#include <string>
#include <vector>

namespace vtx::qrt7700 {

class DIAdapter;
using DIAdapterPtr = std::shared_ptr<DIAdapter>;

// One digital port of a settings record as a grid row.
class DIAdapter {
public:
    // The record must outlive the adapter; the port's section is kept alive
    // by the adapter.
    DIAdapter(USB2440QRTConfig& config, int chan);
    DIAdapter(const DIAdapter&) = delete;
    DIAdapter& operator=(const DIAdapter&) = delete;

    // One adapter per digital port of the record, in port order.
    static std::vector<DIAdapterPtr> DIChannels(USB2440QRTConfig& config);
    static std::vector<DIAdapterPtr> Channels(USB2440QRTConfig& config) { return DIChannels(config); }

    int Chan() const { return m_chan; }
    std::string Name() const;
    void Name(const std::string& name);
    bool Enabled() const;
    void Enabled(bool enabled);
    eDIFormat Format() const;
    void Format(eDIFormat format);

    bool Dirty() const;
    void Dirty(bool dirty);

    static std::vector<DigitalFormatType> Formats();

private:
    USB2440QRTConfig& m_config;
    int m_chan;
    USB2440QRTConfig::DIChanPtr m_section;
};

} // namespace vtx::qrt7700

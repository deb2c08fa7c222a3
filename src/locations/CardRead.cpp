#include "locations/CardRead.h"

#include "logger/Config.h"
#include "logger/USB2440QRTConfig.h"
#include "platform/AtomicFile.h"
#include "platform/PathText.h"

#include <filesystem>
#include <system_error>
#include <utility>

namespace vtx {

namespace {

bool Exists(const std::string& path)
{
    std::error_code error;
    return std::filesystem::exists(path, error);
}

} // namespace

CardRead::CardRead(std::string root, eDeviceType deviceType, Mode mode, FolderScan scan)
    : m_root(std::move(root))
    , m_deviceType(deviceType)
    , m_mode(mode)
    , m_scan(std::move(scan))
{
}

std::shared_ptr<Config> CardRead::OpenSettings(const std::string& root, eDeviceType deviceType)
{
    // The logger reads "log_cfg.set"; any other settings file of the root is
    // shown only when that one is missing.
    const std::string deployed = PathText::Join(root, Config::DeployFileName(deviceType));
    return Config::Open(Exists(deployed) ? deployed : root);
}

void CardRead::Run(const std::function<void(int)>& found, const std::atomic<bool>* cancel)
{
    m_scan.Run(found, cancel);
    m_cancelled = cancel && cancel->load();
    if (m_cancelled)
        return;
    // A write cut off on the card (a card pulled mid-deploy) left a hidden
    // temporary that only another write there would clear.
    AtomicFile::RemoveStaleTemporaries(m_root);
    if (m_mode == Mode::Kept && m_record) {
        m_record->Run();
        m_recordUnchanged = m_record->unchanged;
        m_settings = std::move(m_record->again);
        return;
    }
    m_settings = OpenSettings(m_root, m_deviceType);
    // The record's own file read again, with the stamp and the very bytes the
    // record was read or saved with: the record stands, with whatever of it
    // was never saved.
    m_recordUnchanged = m_settings && m_record && m_record->mark.stamp && m_settings->FilePath() == m_record->path
        && m_settings->Mark() == m_record->mark;
}

} // namespace vtx

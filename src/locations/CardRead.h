#pragma once

#include "locations/FolderScan.h"
#include "locations/LocationRead.h"
#include "locations/eDeviceType.h"
#include "logger/RecordCheck.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace vtx {

class Config;
class DeviceStorage;

// One read of the card in a drive (LocationRead): DeviceStorage::BeginRead
// makes it of plain values, Run reads the card on any thread, and
// DeviceStorage::EndRead takes what it found in, while the card read is still
// the card in the drive. Read anew (Refresh), the settings file the logger
// reads is chosen and read anew; kept (a recheck), only the record's own file
// is looked at again, and a card without a record gets the file put on it
// since. Either way a record with unsaved changes stays, and so does the
// record whose file is unchanged (DeviceStorage::EndRead). The card's data
// files are read whole either way.
class CardRead : public LocationRead {
public:
    // The card's settings as its logger finds them: "log_cfg.set", or the
    // root's first settings file while that one is missing; empty when there
    // is none or it cannot be read.
    static std::shared_ptr<Config> OpenSettings(const std::string& root, eDeviceType deviceType);

    // Reads the card's settings file and the tree of its data and CSV files,
    // and clears the temporaries that writes cut off on the card left in its
    // root.
    void Run(const std::function<void(int found)>& found = {}, const std::atomic<bool>* cancel = nullptr) override;

private:
    friend class DeviceStorage;

    CardRead(std::string root, eDeviceType deviceType, Mode mode, FolderScan scan);

    std::string m_root;
    eDeviceType m_deviceType;
    Mode m_mode;
    FolderScan m_scan;
    // The drive's record as the read was begun: its file and mark.
    std::optional<RecordCheck> m_record;
    // The mount read and the drive's changes to its lists when the read began.
    std::uint64_t m_mountId = 0;
    std::uint64_t m_uniqueMountId = 0;
    std::uint64_t m_settingsEpoch = 0;
    std::uint64_t m_dataEpoch = 0;

    // What the read found: the settings file read, and whether it is the
    // record's own file unchanged.
    std::shared_ptr<Config> m_settings;
    bool m_recordUnchanged = false;
    bool m_cancelled = false;
};

} // namespace vtx

#pragma once

#include "locations/FileMark.h"
#include "locations/FolderScan.h"
#include "locations/eDeviceType.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace vtx {

class Config;
class DeviceStorage;

// One read of the card in a drive, taken apart so that it can run off the
// thread that owns the drive: DeviceStorage::BeginRead makes it of plain
// values, Run reads the card on any thread, and DeviceStorage::EndRead takes
// what it found in, while the card read is still the card in the drive.
class CardRead {
public:
    // How the card's settings record is read again. Either way a record with
    // unsaved changes stays, and so does the record whose file is unchanged
    // (DeviceStorage::EndRead).
    enum class Settings {
        // The settings file the logger reads chosen and read anew, as Refresh does.
        Anew,
        // Only the record's own file looked at again, as a recheck does; a
        // card without a record gets the file put on it since.
        Kept,
    };

    // The card's settings as its logger finds them: "log_cfg.set", or the
    // root's first settings file while that one is missing; empty when there
    // is none or it cannot be read.
    static std::shared_ptr<Config> OpenSettings(const std::string& root, eDeviceType deviceType);

    // Reads the card's settings file and the tree of its data and CSV files,
    // and clears the temporaries that writes cut off on the card left in its
    // root. Touches no object but this read; found is told the number of
    // files listed so far, and a set cancel stops the read, which is then not
    // taken in.
    void Run(const std::function<void(int found)>& found = {}, const std::atomic<bool>* cancel = nullptr);

private:
    friend class DeviceStorage;

    CardRead(std::string root, eDeviceType deviceType, Settings settings, FolderScan scan);

    std::string m_root;
    eDeviceType m_deviceType;
    Settings m_settingsMode;
    FolderScan m_scan;
    // The drive's record as the read was begun: its file and mark.
    std::string m_recordPath;
    std::optional<FileMark> m_recordMark;
    // The mount read and the drive's changes to its lists when the read began.
    std::uint64_t m_mountId = 0;
    std::uint64_t m_uniqueMountId = 0;
    std::uint64_t m_settingsEpoch = 0;
    std::uint64_t m_dataEpoch = 0;

    // What the read found: the settings file read, or that the record's file
    // is unchanged, or gone (Kept).
    std::shared_ptr<Config> m_settings;
    bool m_recordUnchanged = false;
    bool m_cancelled = false;
};

} // namespace vtx

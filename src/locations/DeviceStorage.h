#pragma once

#include "locations/CardRead.h"
#include "locations/LocationReading.h"
#include "locations/DriveInfo.h"
#include "locations/Location.h"
#include "locations/eDeviceType.h"

#include <boost/serialization/base_object.hpp>
#include <boost/serialization/nvp.hpp>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace vtx {

class Config;
class Prompter;

// An SD-card drive: a removable volume mounted at the location's path. It
// keeps the card's one settings record and the tree of its data and CSV
// files, and notices when a card is taken out or another one put in. The
// logger reads its settings from "log_cfg.set" in the card's root.
//
// Every card operation first runs the readiness test, so it acts on the card
// mounted now. The card's settings file and its data files are read when
// first asked for after the card was mounted, or by a read begun with
// BeginRead, which may run on another thread. A location must be held by a
// shared pointer.
class DeviceStorage : public Location, public LocationReading {
public:
    // As restored from the registry file: made for the ZT-QRT-7729.
    DeviceStorage();
    DeviceStorage(std::string name, const std::string& path, eDeviceType deviceType);
    ~DeviceStorage() override;

    using Location::Name;

    // True when a card is mounted at the path and its volume can be read.
    // Records the card's volume. Of a card mounted since the last test
    // nothing read before is kept, whatever its serial number: even the same
    // card, put back, may have been recorded on meanwhile; it is read when
    // its lists are next asked for. A mount is known by the kernel's unique
    // id where it offers one, else by its mount-table id, which the kernel
    // may give again. Without a card, the drive forgets the card it had.
    bool Ready() override;
    // Told that its card went (false: a volume removal, however late it is
    // reported), the drive forgets the card, so the next test reads the card
    // mounted then anew whatever id its mount has.
    void Ready(bool ready) override;
    // Offers to save the card's settings when they have unsaved changes and
    // reports a save that fails, with false; the registry folder is not used.
    // Settings whose changes went with a card are told as lost.
    bool Save(const std::string& registryFolder) override;
    // "LABEL[/media/u/LABEL]" with a card, "[/media/u/LABEL]" without.
    std::string Name() override;
    // The card's data and CSV files; empty without a card.
    const ItemList& DataLogList() override;
    // Reads the card again, as a read begun with BeginRead(Mode::Anew)
    // and run here: its settings file and its data files. Without a card,
    // forgets both.
    void Refresh() override;
    // True when a card is in the drive whose settings file or data files
    // were not read yet.
    bool NeedsRead() override;
    // Whether the card's settings file, or its data files, were read since
    // the card was mounted, as far as the last readiness test knows.
    bool SettingsRead() const { return m_settingsRead; }
    bool DataRead() const { return m_dataRead; }
    // A read of the card in the drive (a CardRead), to be run anywhere and
    // handed back to EndRead; empty without a card. Items of files found
    // again unchanged stay the same objects; mode decides how the settings
    // record is read again.
    std::shared_ptr<LocationRead> BeginRead(LocationRead::Mode mode) override;
    // Takes in what read found, each of the two lists unless the drive
    // changed it since the read was begun. The settings record it found
    // replaces the card's record only where that one holds no unsaved
    // changes, was not saved since the read began, and its file did change
    // (KeepsRecord): edits made before or during a read are never dropped,
    // and a save of them asks before it replaces a file changed on disk.
    // Nothing is taken of a cancelled read, nor when the card read is no
    // longer the card in the drive (the mount's id tells), nor of a read
    // that is no card's; false then, and NeedsRead tells whether the card in
    // the drive now is to be read.
    bool EndRead(LocationRead& read) override;
    // The card's settings record is written only while it is the record of
    // the card in the drive now; nothing else of the card is written.
    std::string WriteRefusal(const LocationItem& item) override;
    // Only while the card read is in the drive (Ready).
    bool Lists(const LocationItemPtr& item) override;
    bool Recheck(bool readChanged) override;
    // The card's record and data items as listed now, while a card is in the
    // drive. What went is taken out of the lists only while the card read
    // is still the card in the drive: of one taken out meanwhile nothing is
    // kept anyway, and another card is read anew.
    std::shared_ptr<DeleteRun> BeginDelete(const ItemList& chosen) override;
    bool EndDelete(DeleteRun& run) override;

    // Deletes the card's settings file when item is the card's settings
    // record; true when the file is gone.
    virtual bool DeleteConfig(const LocationItemPtr& item);
    // A new settings record with the defaults, to be written as "log_cfg.set"
    // when saved; empty without a card or for an unsupported device type.
    // Until it is first written it outlives its card being pulled: it is not
    // told as lost, and while its maker still holds it, it is the card's
    // record again once that card is back (the same volume serial number,
    // label and file system). Another card does not take it.
    virtual std::shared_ptr<Config> NewConfig(const std::string& name, eDeviceType deviceType);
    // While record is the card's record from NewConfig (not saved since: the
    // caller's word), puts back the record the card showed before it.
    bool DiscardNewConfig(const std::shared_ptr<Config>& record) override;
    // Copies a settings file to the card as "log_cfg.set"; never overwrites
    // one that is there. The card's new record, or empty.
    virtual std::shared_ptr<Config> AddConfig(const std::string& path);
    // Writes a copy of item, unsaved changes included and with a new GUID, as
    // the card's "log_cfg.set". The copy, or empty when nothing was written.
    virtual std::shared_ptr<Config> SetConfig(const LocationItemPtr& item);
    // The card's settings record; empty without a card.
    virtual std::shared_ptr<Config> GetConfig();
    // A card takes no data files from the program: always empty.
    virtual LocationItemPtr AddDataLog(const LocationItemPtr& item);
    virtual bool DeleteDataLog(const LocationItemPtr& item);

    // The card's settings records with unsaved changes that the drive dropped
    // with their card since the last call, oldest first; the call empties the list.
    std::vector<std::shared_ptr<Config>> TakeLostSettings() override;
    // What the user is told of the settings named settingsName dropped with
    // the card of the drive at drivePath.
    static std::string LostSettingsMessage(const std::string& drivePath, const std::string& settingsName);

    // The mounted removable volumes with a FAT or exFAT file system, from
    // which the user picks a new SD drive.
    static std::vector<_DRIVE_INFO_> EnumerateRemovableDrives();

private:
    friend class boost::serialization::access;

    // Only the location itself is stored; nothing of the card.
    template <class Archive>
    void serialize(Archive& archive, const unsigned int /*version*/)
    {
        archive & boost::serialization::make_nvp("Location", boost::serialization::base_object<Location>(*this));
    }

    // Tells each settings record the drive dropped with its card since they
    // were last taken (TakeLostSettings).
    void TellLostSettings(Prompter& prompter);
    // Drops what the drive knew of its card, so the next card is read anew;
    // settings with unsaved changes join the lost ones.
    void Forget();
    // The record NewConfig made, while it was never written.
    std::shared_ptr<Config> UnwrittenNewRecord() const;
    // Ready, with the card's settings file, or data files, read when not yet.
    bool SettingsIn();
    bool DataIn();
    void ReadSettings();
    // Settings read from the card become its record, unless the record being
    // made for this card is the one to show.
    void TakeCardSettings(std::shared_ptr<Config> settings);
    // The card's record from now on, read or not; a list change.
    void SetSettings(std::shared_ptr<Config> settings);
    // Whether the card's record stands against what read found
    // (Config::StandsAgainstRead).
    bool KeepsRecord(const CardRead& read) const;

    std::shared_ptr<Config> m_settings;
    // The record NewConfig replaced, and the new record it made.
    std::shared_ptr<Config> m_beforeNew;
    std::weak_ptr<Config> m_newRecord;
    // The card the new record was made for.
    _DRIVE_INFO_ m_newRecordCard;
    ItemList m_dataList;
    eDeviceType m_deviceType;
    _DRIVE_INFO_ m_driveInfo;
    // The mount the card was read from.
    std::uint64_t m_mountId = 0;
    std::uint64_t m_uniqueMountId = 0;
    std::vector<std::shared_ptr<Config>> m_lostSettings;
    std::string m_displayName;
    // Whether the card's settings file and its data files were read since it was mounted.
    bool m_settingsRead = false;
    bool m_dataRead = false;
    // Count the changes to each list, so that a read begun before one is not
    // taken in over it.
    std::uint64_t m_settingsEpoch = 0;
    std::uint64_t m_dataEpoch = 0;
};

} // namespace vtx

#include "locations/DeviceStorage.h"

#include "locations/DeleteRun.h"
#include "locations/Guid.h"
#include "locations/LocationItemNode.h"
#include "locations/NewCardPolicy.h"
#include "locations/Prompter.h"
#include "logger/Config.h"
#include "logger/USB2440QRTConfig.h"
#include "platform/FileCopy.h"
#include "platform/PathText.h"
#include "platform/Volumes.h"

#include <filesystem>
#include <optional>
#include <system_error>
#include <utility>

namespace vtx {

namespace {

bool Exists(const std::string& path)
{
    std::error_code error;
    return std::filesystem::exists(path, error);
}

// The mount ids of a card put back are new: the volume tells the card.
bool SameCard(const _DRIVE_INFO_& a, const _DRIVE_INFO_& b)
{
    return a.valid && b.valid && a.serialNumber == b.serialNumber && a.volumeLabel == b.volumeLabel
        && a.fileSystem == b.fileSystem;
}

} // namespace

DeviceStorage::DeviceStorage()
    : m_deviceType(QRT_7729)
{
    Location::Ready(false);
}

DeviceStorage::DeviceStorage(std::string name, const std::string& path, eDeviceType deviceType)
    : Location(std::move(name), path, SD_DRIVE)
    , m_deviceType(deviceType)
{
    Location::Ready(false);
}

DeviceStorage::~DeviceStorage() = default;

bool DeviceStorage::Ready()
{
    const VolumeInfo volume = Volumes::Current()->Volume(Path());
    Location::Ready(volume.ready);
    if (!volume.valid) {
        // Whatever folder stays at the path, the card is not in it.
        if (!volume.ready)
            Forget();
        return volume.ready;
    }

    // Each mount is a card to read, even the same card put back. Where the
    // kernel offers no unique mount id it may give a new mount a freed
    // mount-table id; a test that finds the drive without its card, or a
    // removal the drive is told of, forgets the card then. A serial number of
    // 0 is a serial number like any other: the first test is told by the
    // record not being valid yet.
    const bool otherCard = !m_driveInfo.valid || volume.mountId != m_mountId
        || volume.uniqueMountId != m_uniqueMountId || volume.serialNumber != m_driveInfo.serialNumber;
    // Nothing read from an earlier mount is kept, not even by its file's
    // name: the card's files are numbered anew and its inode numbers and
    // times say little.
    if (otherCard)
        Forget();
    m_driveInfo = {volume.volumeLabel, Path(), volume.serialNumber, volume.fileSystem, true};
    m_mountId = volume.mountId;
    m_uniqueMountId = volume.uniqueMountId;
    Location::Name(volume.volumeLabel.size() > 1 ? volume.volumeLabel : Path());
    Location::Ready(true);
    return true;
}

void DeviceStorage::Ready(bool ready)
{
    Location::Ready(ready);
    if (!ready)
        Forget();
}

void DeviceStorage::Forget()
{
    // A new record never written is still being made: it waits for its card.
    const std::shared_ptr<Config> unwritten = UnwrittenNewRecord();
    if (m_settings && m_settings->IsDirty() && m_settings != unwritten)
        m_lostSettings.push_back(m_settings);
    m_settings.reset();
    m_beforeNew.reset();
    if (!unwritten)
        m_newRecord.reset();
    m_dataList.clear();
    m_driveInfo.valid = false;
    m_settingsRead = false;
    m_dataRead = false;
    ++m_settingsEpoch;
    ++m_dataEpoch;
}

bool DeviceStorage::SettingsIn()
{
    if (!Ready())
        return false;
    if (!m_settingsRead)
        ReadSettings();
    return true;
}

bool DeviceStorage::DataIn()
{
    if (!Ready())
        return false;
    if (!m_dataRead) {
        ReEnumerate(m_dataList, Path(), DATA_LOG | CSV_LOG, 0);
        m_dataRead = true;
        ++m_dataEpoch;
    }
    return true;
}

void DeviceStorage::ReadSettings()
{
    TakeCardSettings(CardRead::OpenSettings(Path(), m_deviceType));
}

void DeviceStorage::TakeCardSettings(std::shared_ptr<Config> settings)
{
    if (const std::shared_ptr<Config> unwritten = UnwrittenNewRecord()) {
        if (unwritten == m_settings) {
            // The same card read again: it goes as any record does.
            m_newRecord.reset();
        } else if (SameCard(m_newRecordCard, m_driveInfo)) {
            // Its card is back: the record being made is the card's again.
            m_beforeNew = std::move(settings);
            settings = unwritten;
        }
    }
    SetSettings(std::move(settings));
}

void DeviceStorage::SetSettings(std::shared_ptr<Config> settings)
{
    if (settings)
        settings->Loc(weak_from_this());
    m_settings = std::move(settings);
    m_settingsRead = true;
    ++m_settingsEpoch;
}

std::shared_ptr<Config> DeviceStorage::UnwrittenNewRecord() const
{
    std::shared_ptr<Config> created = m_newRecord.lock();
    return created && !created->ListedStamp() ? created : nullptr;
}

bool DeviceStorage::Save(const std::string&)
{
    const bool ready = Ready();
    const auto prompter = Prompter::Current();
    TellLostSettings(*prompter);
    if (!ready || !m_settings || !m_settings->IsDirty())
        return true;
    const std::shared_ptr<Config> settings = m_settings;
    const std::string name = settings->RelativePath();
    if (!prompter->AskYesNo("Do you want to save changes to \n" + name + "?", "Save Changes...", Prompter::Icon::None))
        return true;
    // The question waits on the window's events: a card pulled meanwhile
    // took the record with it, and its changes are told lost (here, unless
    // the window told them already). Nothing is left to save.
    if (m_settings != settings) {
        TellLostSettings(*prompter);
        return true;
    }
    if (settings->Save(Path()))
        return true;
    // Declined (the file changed on disk): the user was asked; the edits stay.
    if (!settings->SaveDeclined())
        prompter->Message("Cannot save " + name + ".\n\n" + settings->SaveError() + ".", "Cannot Save " + name,
                          Prompter::Icon::Error);
    return false;
}

void DeviceStorage::TellLostSettings(Prompter& prompter)
{
    for (const std::shared_ptr<Config>& lost : TakeLostSettings())
        prompter.Message(LostSettingsMessage(Path(), lost->RelativePath()), "Changes Lost", Prompter::Icon::Warning);
}

std::string DeviceStorage::Name()
{
    m_displayName = Ready() ? m_driveInfo.volumeLabel + "[" + m_driveInfo.rootPath + "]" : "[" + Path() + "]";
    return m_displayName;
}

const ItemList& DeviceStorage::DataLogList()
{
    return DataIn() ? m_dataList : Location::DataLogList();
}

void DeviceStorage::Refresh()
{
    // The read the window runs elsewhere, run here, so that one rule decides
    // what a read of the card replaces.
    const std::shared_ptr<LocationRead> read = BeginRead(LocationRead::Mode::Anew);
    if (!read) {
        Forget();
        return;
    }
    read->Run();
    EndRead(*read);
}

bool DeviceStorage::NeedsRead()
{
    return Ready() && (!m_settingsRead || !m_dataRead);
}

std::shared_ptr<LocationRead> DeviceStorage::BeginRead(LocationRead::Mode mode)
{
    if (!Ready())
        return {};
    // Made by the drive alone: its lists' state goes in as plain values.
    const ItemList& listed = m_dataRead ? m_dataList : Location::DataLogList();
    std::shared_ptr<CardRead> read(new CardRead(Path(), m_deviceType, mode,
        FolderScan(Path(), DATA_LOG | CSV_LOG, 0, weak_from_this(), listed)));
    if (m_settingsRead && m_settings)
        read->m_record.emplace(m_settings->FilePath(), m_settings->Mark());
    read->m_mountId = m_mountId;
    read->m_uniqueMountId = m_uniqueMountId;
    read->m_settingsEpoch = m_settingsEpoch;
    read->m_dataEpoch = m_dataEpoch;
    return read;
}

bool DeviceStorage::EndRead(LocationRead& begun)
{
    auto* read = dynamic_cast<CardRead*>(&begun);
    // The readiness test forgets a card mounted since; the ids say so as well.
    if (!read || read->m_cancelled || !Ready() || read->m_mountId != m_mountId
        || read->m_uniqueMountId != m_uniqueMountId)
        return false;
    bool taken = false;
    if (read->m_settingsEpoch == m_settingsEpoch) {
        if (!KeepsRecord(*read))
            TakeCardSettings(std::move(read->m_settings));
        taken = true;
    }
    if (read->m_dataEpoch == m_dataEpoch) {
        // A card whose root could not be read keeps what was listed, as Refresh does.
        if (read->m_scan.Complete()) {
            ItemList found;
            read->m_scan.Take(found, m_dataList);
            m_dataList = std::move(found);
        }
        m_dataRead = true;
        ++m_dataEpoch;
        taken = true;
    }
    return taken;
}

bool DeviceStorage::KeepsRecord(const CardRead& read) const
{
    if (!m_settingsRead || !m_settings)
        return false;
    const std::optional<FileMark> markAtBegin =
        read.m_record ? std::optional<FileMark>(read.m_record->mark) : std::nullopt;
    return Config::StandsAgainstRead(*m_settings, markAtBegin, read.m_recordUnchanged);
}

std::string DeviceStorage::WriteRefusal(const LocationItem& item)
{
    if (!Ready())
        return "There is no card in the drive " + Path();
    // A card put back under the record being made for it takes that record
    // back when the card's settings are read: they are read now if not yet.
    if (m_newRecord.lock().get() == &item)
        SettingsIn();
    if (m_settings.get() != &item) {
        const bool made = m_newRecord.lock().get() == &item;
        return "The card in the drive " + Path() + " is not the card these settings were "
            + (made ? "made for" : "read from");
    }
    return {};
}

bool DeviceStorage::Lists(const LocationItemPtr& item)
{
    if (!item || !Ready())
        return false;
    // A list not read since the card was mounted holds nothing the caller had.
    const bool listed = item->FileType() == SETTINGS_FILE
        ? m_settingsRead && item == m_settings
        : m_dataRead && GetItem(m_dataList, item->FilePath()) == item;
    return listed && StillThere(*item);
}

bool DeviceStorage::Recheck(bool readChanged)
{
    if (!Ready())
        return false;
    bool changed = false;
    if (m_dataRead && !m_dataList.empty() && RecheckItems(m_dataList, readChanged)) {
        ++m_dataEpoch;
        changed = true;
    }
    if (std::shared_ptr<Config> now = Config::Reread(m_settings, readChanged); now != m_settings) {
        m_settings = std::move(now);
        ++m_settingsEpoch;
        changed = true;
    }
    return changed;
}

bool DeviceStorage::DeleteConfig(const LocationItemPtr& item)
{
    if (!Ready() || !item || item != m_settings)
        return false;
    // A file that could not be deleted is still on the card, so it stays shown.
    if (!item->DeleteFiles())
        return false;
    SetSettings(nullptr);
    return true;
}

std::shared_ptr<Config> DeviceStorage::NewConfig(const std::string& name, eDeviceType deviceType)
{
    // The record replaced is the card's own, read first where it was not.
    if (!SettingsIn() || !IsSupportedDevice(deviceType))
        return {};
    auto settings = std::make_shared<qrt7700::USB2440QRTConfig>(USB2440QRT);
    settings->Loc(weak_from_this());
    settings->DeviceType(deviceType);
    settings->Name(name);
    settings->GUID(NewGuid());
    settings->FileName(Config::DeployFileName(deviceType));
    settings->FileDirectory(Path());
    m_beforeNew = m_settings;
    m_newRecord = settings;
    m_newRecordCard = m_driveInfo;
    SetSettings(settings);
    return settings;
}

bool DeviceStorage::DiscardNewConfig(const std::shared_ptr<Config>& record)
{
    if (!record || record != m_newRecord.lock())
        return false;
    // Without its card, or with another card in, it is no longer shown.
    if (record == m_settings)
        SetSettings(std::move(m_beforeNew));
    m_beforeNew.reset();
    m_newRecord.reset();
    return true;
}

std::shared_ptr<Config> DeviceStorage::AddConfig(const std::string& path)
{
    const std::string target = PathText::Join(Path(), Config::DeployFileName(QRT_7729));
    if (!Exists(path) || !Ready())
        return {};
    if (!FileCopy::CopyNew(path, target))
        return {};
    std::shared_ptr<Config> settings = Config::Open(target);
    if (!settings)
        return {};
    // The file keeps the source's GUID until the record is saved.
    settings->GUID(NewGuid());
    SetSettings(settings);
    return settings;
}

std::shared_ptr<Config> DeviceStorage::SetConfig(const LocationItemPtr& item)
{
    if (!Ready() || !item || !IsSupportedDevice(item->DeviceType()))
        return {};
    const auto source = std::dynamic_pointer_cast<qrt7700::USB2440QRTConfig>(item);
    if (!source)
        return {};
    auto copy = std::make_shared<qrt7700::USB2440QRTConfig>(*source);
    copy->Loc(weak_from_this());
    copy->GUID(NewGuid());
    copy->FileDirectory(Path());
    copy->FileName(Config::DeployFileName(item->DeviceType()));
    // The copy is written as the card's record; the card keeps its earlier
    // record when the file could not be written.
    std::shared_ptr<Config> earlier = std::exchange(m_settings, copy);
    if (!copy->Save()) {
        if (m_settings == copy)
            m_settings = std::move(earlier);
        return {};
    }
    SetSettings(copy);
    return copy;
}

std::shared_ptr<Config> DeviceStorage::GetConfig()
{
    return SettingsIn() ? m_settings : nullptr;
}

LocationItemPtr DeviceStorage::AddDataLog(const LocationItemPtr&)
{
    return {};
}

bool DeviceStorage::DeleteDataLog(const LocationItemPtr& item)
{
    if (!Ready() || !m_dataRead || !DeleteItem(m_dataList, item))
        return false;
    ++m_dataEpoch;
    return true;
}

std::shared_ptr<DeleteRun> DeviceStorage::BeginDelete(const ItemList& chosen)
{
    auto run = std::make_shared<DeleteRun>(Path(), chosen.size());
    ItemSet left(chosen);
    if (Ready()) {
        if (m_settingsRead && m_settings && left.Take(m_settings.get()))
            run->Append(m_settings);
        if (m_dataRead)
            ChooseListed(*run, m_dataList, left);
        run->m_mountId = m_mountId;
        run->m_uniqueMountId = m_uniqueMountId;
    }
    NameNotListed(*run, chosen, left);
    return run;
}

bool DeviceStorage::EndDelete(DeleteRun& run)
{
    if (!Ready() || run.m_mountId != m_mountId || run.m_uniqueMountId != m_uniqueMountId)
        return false;
    const ItemSet taken = DeletedItems(run);
    bool changed = false;
    if (m_settings && taken.Contains(m_settings.get())) {
        SetSettings(nullptr);
        changed = true;
    }
    if (LocationItemNode::TakeOut(m_dataList, taken) > 0) {
        ++m_dataEpoch;
        changed = true;
    }
    return changed;
}

std::vector<std::shared_ptr<Config>> DeviceStorage::TakeLostSettings()
{
    return std::exchange(m_lostSettings, {});
}

std::string DeviceStorage::LostSettingsMessage(const std::string& drivePath, const std::string& settingsName)
{
    return "The card was removed from " + drivePath + " before the changes to " + settingsName
        + " were saved. They are lost.";
}

std::vector<_DRIVE_INFO_> DeviceStorage::EnumerateRemovableDrives()
{
    std::vector<_DRIVE_INFO_> drives;
    for (const VolumeInfo& volume : Volumes::Current()->RemovableVolumes()) {
        // NTFS cards and drives without media are left out.
        if (!NewCardPolicy::IsCardFileSystem(volume.fileSystem))
            continue;
        drives.push_back({volume.volumeLabel, volume.rootPath, volume.serialNumber, volume.fileSystem, volume.valid});
    }
    return drives;
}

} // namespace vtx

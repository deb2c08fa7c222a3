/*
 * Keeps a folder's two lists: settings records and data or CSV items. Each list is loaded on first
 * use and has a read flag and an epoch that every change to it raises. MakeRead copies the list
 * state into a FolderRead, which may run on another thread. EndRead then takes in a whole-list
 * result only if the epoch still matches the one copied. Per-file checks are merged through
 * TakeRecordChecks, where each record is kept or replaced by the rule Config::StandsAgainstRead.
 * Names for new settings files come from GetUnusedFilePath, which steps a stem through NextStem
 * until a name is free on disk and unclaimed by a listed record.
 */
#include "locations/Repository.h"

#include "locations/DeleteRun.h"
#include "locations/FileKind.h"
#include "locations/FolderRead.h"
#include "locations/Guid.h"
#include "locations/LocationItemNode.h"
#include "locations/Prompter.h"
#include "logger/Config.h"
#include "logger/RecordCheck.h"
#include "logger/USB2440QRTConfig.h"
#include "platform/EventFile.h"
#include "platform/FileCopy.h"
#include "platform/PathText.h"

#include <algorithm>
#include <filesystem>
#include <iterator>
#include <optional>
#include <string_view>
#include <system_error>
#include <unordered_map>
#include <unordered_set>
#include <utility>

namespace fs = std::filesystem;

namespace vtx {

namespace {

// The stem after stem in the free-name sequence: a number that ends the stem
// counts up, written out again as text so that no length of digits
// overflows; any other stem gets a "0".
std::string NextStem(const std::string& stem)
{
    // A stem that does not end in a digit just gets "0": "log_cfg" becomes "log_cfg0".
    const auto last = stem.find_last_not_of("0123456789");
    if (last == std::string::npos || last + 1 == stem.size())
        return stem + "0";
    std::string digits = stem.substr(last + 1);
    // Leading zeros go, but at least one digit is kept: "007" becomes "7" and "000" becomes "0",
    // so "run007" steps to "run8".
    digits.erase(0, std::min(digits.find_first_not_of('0'), digits.size() - 1));
    auto digit = digits.rbegin();
    // Trailing nines turn to zeros as the carry moves left: "129" becomes "130". If every digit
    // was a nine, a "1" goes in front, so "9" becomes "10".
    for (; digit != digits.rend() && *digit == '9'; ++digit)
        *digit = '0';
    if (digit == digits.rend())
        digits.insert(digits.begin(), '1');
    else
        ++*digit;
    // Everything up to and including the last non-digit is kept unchanged.
    return stem.substr(0, last + 1) + digits;
}

// Whether anything has the name; empty when that cannot be told.
std::optional<bool> Taken(const std::string& path)
{
    std::error_code error;
    // symlink_status looks at a link itself, so a dangling link still makes the name taken.
    const fs::file_type type = fs::symlink_status(path, error).type();
    if (type == fs::file_type::not_found)
        return false;
    // The type none is what the call gives when the status could not be read, so the answer is
    // unknown rather than free.
    if (type == fs::file_type::none)
        return std::nullopt;
    return true;
}

} // namespace

Repository::Repository(std::string name, const std::string& path, std::int32_t type)
    : Location(std::move(name), path, type)
{
}

// Runs once; later calls return at once until something clears the flag. Each record is given a
// weak link back to this folder.
void Repository::LoadConfigList()
{
    if (m_settingsRead)
        return;
    for (auto& record : Config::Enumerate(Path())) {
        record->Loc(weak_from_this());
        m_configList.push_back(std::move(record));
    }
    m_settingsRead = true;
    // Raising the epoch keeps a whole-list read begun before this load from being taken in over
    // it.
    ++m_settingsEpoch;
}

// Only what a caller uses is read: a settings folder's GetConfig does not
// scan the folder tree for data files, nor a data folder's tree read every
// settings file. Whoever touches a list reads it first.
void Repository::LoadDataList()
{
    if (m_dataRead)
        return;
    Enumerate(m_dataList, Path(), DATA_LOG | CSV_LOG, 0);
    m_dataRead = true;
    ++m_dataEpoch;
}

// The loop stops at the first candidate that is free on disk and claimed by no listed record.
// Example: with log_cfg.set on disk and an unsaved record at log_cfg0.set, the answer is
// log_cfg1.set. Each pass changes the stem, so no name is tried twice.
std::string Repository::GetUnusedFilePath(const std::string& path) const
{
    std::string candidate = path;
    for (;;) {
        const std::optional<bool> taken = Taken(candidate);
        // A name whose state cannot be told ends the search with an empty result.
        if (!taken)
            return {};
        const bool reserved = std::any_of(m_configList.begin(), m_configList.end(), [&](const auto& record) {
            return record->FilePath() == candidate;
        });
        if (!*taken && !reserved)
            return candidate;
        const std::string leaf = NextStem(PathText::Stem(candidate)) + PathText::Extension(candidate);
        candidate = PathText::Join(PathText::Parent(candidate), leaf);
    }
}

std::shared_ptr<Config> Repository::NewConfig(const std::string& name, eDeviceType deviceType)
{
    // The list is loaded first so that the reserved-name check sees every listed record.
    LoadConfigList();
    const std::string path = GetUnusedFilePath(PathText::Join(Path(), Config::DeployFileName(deviceType)));
    // An unsupported model gets nothing, even though a name was found; nothing is listed or
    // written.
    if (path.empty() || !IsSupportedDevice(deviceType))
        return {};
    auto record = std::make_shared<qrt7700::USB2440QRTConfig>(deviceType);
    record->Loc(weak_from_this());
    record->Name(name);
    record->GUID(NewGuid());
    record->FileNameSafeSet(PathText::Stem(path));
    record->FileDirectorySafeSet(Path());
    m_configList.push_back(record);
    // Raising the epoch keeps a whole-list read begun earlier from dropping this unwritten record.
    ++m_settingsEpoch;
    return record;
}

bool Repository::DiscardNewConfig(const std::shared_ptr<Config>& record)
{
    // A null record finds nothing useful and is refused just below.
    const auto listed = std::find(m_configList.begin(), m_configList.end(), record);
    if (!record || listed == m_configList.end())
        return false;
    std::error_code error;
    // A file that exists, or one whose existence cannot be checked, keeps the record listed.
    if (fs::exists(record->FilePath(), error) || error)
        return false;
    m_configList.erase(listed);
    ++m_settingsEpoch;
    return true;
}

std::shared_ptr<Config> Repository::CopyIn(const std::string& source, const std::string& leaf)
{
    std::error_code error;
    // The folder is created if missing; failing that, nothing is copied.
    fs::create_directories(Path(), error);
    if (error)
        return {};
    const std::string target = GetUnusedFilePath(PathText::Join(Path(), leaf));
    if (target.empty() || !FileCopy::CopyNew(source, target))
        return {};
    std::shared_ptr<Config> record = Config::Open(target);
    if (!record) {
        // Not a settings file after all: the copy is not left behind.
        fs::remove(target, error);
        return {};
    }
    record->Loc(weak_from_this());
    record->GUID(NewGuid());
    // The copy's file must carry its own GUID; until it does, it is unsaved.
    if (!record->Save())
        record->SetDirty(true);
    m_configList.push_back(record);
    ++m_settingsEpoch;
    return record;
}

std::shared_ptr<Config> Repository::AddConfig(const std::string& path)
{
    LoadConfigList();
    // A source that does not exist, or cannot be examined, gives an empty result before anything
    // is copied.
    if (!Taken(path).value_or(false))
        return {};
    return CopyIn(path, PathText::Leaf(path));
}

std::shared_ptr<Config> Repository::AddConfig(const LocationItemPtr& item)
{
    LoadConfigList();
    if (!item || !IsSupportedDevice(item->DeviceType()))
        return {};
    return CopyIn(item->FilePath(), PathText::Leaf(item->FilePath()));
}

bool Repository::DeleteConfig(const LocationItemPtr& item)
{
    const auto it = std::find(m_configList.begin(), m_configList.end(), item);
    // The record must be listed by identity. If its file is missing, cannot be examined or fails
    // to delete, the record stays and the answer is false.
    if (it == m_configList.end() || !Taken((*it)->FilePath()).value_or(false) || !(*it)->DeleteFiles())
        return false;
    m_configList.erase(it);
    ++m_settingsEpoch;
    return true;
}

std::vector<std::shared_ptr<Config>> Repository::Candidates(eDeviceType deviceType)
{
    LoadConfigList();
    std::vector<std::shared_ptr<Config>> candidates;
    // Keeps list order, so indexes from GetConfig match this filtered order.
    std::copy_if(m_configList.begin(), m_configList.end(), std::back_inserter(candidates), [&](const auto& record) {
        return deviceType == ANY_DEVICE || record->DeviceType() == deviceType;
    });
    return candidates;
}

std::shared_ptr<Config> Repository::GetConfig(int index, eDeviceType deviceType)
{
    if (deviceType == ANY_DEVICE) {
        // Every record is a candidate: no list of them is made per call.
        LoadConfigList();
        if (index < 0 || static_cast<size_t>(index) >= m_configList.size())
            return {};
        return m_configList[static_cast<size_t>(index)];
    }
    const auto candidates = Candidates(deviceType);
    if (index < 0 || static_cast<size_t>(index) >= candidates.size())
        return {};
    return candidates[static_cast<size_t>(index)];
}

int Repository::GetConfigCount(eDeviceType deviceType)
{
    // Builds the filtered copy only to count it.
    return static_cast<int>(Candidates(deviceType).size());
}

void Repository::RefreshConfigList()
{
    // Runs a whole read of the settings alone on this thread. No change can come between MakeRead
    // and EndRead, so the epoch matches and the result is taken.
    RunInPlace(*MakeRead(LocationRead::Mode::Anew, true, false));
}

std::shared_ptr<LocationRead> Repository::BeginRead(LocationRead::Mode mode)
{
    const bool settings = Type() == SETTINGS_FOLDER;
    const bool data = Type() == DATA_FOLDER;
    // Other location types have no read.
    if (!settings && !data)
        return {};
    return MakeRead(mode, settings, data);
}

std::shared_ptr<FolderRead> Repository::MakeRead(LocationRead::Mode mode, bool settings, bool data)
{
    // Made by the folder alone: its lists' state goes in as plain values.
    std::shared_ptr<FolderRead> read(new FolderRead(Path()));
    if (data) {
        // A kept read of a listed data list only re-examines its items. Otherwise the whole tree
        // is scanned, seeded with the current list if it was read, so that items found again can
        // be reused.
        if (mode == LocationRead::Mode::Kept && m_dataRead && !m_dataList.empty())
            read->m_check.emplace(m_dataList, weak_from_this(), true);
        else
            read->m_scan.emplace(Path(), DATA_LOG | CSV_LOG, 0, weak_from_this(),
                                 m_dataRead ? m_dataList : ItemList());
        read->m_dataEpoch = m_dataEpoch;
    }
    if (settings) {
        read->m_readsSettings = true;
        // Settings are enumerated whole when read anew, never read, or listed empty. Otherwise
        // only each listed record's file is checked against the path and mark copied here.
        read->m_enumerate = mode == LocationRead::Mode::Anew || !m_settingsRead || m_configList.empty();
        read->m_records.reserve(m_configList.size());
        for (const std::shared_ptr<Config>& record : m_configList)
            read->m_records.emplace_back(record->FilePath(), record->Mark());
        read->m_settingsEpoch = m_settingsEpoch;
    }
    return read;
}

void Repository::RunInPlace(FolderRead& read)
{
    read.Run();
    // EndRead's result is dropped; run in place, nothing can change the epochs in between.
    EndRead(read);
}

bool Repository::EndRead(LocationRead& begun)
{
    auto* read = dynamic_cast<FolderRead*>(&begun);
    // A cancelled read, or one not made by this class, takes nothing.
    if (!read || read->m_cancelled)
        return false;
    bool taken = false;
    if (read->m_check) {
        // Checks are applied whatever the epoch; Apply itself leaves items changed since the read
        // alone.
        if (read->m_check->Apply(m_dataList))
            ++m_dataEpoch;
        taken = true;
    } else if (read->m_scan && read->m_dataEpoch == m_dataEpoch) {
        // A folder that is gone keeps what was listed.
        if (read->m_scan->Complete()) {
            ItemList found;
            // The old list goes into Take so that unchanged items keep their objects.
            read->m_scan->Take(found, m_dataList);
            m_dataList = std::move(found);
        }
        // Even when the folder is gone, the list counts as read, so NeedsRead stops asking.
        m_dataRead = true;
        ++m_dataEpoch;
        taken = true;
    }
    // Record checks merge regardless of epoch. A whole enumeration is taken only if no settings
    // change came after it began.
    if (read->m_readsSettings && !read->m_enumerate) {
        if (TakeRecordChecks(read->m_records))
            ++m_settingsEpoch;
        taken = true;
    } else if (read->m_readsSettings && read->m_settingsEpoch == m_settingsEpoch) {
        TakeSettings(*read);
        taken = true;
    }
    return taken;
}

void Repository::TakeSettings(FolderRead& read)
{
    // Maps each path to the file mark its record had when the read began.
    std::unordered_map<std::string_view, const FileMark*> atBegin;
    for (const RecordCheck& record : read.m_records)
        atBegin.emplace(record.path, &record.mark);
    const auto stands = [&](const Config& record, bool fileUnchanged) {
        // A record never written is being made: its maker writes it or takes it back.
        if (!record.ListedStamp())
            return true;
        const auto was = atBegin.find(record.FilePath());
        // A record not listed at the start gets no mark, which StandsAgainstRead judges on its
        // own.
        return Config::StandsAgainstRead(record,
            was != atBegin.end() ? std::optional<FileMark>(*was->second) : std::nullopt, fileUnchanged);
    };
    std::unordered_map<std::string_view, std::shared_ptr<Config>> listed;
    for (const std::shared_ptr<Config>& record : m_configList)
        listed.emplace(record->FilePath(), record);

    std::vector<std::shared_ptr<Config>> fresh;
    fresh.reserve(read.m_found.size());
    for (auto& [record, unchanged] : read.m_found) {
        std::shared_ptr<Config> shown = std::move(record);
        // A standing listed record with the found path replaces the freshly read one, keeping its
        // object. Erasing the entry matches each listed record at most once.
        if (const auto known = listed.find(shown->FilePath()); known != listed.end()) {
            if (stands(*known->second, unchanged))
                shown = known->second;
            listed.erase(known);
        }
        shown->Loc(weak_from_this());
        fresh.push_back(std::move(shown));
    }
    // Records whose files the read did not find: what stands stays, after
    // the files found, in list order.
    for (const std::shared_ptr<Config>& record : m_configList) {
        // emplace kept only the first record of each path, so only that one can stay here. Records
        // left unmatched are judged as if their file changed.
        const auto missed = listed.find(record->FilePath());
        if (missed != listed.end() && missed->second == record && stands(*record, false))
            fresh.push_back(record);
    }
    // The new order puts files found first, then surviving unmatched records.
    m_configList = std::move(fresh);
    m_settingsRead = true;
    ++m_settingsEpoch;
}

bool Repository::TakeRecordChecks(std::vector<RecordCheck>& checks)
{
    std::unordered_map<std::string_view, RecordCheck*> byPath;
    for (RecordCheck& check : checks)
        byPath.emplace(check.path, &check);
    bool changed = false;
    for (auto record = m_configList.begin(); record != m_configList.end();) {
        // A record listed since the check was made is left as it is.
        const auto found = byPath.find((*record)->FilePath());
        // Records with no check (listed since) and records that stand are skipped.
        if (found == byPath.end()
            || Config::StandsAgainstRead(**record, found->second->mark, found->second->unchanged)) {
            ++record;
            continue;
        }
        changed = true;
        if (std::shared_ptr<Config> again = std::move(found->second->again)) {
            again->Loc(weak_from_this());
            *record++ = std::move(again);
        } else {
            // With no re-read record, the file is taken as gone and the record leaves the list.
            record = m_configList.erase(record);
        }
    }
    return changed;
}

bool Repository::NeedsRead()
{
    // Only the list the folder's type shows counts; other types never need a read.
    if (Type() == SETTINGS_FOLDER)
        return !m_settingsRead;
    return Type() == DATA_FOLDER && !m_dataRead;
}

bool Repository::Lists(const LocationItemPtr& item)
{
    if (!item)
        return false;
    // Settings records are matched by identity in the list. Data items are matched by identity
    // against the item at their path, which loads the data list if needed.
    const bool listed = item->FileType() == SETTINGS_FILE
        ? std::find(m_configList.begin(), m_configList.end(), item) != m_configList.end()
        : GetItem(DataLogList(), item->FilePath()) == item;
    return listed && StillThere(*item);
}

bool Repository::Recheck(bool readChanged)
{
    bool changed = false;
    // An empty data list is not rechecked, so an unread list is not loaded here.
    if (!m_dataList.empty() && RecheckItems(m_dataList, readChanged)) {
        ++m_dataEpoch;
        changed = true;
    }
    // A record with unsaved changes stands whatever its file: it is not looked at.
    std::vector<RecordCheck> checks;
    checks.reserve(m_configList.size());
    for (const std::shared_ptr<Config>& record : m_configList) {
        if (!record->IsDirty())
            checks.emplace_back(record->FilePath(), record->Mark());
    }
    // The checks run on this thread, one per clean record.
    for (RecordCheck& check : checks)
        check.Run(readChanged);
    if (TakeRecordChecks(checks)) {
        ++m_settingsEpoch;
        changed = true;
    }
    return changed;
}

const ItemList& Repository::DataLogList()
{
    LoadDataList();
    return m_dataList;
}

void Repository::RefreshDataList()
{
    RunInPlace(*MakeRead(LocationRead::Mode::Anew, false, true));
}

LocationItemPtr Repository::AddDataLog(const LocationItemPtr& item, CopyFailures& failures)
{
    LoadDataList();
    // The epoch rises before the add, whether or not it succeeds, so a scan begun earlier is not
    // taken.
    ++m_dataEpoch;
    return AddItem(m_dataList, item, failures);
}

LocationItemPtr Repository::AddDataLog(const std::string& path, CopyFailures& failures)
{
    LoadDataList();
    ++m_dataEpoch;
    return AddItem(m_dataList, path, failures);
}

std::optional<std::string> Repository::DataLogPath(std::string path)
{
    // An event file stands for its data file.
    if (FileKind::IsEventFile(path))
        path = EventFile::DataFileOf(path);
    std::error_code error;
    // An error while checking makes exists false, so an unexaminable path also gives none.
    if (FileKind::IsSettingsFile(path) || !fs::exists(path, error))
        return std::nullopt;
    return path;
}

void Repository::CollectDataLogs(CopyBatch& batch, const CopySources& sources, const std::vector<std::string>& paths)
{
    CopySources files;
    // Each recording once, however many of its files came: a data file
    // dropped with its event file, or also dragged as a row.
    std::unordered_set<std::string> recordings;
    for (const CopySource& source : sources) {
        if (source.kind == SETTINGS_FILE)
            continue;
        files.push_back(source);
        // Only sources without a node are recorded, as normalized paths. That way "a/./x.dat" and
        // "a/x.dat" count as the same recording when it also arrives by path.
        if (!source.node)
            recordings.insert(fs::path(source.path).lexically_normal().string());
    }
    Collect(batch, files);
    for (const std::string& path : paths) {
        const std::optional<std::string> file = DataLogPath(path);
        // insert succeeds only the first time, so each recording is collected once from the paths.
        if (file && recordings.insert(fs::path(*file).lexically_normal().string()).second)
            Collect(batch, *file);
    }
    // Files go to disk only after every source and path has been collected.
    Flush(batch);
}

LocationItemPtr Repository::PlaceDataLogs(CopyBatch& batch)
{
    LoadDataList();
    // Raising the epoch keeps a scan begun before the placement from replacing the list.
    ++m_dataEpoch;
    return Place(m_dataList, batch);
}

bool Repository::DeleteDataLog(const LocationItemPtr& item)
{
    LoadDataList();
    ++m_dataEpoch;
    return DeleteItem(m_dataList, item);
}

std::shared_ptr<DeleteRun> Repository::BeginDelete(const ItemList& chosen)
{
    auto run = std::make_shared<DeleteRun>(Path(), chosen.size());
    ItemSet left(chosen);
    for (const std::shared_ptr<Config>& record : m_configList) {
        // Records are taken in list order. Dirty or never-written ones are flagged, which keeps
        // them listed if their file is found gone.
        if (left.Take(record.get()))
            run->Append(record, record->IsDirty() || !record->ListedStamp());
    }
    // Data items still chosen are then looked up in the data list. Whatever is left is named as
    // not listed.
    ChooseListed(*run, m_dataList, left);
    NameNotListed(*run, chosen, left);
    return run;
}

bool Repository::EndDelete(DeleteRun& run)
{
    const ItemSet taken = DeletedItems(run);
    // The result is true if any record or data item was removed.
    const std::size_t records = std::erase_if(m_configList, [&](const auto& record) { return taken.Contains(record.get()); });
    return LocationItemNode::TakeOut(m_dataList, taken) + records > 0;
}

bool Repository::Save(const std::string&)
{
    std::error_code error;
    // A path naming a regular file is saved through its parent folder.
    const std::string folder = fs::is_regular_file(Path(), error) ? PathText::Parent(Path()) : Path();
    // A missing or unreadable folder asks nothing and reports success.
    if (!fs::is_directory(folder, error))
        return true;
    const auto prompter = Prompter::Current();
    for (const auto& record : m_configList) {
        if (!record->IsDirty())
            continue;
        const std::string& name = record->RelativePath();
        // Answering No skips only this record; the round goes on.
        if (!prompter->AskYesNo("Do you want to save changes to \n" + name + "?", "Save Changes...",
                                Prompter::Icon::None))
            continue;
        if (!record->Save()) {
            // Declined (the file changed on disk): the user was asked; the edits stay.
            if (!record->SaveDeclined())
                prompter->Message("Cannot save " + name + ".\n\n" + record->SaveError() + ".", "Cannot Save " + name,
                                  Prompter::Icon::Error);
            // Any failed save ends the round, leaving later modified records unasked.
            return false;
        }
    }
    return true;
}

} // namespace vtx

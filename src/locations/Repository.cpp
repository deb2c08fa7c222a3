#include "locations/Repository.h"

#include "locations/DeleteRun.h"
#include "locations/FileKind.h"
#include "locations/Guid.h"
#include "locations/LocationItemNode.h"
#include "locations/Prompter.h"
#include "logger/Config.h"
#include "logger/USB2440QRTConfig.h"
#include "platform/EventFile.h"
#include "platform/FileCopy.h"
#include "platform/PathText.h"

#include <algorithm>
#include <filesystem>
#include <iterator>
#include <optional>
#include <system_error>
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
    const auto last = stem.find_last_not_of("0123456789");
    if (last == std::string::npos || last + 1 == stem.size())
        return stem + "0";
    std::string digits = stem.substr(last + 1);
    digits.erase(0, std::min(digits.find_first_not_of('0'), digits.size() - 1));
    auto digit = digits.rbegin();
    for (; digit != digits.rend() && *digit == '9'; ++digit)
        *digit = '0';
    if (digit == digits.rend())
        digits.insert(digits.begin(), '1');
    else
        ++*digit;
    return stem.substr(0, last + 1) + digits;
}

// Whether anything has the name; empty when that cannot be told.
std::optional<bool> Taken(const std::string& path)
{
    std::error_code error;
    const fs::file_type type = fs::symlink_status(path, error).type();
    if (type == fs::file_type::not_found)
        return false;
    if (type == fs::file_type::none)
        return std::nullopt;
    return true;
}

} // namespace

Repository::Repository(std::string name, const std::string& path, std::int32_t type)
    : Location(std::move(name), path, type)
{
}

void Repository::LoadConfigList()
{
    if (!m_configList.empty())
        return;
    for (auto& record : Config::Enumerate(Path())) {
        record->Loc(weak_from_this());
        m_configList.push_back(std::move(record));
    }
}

// Only what a caller uses is read: a settings folder's GetConfig does not
// scan the folder tree for data files, nor a data folder's tree read every
// settings file. Whoever touches a list reads it first.
void Repository::LoadDataList()
{
    if (m_dataList.empty())
        Enumerate(m_dataList, Path(), DATA_LOG | CSV_LOG, 0);
}

std::string Repository::GetUnusedFilePath(const std::string& path) const
{
    std::string candidate = path;
    for (;;) {
        const std::optional<bool> taken = Taken(candidate);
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
    LoadConfigList();
    const std::string path = GetUnusedFilePath(PathText::Join(Path(), Config::DeployFileName(deviceType)));
    if (path.empty() || !IsSupportedDevice(deviceType))
        return {};
    auto record = std::make_shared<qrt7700::USB2440QRTConfig>(deviceType);
    record->Loc(weak_from_this());
    record->Name(name);
    record->GUID(NewGuid());
    record->FileNameSafeSet(PathText::Stem(path));
    record->FileDirectorySafeSet(Path());
    m_configList.push_back(record);
    return record;
}

bool Repository::DiscardNewConfig(const std::shared_ptr<Config>& record)
{
    const auto listed = std::find(m_configList.begin(), m_configList.end(), record);
    if (!record || listed == m_configList.end())
        return false;
    std::error_code error;
    if (fs::exists(record->FilePath(), error) || error)
        return false;
    m_configList.erase(listed);
    return true;
}

std::shared_ptr<Config> Repository::CopyIn(const std::string& source, const std::string& leaf)
{
    std::error_code error;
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
    return record;
}

std::shared_ptr<Config> Repository::AddConfig(const std::string& path)
{
    LoadConfigList();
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
    if (it == m_configList.end() || !Taken((*it)->FilePath()).value_or(false) || !(*it)->DeleteFiles())
        return false;
    m_configList.erase(it);
    return true;
}

std::vector<std::shared_ptr<Config>> Repository::Candidates(eDeviceType deviceType)
{
    LoadConfigList();
    std::vector<std::shared_ptr<Config>> candidates;
    std::copy_if(m_configList.begin(), m_configList.end(), std::back_inserter(candidates), [&](const auto& record) {
        return deviceType == ANY_DEVICE || record->DeviceType() == deviceType;
    });
    return candidates;
}

std::shared_ptr<Config> Repository::GetConfig(int index, eDeviceType deviceType)
{
    const auto candidates = Candidates(deviceType);
    if (index < 0 || static_cast<size_t>(index) >= candidates.size())
        return {};
    return candidates[static_cast<size_t>(index)];
}

int Repository::GetConfigCount(eDeviceType deviceType)
{
    return static_cast<int>(Candidates(deviceType).size());
}

void Repository::RefreshConfigList()
{
    std::vector<std::shared_ptr<Config>> fresh;
    for (auto& record : Config::Enumerate(Path()))
        fresh.push_back(std::move(record));
    for (auto& record : fresh) {
        const auto known = std::find_if(m_configList.begin(), m_configList.end(), [&](const auto& current) {
            return current->FilePath() == record->FilePath();
        });
        // A changed file shows its own record; one with unsaved changes stays,
        // for its Save to ask before it replaces the file.
        const bool keep = known != m_configList.end()
            && ((*known)->IsDirty() || (record->ListedStamp() && (*known)->SameFile(*record->ListedStamp(), true)));
        if (keep) {
            record = std::move(*known);
            m_configList.erase(known);
        }
        record->Loc(weak_from_this());
    }
    m_configList = std::move(fresh);
}

bool Repository::Lists(const LocationItemPtr& item)
{
    if (!item)
        return false;
    const bool listed = item->FileType() == SETTINGS_FILE
        ? std::find(m_configList.begin(), m_configList.end(), item) != m_configList.end()
        : GetItem(DataLogList(), item->FilePath()) == item;
    return listed && StillThere(*item);
}

bool Repository::Recheck(bool readChanged)
{
    bool changed = !m_dataList.empty() && RecheckItems(m_dataList, readChanged);
    for (auto record = m_configList.begin(); record != m_configList.end();) {
        std::shared_ptr<Config> now = Config::Reread(*record, readChanged);
        if (now == *record) {
            ++record;
            continue;
        }
        changed = true;
        if (now) {
            *record++ = std::move(now);
        } else {
            record = m_configList.erase(record);
        }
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
    ReEnumerate(m_dataList, Path(), DATA_LOG | CSV_LOG, 0);
}

LocationItemPtr Repository::AddDataLog(const LocationItemPtr& item, CopyFailures& failures)
{
    LoadDataList();
    return AddItem(m_dataList, item, failures);
}

LocationItemPtr Repository::AddDataLog(const std::string& path, CopyFailures& failures)
{
    LoadDataList();
    return AddItem(m_dataList, path, failures);
}

std::optional<std::string> Repository::DataLogPath(std::string path)
{
    if (FileKind::IsEventFile(path))
        path = EventFile::DataFileOf(path);
    std::error_code error;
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
        if (!source.node)
            recordings.insert(fs::path(source.path).lexically_normal().string());
    }
    Collect(batch, files);
    for (const std::string& path : paths) {
        const std::optional<std::string> file = DataLogPath(path);
        if (file && recordings.insert(fs::path(*file).lexically_normal().string()).second)
            Collect(batch, *file);
    }
    Flush(batch);
}

LocationItemPtr Repository::PlaceDataLogs(CopyBatch& batch)
{
    LoadDataList();
    return Place(m_dataList, batch);
}

bool Repository::DeleteDataLog(const LocationItemPtr& item)
{
    LoadDataList();
    return DeleteItem(m_dataList, item);
}

std::shared_ptr<DeleteRun> Repository::BeginDelete(const ItemList& chosen)
{
    auto run = std::make_shared<DeleteRun>(Path(), chosen.size());
    ItemSet left(chosen);
    for (const std::shared_ptr<Config>& record : m_configList) {
        if (left.Take(record.get()))
            run->Append(record, record->IsDirty() || !record->ListedStamp());
    }
    ChooseListed(*run, m_dataList, left);
    NameNotListed(*run, chosen, left);
    return run;
}

bool Repository::EndDelete(DeleteRun& run)
{
    const ItemSet taken = DeletedItems(run);
    const std::size_t records = std::erase_if(m_configList, [&](const auto& record) { return taken.Contains(record.get()); });
    return LocationItemNode::TakeOut(m_dataList, taken) + records > 0;
}

bool Repository::Save(const std::string&)
{
    std::error_code error;
    const std::string folder = fs::is_regular_file(Path(), error) ? PathText::Parent(Path()) : Path();
    if (!fs::is_directory(folder, error))
        return true;
    const auto prompter = Prompter::Current();
    for (const auto& record : m_configList) {
        if (!record->IsDirty())
            continue;
        const std::string& name = record->RelativePath();
        if (!prompter->AskYesNo("Do you want to save changes to \n" + name + "?", "Save Changes...",
                                Prompter::Icon::None))
            continue;
        if (!record->Save()) {
            // Declined (the file changed on disk): the user was asked; the edits stay.
            if (!record->SaveDeclined())
                prompter->Message("Cannot save " + name + ".\n\n" + record->SaveError() + ".", "Cannot Save " + name,
                                  Prompter::Icon::Error);
            return false;
        }
    }
    return true;
}

} // namespace vtx

#include "locations/ListedCheck.h"

#include "locations/ItemFactory.h"
#include "locations/LocationItemNode.h"
#include "platform/FileStamp.h"
#include "platform/FileSystemTypes.h"
#include "platform/PathText.h"

#include <filesystem>
#include <optional>
#include <system_error>
#include <utility>

namespace vtx {

namespace {

// Whether the stamps of files on a device can miss a rewrite, asked once per
// device of a check.
class CoarseDevices {
public:
    bool Coarse(const std::string& path, const FileStamp& stamp)
    {
        const auto [entry, fresh] = m_coarse.try_emplace(stamp.device, false);
        if (fresh)
            entry->second = FileSystemTypes::CoarseStamps(PathText::Parent(path));
        return entry->second;
    }

private:
    std::unordered_map<std::uint64_t, bool> m_coarse;
};

} // namespace

ListedCheck::ListedCheck(const ItemList& items, bool readChanged)
    : m_readChanged(readChanged)
{
    Collect(items);
}

void ListedCheck::Collect(const ItemList& items)
{
    for (const LocationItemPtr& item : items) {
        if (item->IsNode())
            Collect(item->Children());
        else if (item->ListedStamp())
            m_entries.push_back({item->FilePath(), item->FileType(), item->Level(), item->Loc(), item->Mark(),
                                 Found::Same, nullptr});
    }
}

void ListedCheck::Run(const std::function<void(int)>& checked, const std::atomic<bool>* cancel)
{
    CoarseDevices devices;
    int count = 0;
    for (Entry& entry : m_entries) {
        if (cancel && cancel->load())
            return;
        const std::optional<FileStamp> now = FileStamp::Of(entry.path);
        if (!now) {
            // A file that cannot be examined, but is there, stays listed.
            std::error_code error;
            if (!std::filesystem::exists(entry.path, error) && !error)
                entry.found = Found::Gone;
        } else if (m_readChanged && !entry.mark.Matches(entry.path, *now, devices.Coarse(entry.path, *now))) {
            entry.found = Found::Changed;
            entry.again = ItemFactory::Make(entry.kind, entry.path, entry.level, entry.owner, now);
        }
        if (checked)
            checked(++count);
    }
}

bool ListedCheck::Apply(ItemList& items) const
{
    std::unordered_map<std::string_view, const Entry*> byPath;
    byPath.reserve(m_entries.size());
    for (const Entry& entry : m_entries) {
        if (entry.found != Found::Same)
            byPath.emplace(entry.path, &entry);
    }
    return ApplyTo(items, byPath);
}

bool ListedCheck::ApplyTo(ItemList& items, const std::unordered_map<std::string_view, const Entry*>& byPath)
{
    bool changed = false;
    for (auto it = items.begin(); it != items.end();) {
        LocationItemPtr& item = *it;
        bool gone = false;
        if (item->IsNode()) {
            ItemList& children = std::static_pointer_cast<LocationItemNode>(item)->Children();
            changed |= ApplyTo(children, byPath);
            gone = children.empty();
        } else if (const auto found = byPath.find(item->FilePath());
                   found != byPath.end() && item->Mark() == found->second->mark) {
            const Entry& entry = *found->second;
            gone = entry.found == Found::Gone || !entry.again;
            if (!gone) {
                item = entry.again;
                changed = true;
            }
        }
        if (gone) {
            it = items.erase(it);
            changed = true;
        } else {
            ++it;
        }
    }
    return changed;
}

} // namespace vtx

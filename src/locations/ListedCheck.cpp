/*
 * Checks listed files against the disk in three steps. The constructor flattens a list's stamped
 * files into paths and marks. Run looks at each file on any thread and records gone or changed
 * ones in m_found, keyed by views into m_paths. Apply then walks the live list, replacing or
 * erasing matching items and dropping nodes left empty. Items whose mark no longer matches the
 * copied one keep their place.
 */
#include "locations/ListedCheck.h"

#include "locations/ItemFactory.h"
#include "locations/LocationItemNode.h"
#include "platform/FileStamp.h"
#include "platform/FileSystemTypes.h"
#include "platform/PathText.h"

#include <filesystem>
#include <optional>
#include <string>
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
        // try_emplace probes each device only once; later files on the same device reuse the
        // cached answer.
        const auto [entry, fresh] = m_coarse.try_emplace(stamp.device, false);
        if (fresh)
            entry->second = FileSystemTypes::CoarseStamps(PathText::Parent(path));
        return entry->second;
    }

private:
    std::unordered_map<std::uint64_t, bool> m_coarse;
};

// The number of files a list shows with their stamps, and the length of their paths.
void Count(const ItemList& items, std::size_t& count, std::size_t& bytes)
{
    for (const LocationItemPtr& item : items) {
        if (item->IsNode()) {
            Count(item->Children(), count, bytes);
        } else if (item->ListedStamp()) {
            ++count;
            bytes += item->FilePath().size();
        }
    }
}

} // namespace

ListedCheck::ListedCheck(const ItemList& items, std::weak_ptr<Location> owner, bool readChanged)
    : m_owner(std::move(owner))
    , m_readChanged(readChanged)
{
    // Copied in one piece: fresh memory is costly to touch.
    std::size_t count = 0;
    std::size_t bytes = 0;
    // Counting first sizes m_paths and m_listed once before Collect fills them in the same order,
    // so index i in both refers to one file.
    Count(items, count, bytes);
    m_paths.Reserve(count, bytes);
    m_listed.reserve(count);
    Collect(items);
}

void ListedCheck::Collect(const ItemList& items)
{
    for (const LocationItemPtr& item : items) {
        if (item->IsNode()) {
            Collect(item->Children());
        } else if (item->ListedStamp()) {
            m_paths.Add(item->FilePath());
            m_listed.push_back({item->FileType(), item->Level(), item->Mark()});
        }
    }
}

void ListedCheck::Run(const std::function<void(int)>& checked, const std::atomic<bool>* cancel)
{
    CoarseDevices devices;
    for (std::size_t index = 0; index < m_listed.size(); ++index) {
        if (cancel && cancel->load())
            return;
        const Listed& listed = m_listed[index];
        const std::string path(m_paths.At(index));
        const std::optional<FileStamp> now = FileStamp::Of(path);
        if (!now) {
            // A file that cannot be examined, but is there, stays listed.
            std::error_code error;
            // Only a clear "does not exist" answer drops the file; an error while asking leaves it
            // listed.
            if (!std::filesystem::exists(path, error) && !error)
                m_found.insert_or_assign(m_paths.At(index), Found{&listed, nullptr});
        } else if (m_readChanged && !listed.mark.Matches(path, *now, devices.Coarse(path, *now))) {
            m_found.insert_or_assign(m_paths.At(index),
                                     Found{&listed, ItemFactory::Make(listed.kind, path, listed.level, m_owner, now)});
        }
        // checked receives a one-based count, so it gets 1 after the first file.
        if (checked)
            checked(static_cast<int>(index) + 1);
    }
}

bool ListedCheck::Apply(ItemList& items) const
{
    return ApplyTo(items);
}

bool ListedCheck::ApplyTo(ItemList& items) const
{
    bool changed = false;
    for (auto it = items.begin(); it != items.end();) {
        LocationItemPtr& item = *it;
        bool gone = false;
        if (item->IsNode()) {
            ItemList& children = std::static_pointer_cast<LocationItemNode>(item)->Children();
            changed |= ApplyTo(children);
            // A node goes when it has no children left, even one that was empty before Apply.
            gone = children.empty();
        } else if (!m_found.empty()) {
            const auto found = m_found.find(item->FilePath());
            // An item is touched only while its mark equals the one copied when the check was
            // made; one read or saved since then is left alone.
            if (found != m_found.end() && item->Mark() == found->second.listed->mark) {
                gone = !found->second.again;
                if (!gone) {
                    item = found->second.again;
                    changed = true;
                }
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

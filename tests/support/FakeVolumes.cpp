/*
 * Keeps fake cards in a list keyed by root path with trailing separators trimmed. The setters
 * reach a card through Update and Find and change it in place. Both queries pass each card through
 * Presented, which hides all but the root path and removable flag of a card that is not ready.
 * Mount ids come from two counters kept on the object, so each new mount gets ids no earlier mount
 * had.
 */
#include "FakeVolumes.h"

#include "platform/PathText.h"

#include <algorithm>
#include <utility>

namespace vtx {

FakeVolumes::FakeVolumes(bool uniqueMountIds)
    : m_uniqueMountIds(uniqueMountIds)
{
}

void FakeVolumes::AddCard(const std::string& folder, std::string label, std::uint32_t serialNumber,
    std::string fileSystem)
{
    VolumeInfo card;
    card.volumeLabel = std::move(label);
    // Trimming lets "/x/CARD/" and "/x/CARD" name the same card.
    card.rootPath = PathText::TrimTrailingSeparators(folder);
    card.serialNumber = serialNumber;
    card.fileSystem = std::move(fileSystem);
    card.valid = true;
    card.removable = true;
    card.ready = true;
    // Ids are assigned before any replacing, so adding the same folder again counts as a new
    // mount.
    Mount(card, false);
    // An existing card at the folder is overwritten whole; otherwise the card is appended.
    if (!Update(folder, [&](VolumeInfo& known) { known = card; }))
        m_cards.push_back(std::move(card));
}

bool FakeVolumes::SetReady(const std::string& folder, bool ready)
{
    return Update(folder, [&](VolumeInfo& card) {
        // Only a change from not ready to ready remounts; marking a ready card ready again keeps
        // its ids.
        if (ready && !card.ready)
            Mount(card, false);
        card.ready = ready;
    });
}

bool FakeVolumes::Remount(const std::string& folder)
{
    return Update(folder, [&](VolumeInfo& card) {
        // Keeps the mount-table id but takes a new unique id when unique ids are on, so only the
        // unique id shows that this is another mount.
        Mount(card, true);
        card.ready = true;
    });
}

void FakeVolumes::Mount(VolumeInfo& card, bool reuseMountId)
{
    if (!reuseMountId)
        card.mountId = ++m_lastMountId;
    // With unique ids off it stays 0. The counter starts at 1u << 31, so the first unique id is
    // 2147483649, apart from the small mount-table ids.
    card.uniqueMountId = m_uniqueMountIds ? ++m_lastUniqueMountId : 0;
}

bool FakeVolumes::SetLabel(const std::string& folder, std::string label)
{
    return Update(folder, [&](VolumeInfo& card) { card.volumeLabel = std::move(label); });
}

bool FakeVolumes::SetSerialNumber(const std::string& folder, std::uint32_t serialNumber)
{
    return Update(folder, [&](VolumeInfo& card) { card.serialNumber = serialNumber; });
}

bool FakeVolumes::SetFileSystem(const std::string& folder, std::string fileSystem)
{
    return Update(folder, [&](VolumeInfo& card) { card.fileSystem = std::move(fileSystem); });
}

bool FakeVolumes::SetRemovable(const std::string& folder, bool removable)
{
    return Update(folder, [&](VolumeInfo& card) { card.removable = removable; });
}

bool FakeVolumes::Remove(const std::string& folder)
{
    const std::string root = PathText::TrimTrailingSeparators(folder);
    // erase_if returns how many cards were removed; none gives false.
    return std::erase_if(m_cards, [&](const VolumeInfo& card) { return card.rootPath == root; }) > 0;
}

std::vector<VolumeInfo> FakeVolumes::RemovableVolumes() const
{
    std::vector<VolumeInfo> volumes;
    for (const VolumeInfo& card : m_cards) {
        // Non-removable cards are left out here, though Volume still returns them.
        if (card.removable)
            volumes.push_back(Presented(card));
    }
    return volumes;
}

VolumeInfo FakeVolumes::Volume(const std::string& rootPath) const
{
    if (const VolumeInfo* card = Find(rootPath))
        return Presented(*card);
    // For an unknown root only the trimmed root path is set.
    VolumeInfo info;
    info.rootPath = PathText::TrimTrailingSeparators(rootPath);
    return info;
}

bool FakeVolumes::Update(const std::string& folder, const std::function<void(VolumeInfo&)>& change)
{
    // The const Find points into this object's own non-const list, so writing through the
    // cast-away pointer is allowed.
    VolumeInfo* card = const_cast<VolumeInfo*>(std::as_const(*this).Find(folder));
    if (card)
        change(*card);
    return card != nullptr;
}

const VolumeInfo* FakeVolumes::Find(const std::string& folder) const
{
    const std::string root = PathText::TrimTrailingSeparators(folder);
    const auto card = std::find_if(m_cards.begin(), m_cards.end(),
        [&](const VolumeInfo& known) { return known.rootPath == root; });
    return card == m_cards.end() ? nullptr : &*card;
}

VolumeInfo FakeVolumes::Presented(const VolumeInfo& card)
{
    if (card.ready)
        return card;
    VolumeInfo info;
    info.rootPath = card.rootPath;
    info.removable = card.removable;
    return info;
}

} // namespace vtx

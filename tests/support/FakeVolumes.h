#pragma once

#include "platform/Volumes.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace vtx {

// Volumes for tests: ordinary folders presented as removable cards, so the
// model's drive handling runs without hardware, mounts or root rights.
class FakeVolumes : public Volumes {
public:
    // With uniqueMountIds false, mounts have only their mount-table id, as
    // on a kernel before Linux 6.8.
    explicit FakeVolumes(bool uniqueMountIds = true);

    // Presents folder as a ready removable card (trailing separators ignored).
    // Presenting the same folder again replaces the card. Every card
    // presented, and every card made ready again, is a new mount with ids of
    // its own, as a card put back into a reader is.
    void AddCard(const std::string& folder, std::string label = {}, std::uint32_t serialNumber = 0,
        std::string fileSystem = "FAT32");
    // Each setter answers false when no card is presented at folder.
    bool SetReady(const std::string& folder, bool ready);
    // Makes the card ready as a new mount that the kernel gave the freed
    // mount-table id of its last mount; its unique id is new where offered.
    bool Remount(const std::string& folder);
    bool SetLabel(const std::string& folder, std::string label);
    bool SetSerialNumber(const std::string& folder, std::uint32_t serialNumber);
    bool SetFileSystem(const std::string& folder, std::string fileSystem);
    // A card of a fixed disk is not listed among the removable volumes.
    bool SetRemovable(const std::string& folder, bool removable);
    bool Remove(const std::string& folder);

    std::vector<VolumeInfo> RemovableVolumes() const override;
    VolumeInfo Volume(const std::string& rootPath) const override;

private:
    // Applies change to the card at folder; false when there is none.
    bool Update(const std::string& folder, const std::function<void(VolumeInfo&)>& change);
    const VolumeInfo* Find(const std::string& folder) const;
    // What a caller sees of a card: all of it when ready, else only where it is.
    static VolumeInfo Presented(const VolumeInfo& card);
    // Gives card the ids of a new mount, keeping its mount-table id when told.
    void Mount(VolumeInfo& card, bool reuseMountId);

    // Every card with its information as if ready; its ready flag says whether it is.
    std::vector<VolumeInfo> m_cards;
    bool m_uniqueMountIds;
    std::uint64_t m_lastMountId = 0;
    std::uint64_t m_lastUniqueMountId = 1u << 31;
};

} // namespace vtx

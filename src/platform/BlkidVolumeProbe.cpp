/*
 * Reads a device's file-system type, version, UUID and label with libblkid's low-level probe. A
 * unique_ptr with ProbeDeleter frees the probe on every return. Value copies one probed value,
 * stopping at its terminating zero.
 */
#include "platform/BlkidVolumeProbe.h"

#include <blkid/blkid.h>

#include <cstring>
#include <memory>

namespace vtx {

namespace {

struct ProbeDeleter {
    void operator()(blkid_struct_probe* probe) const { blkid_free_probe(probe); }
};

std::string Value(blkid_probe probe, const char* name)
{
    const char* data = nullptr;
    std::size_t length = 0;
    if (blkid_probe_lookup_value(probe, name, &data, &length) != 0 || !data)
        return {};
    // Text values carry their terminating zero inside the length.
    return std::string(data, strnlen(data, length));
}

} // namespace

std::optional<VolumeProperties> BlkidVolumeProbe::Probe(const std::string& device)
{
    // Null when the device or image cannot be opened.
    const std::unique_ptr<blkid_struct_probe, ProbeDeleter> probe(blkid_new_probe_from_filename(device.c_str()));
    if (!probe)
        return std::nullopt;
    // Only superblock probing is enabled, and only these four values are asked for.
    blkid_probe_enable_superblocks(probe.get(), 1);
    blkid_probe_set_superblocks_flags(probe.get(),
        BLKID_SUBLKS_TYPE | BLKID_SUBLKS_VERSION | BLKID_SUBLKS_UUID | BLKID_SUBLKS_LABEL);
    // The safe probe refuses a device whose signatures contradict each other.
    if (blkid_do_safeprobe(probe.get()) != 0)
        return std::nullopt;

    VolumeProperties properties;
    properties.type = Value(probe.get(), "TYPE");
    // No type means no file system was recognised; the other values may stay empty.
    if (properties.type.empty())
        return std::nullopt;
    properties.version = Value(probe.get(), "VERSION");
    properties.uuid = Value(probe.get(), "UUID");
    properties.label = Value(probe.get(), "LABEL");
    return properties;
}

} // namespace vtx

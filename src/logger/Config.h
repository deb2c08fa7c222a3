#pragma once

#include "locations/LocationItem.h"
#include "logger/eTimeStampType.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace vtx {

namespace qrt7700 {
class USB2440QRTConfig;
}

// A settings file item: the settings image with its CRC-32, the settings
// GUID and the time stamp of converted lines. A ".set" file holds the image
// words and nothing else, each word low byte first.
class Config : public LocationItem {
public:
    struct _Image_ {
        std::uint32_t wordCount = 0;
        std::shared_ptr<const std::uint16_t[]> buffer;
        std::uint32_t crc = 0;  // CRC-32 of the image bytes, as last computed
    };
    // An image is never changed in place: every change installs a new one,
    // so whoever holds an earlier image keeps a consistent one.
    using ImagePtr = std::shared_ptr<_Image_>;

    // Settings images are a few KiB; a larger file is not a settings file.
    static constexpr std::uintmax_t MaxFileSize = 16u * 1024u * 1024u;

    Config() = default;
    // Copies the item, GUID, time stamp and image words; never shares the image.
    Config(const Config& other);
    ~Config() override;

    // Name of the settings file a card or logger reads.
    static std::string DeployFileName(eDeviceType deviceType);
    // The settings of a file, or of the first ".set" file of a folder; empty
    // when there is none or it cannot be read.
    static std::shared_ptr<qrt7700::USB2440QRTConfig> Open(const std::string& path);
    // The settings files of a folder: each ".set" file and the first ".set"
    // file of each sub-folder, in name order.
    static std::vector<std::shared_ptr<qrt7700::USB2440QRTConfig>> Enumerate(const std::string& path);
    // For a recheck of a listed record (Location::Recheck): the record itself
    // while its file is there and, with readChanged, unchanged, and also
    // while it holds unsaved changes or was never read from a file; the
    // record of the file now, in the same location, when it changed; empty
    // when the file is gone or no longer gives a record.
    static std::shared_ptr<Config> Reread(const std::shared_ptr<Config>& record, bool readChanged);
    // The one rule of what a read of a location may replace: a listed record
    // stands against what a read found of its file while it holds unsaved
    // changes, made before the read or while it ran (never dropped unsaid:
    // its Save asks before it replaces a file changed on disk); when the read
    // found its file unchanged; when it was not listed as the read began
    // (markAtBegin empty); and when it was saved or read anew since (its mark
    // is no longer markAtBegin), being newer than what the read saw.
    static bool StandsAgainstRead(const Config& record, const std::optional<FileMark>& markAtBegin,
                                  bool fileUnchanged);

    void Load(const std::string& path) override;
    // Writes the item's file, replacing it atomically. False when nothing
    // could be written, or its location does not take it now (a card's
    // record without its card, Location::WriteRefusal); the item then stays
    // dirty. The file the record was read from, changed on disk since
    // (LocationItem::Unchanged), is replaced only when the user says so
    // (asked by the prompter, No by default); after a No, nothing is
    // written and SaveDeclined tells it.
    bool Save(const std::string& path) override;
    bool Save() override;
    // Writes the encoded image to another file; the item itself is unchanged.
    bool SaveAs(const std::string& path) override;
    // Deletes the item's file; true also when it was already gone. A file
    // that is no longer the one read (Unchanged) is not deleted.
    bool DeleteFiles() override;

    // Builds the image from the settings; the base has no settings to encode.
    virtual ImagePtr Encode();
    // Encodes and writes the item's file. True when the file was written;
    // the item then stands for the file as written.
    virtual bool SaveImage();
    // Sets the settings from an image; the base has no settings to set.
    virtual bool Decode(ImagePtr image);
    // Reads and decodes the item's file, keeping its stamp and a fingerprint
    // of its bytes. True when the file was read (an empty file reads as an
    // image without entries, and gives the item no image).
    virtual bool LoadImage();
    // Installs a new image built from raw bytes; an odd last byte is padded with 0.
    virtual void Image(const std::uint8_t* bytes, std::uint32_t byteCount);
    virtual void Image(ImagePtr image);
    virtual ImagePtr Image() const;
    virtual std::shared_ptr<const std::uint16_t[]> Words() const;
    virtual std::uint32_t Size() const;

    const std::string& GUID() const { return m_guid; }
    void GUID(const std::string& guid) { m_guid = guid; }
    eTimeStampType TimeStamp() const { return m_timeStamp; }
    void TimeStamp(eTimeStampType timeStamp) { m_timeStamp = timeStamp; }

    // The image words as file bytes, low byte first.
    static std::vector<std::uint8_t> ImageBytes(const _Image_& image);
    static std::uint32_t Crc32(const std::uint8_t* bytes, std::size_t byteCount);

protected:
    // Why a save wrote nothing when the settings gave no image.
    static constexpr const char* NoImage = "The settings could not be encoded";

private:
    static ImagePtr MakeImage(const std::uint8_t* bytes, std::uint32_t byteCount);
    // Takes the item's file name and folder from a path (see the .cpp).
    void NameFromPath(const std::string& path);
    bool LoadFile(const std::string& path);

    ImagePtr m_image;
    std::string m_guid;
    eTimeStampType m_timeStamp = eTimeStampType::TimeOfDay;
};

using ConfigPtr = std::shared_ptr<Config>;

} // namespace vtx

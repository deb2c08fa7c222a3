#pragma once

#include "locations/LocationItem.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace vtx {

class LocationItemNode;

// Makes the item object for each kind of file a location lists. Every kind is
// named here explicitly rather than registered at static initialisation,
// which the static model library would drop unseen.
class ItemFactory {
public:
    // A new, empty item for a settings file, data file or CSV file (by their
    // item type codes); empty for any other code.
    static LocationItemPtr Make(std::int32_t fileType);
    // A new item of that kind for the file at path, at that level of owner,
    // listed with the file's stamp; empty for a kind Make does not make.
    static LocationItemPtr Make(std::int32_t fileType, const std::string& path, int level,
        const std::weak_ptr<Location>& owner, const std::optional<FileStamp>& stamp);
    // A folder node of type for folder at that level of owner; its full path
    // is the folder's.
    static std::shared_ptr<LocationItemNode> MakeNode(const std::string& folder, std::int32_t type, int level,
        const std::weak_ptr<Location>& owner);
    // A new item for the file that item stands for, as the file is now:
    // nothing of the earlier file is carried over. Empty when the file cannot
    // be examined any more.
    static LocationItemPtr Again(const LocationItem& item);
    // What is to be acted on for a listed item: the item itself while its
    // file is the one it was listed for, unchanged (LocationItem::Unchanged),
    // else a new item for the file now (Again), never one holding what was
    // read from an earlier file. Empty when the file is gone or cannot be
    // examined.
    static LocationItemPtr AsItIsNow(const LocationItemPtr& item);
};

} // namespace vtx

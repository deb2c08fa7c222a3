/*
 * Builds location items. Make picks the concrete class by type code, and its path overload fills
 * in names, folder, type, level, owner and listed stamp. MakeNode does the same for folder nodes.
 * AsItIsNow and Again look at the file on disk again, either to keep an item or to remake it.
 */
#include "locations/ItemFactory.h"

#include "datalog/USB2440QRTCSVLog.h"
#include "datalog/USB2440QRTDataLog.h"
#include "locations/LocationItemNode.h"
#include "logger/USB2440QRTConfig.h"
#include "platform/PathText.h"

#include <memory>

namespace vtx {

LocationItemPtr ItemFactory::Make(std::int32_t fileType)
{
    switch (fileType) {
    case SETTINGS_FILE:
        return std::make_shared<qrt7700::USB2440QRTConfig>(USB2440QRT);
    case CSV_LOG:
        return std::make_shared<qrt7700::USB2440QRTCSVLog>();
    case DATA_LOG:
        return std::make_shared<qrt7700::USB2440QRTDataLog>();
    default:
        return {};
    }
}

LocationItemPtr ItemFactory::Make(std::int32_t fileType, const std::string& path, int level,
    const std::weak_ptr<Location>& owner, const std::optional<FileStamp>& stamp)
{
    // Unknown type codes give no item, so this overload returns empty for them too.
    LocationItemPtr item = Make(fileType);
    if (!item)
        return {};
    const std::string extension = PathText::Extension(path);
    item->FileNameSafeSet(PathText::Stem(path));
    item->FileDirectorySafeSet(PathText::Parent(path));
    // The first character of the extension is dropped (for ".dat", "dat"); the empty check keeps
    // substr(1) from throwing std::out_of_range on an empty string.
    item->FileExtensionSafeSet(extension.empty() ? extension : extension.substr(1));
    item->FilePathSafeSet(path);
    item->FileType(fileType);
    item->Level(level);
    item->Loc(owner);
    item->ListedStamp(stamp);
    return item;
}

std::shared_ptr<LocationItemNode> ItemFactory::MakeNode(const std::string& folder, std::int32_t type, int level,
    const std::weak_ptr<Location>& owner)
{
    auto node = std::make_shared<LocationItemNode>();
    node->FileNameSafeSet({});
    node->FileDirectorySafeSet(folder);
    node->FileExtensionSafeSet({});
    node->FilePathSafeSet(folder);
    node->FileType(type);
    node->Level(level);
    node->Loc(owner);
    return node;
}

LocationItemPtr ItemFactory::Again(const LocationItem& item)
{
    const std::optional<FileStamp> stamp = FileStamp::Of(item.FilePath());
    // Empty when no stamp can be taken of the file now, so the caller cannot get an item for a
    // file that cannot be examined.
    if (!stamp)
        return {};
    return Make(item.FileType(), item.FilePath(), item.Level(), item.Loc(), stamp);
}

LocationItemPtr ItemFactory::AsItIsNow(const LocationItemPtr& item)
{
    if (!item)
        return {};
    const std::optional<FileStamp> now = FileStamp::Of(item->FilePath());
    if (!now)
        return {};
    // An item listed without a stamp is handed back as it is; otherwise SameFile against the stamp
    // taken now decides, and only a changed file gets a fresh item through Again.
    if (!item->ListedStamp() || item->SameFile(*now, true))
        return item;
    return Again(*item);
}

} // namespace vtx

/*
 * Flattens an item tree into copy sources in list order.
 */
#include "locations/CopySource.h"

namespace vtx {

void CopySource::Append(std::vector<CopySource>& sources, const LocationItem& item)
{
    const std::size_t at = sources.size();
    sources.push_back({item.FilePath(), item.RelativePath(), item.FileType(), item.IsNode(), 0});
    if (!item.IsNode())
        return;
    for (const LocationItemPtr& child : item.Children()) {
        if (child)
            Append(sources, *child);
    }
    // An index is kept rather than a reference because the recursive appends may reallocate. For
    // example, a node with two files below it gets below 2.
    sources[at].below = sources.size() - at - 1;
}

} // namespace vtx

#pragma once

#include "locations/LocationItem.h"

#include <QString>

#include <set>
#include <string>
#include <vector>

namespace Tallix {

// The data files of one conversion run, in the order they were collected,
// each with the name the progress window shows for it, or none, when the
// worker names it as it goes. A file comes once however often the selection
// names it: selected itself and inside a selected folder, it is converted
// once, where it was first collected.
class ConversionFiles {
public:
    struct File {
        vtx::LocationItemPtr item;
        QString displayName;
    };

    // False when the file is in the list already (same path) or is no item.
    bool Append(const vtx::LocationItemPtr& item, const QString& displayName = {});

    const std::vector<File>& Files() const { return m_files; }
    std::size_t Count() const { return m_files.size(); }
    bool Empty() const { return m_files.empty(); }

private:
    std::vector<File> m_files;
    std::set<std::string> m_paths;
};

} // namespace Tallix

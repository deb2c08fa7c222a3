#pragma once

#include "locations/FolderScan.h"
#include "locations/ListedCheck.h"
#include "locations/LocationRead.h"
#include "logger/RecordCheck.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace vtx {

class Config;
class Repository;

// One read of a settings folder's or data folder's lists (LocationRead):
// Repository::BeginRead makes it of plain values, Run reads the folder on any
// thread, and Repository::EndRead takes what it found in. A list is read
// whole when read anew (Refresh) or when nothing of it is listed; kept (when
// the folder is chosen), only the files listed are looked at again: those
// gone leave the list, those changed are read anew.
class FolderRead : public LocationRead {
public:
    void Run(const std::function<void(int found)>& found = {}, const std::atomic<bool>* cancel = nullptr) override;

private:
    friend class Repository;

    explicit FolderRead(std::string folder);

    std::string m_folder;
    bool m_cancelled = false;

    // The data list, when read: scanned whole, or its listed files looked at.
    std::optional<FolderScan> m_scan;
    std::optional<ListedCheck> m_check;
    std::uint64_t m_dataEpoch = 0;

    // The settings list, when read (m_readsSettings): every settings file of
    // the folder read (m_enumerate), or only the listed records' files looked
    // at. m_records holds the records listed as the read began, by their
    // files and marks, and what a look at each found.
    bool m_readsSettings = false;
    bool m_enumerate = false;
    std::vector<RecordCheck> m_records;
    // Read whole: each settings file's record, and whether it is the file of
    // a listed record, unchanged.
    std::vector<std::pair<std::shared_ptr<Config>, bool>> m_found;
    std::uint64_t m_settingsEpoch = 0;
};

} // namespace vtx

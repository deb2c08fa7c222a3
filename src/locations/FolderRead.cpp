/*
 * Runs one folder read: first the data list is scanned whole or its listed files checked; then,
 * unless cancelled or the settings list is not read, the listed records are looked at or every
 * settings file is enumerated, passing a running count to found.
 */
#include "locations/FolderRead.h"

#include "logger/Config.h"
#include "logger/USB2440QRTConfig.h"

#include <string_view>
#include <unordered_map>

namespace vtx {

FolderRead::FolderRead(std::string folder)
    : m_folder(std::move(folder))
{
}

void FolderRead::Run(const std::function<void(int)>& found, const std::atomic<bool>* cancel)
{
    int count = 0;
    // Keeps the last total, so each settings record adds one to the data files' count.
    const auto counted = [&](int files) {
        count = files;
        if (found)
            found(files);
    };
    if (m_scan)
        m_scan->Run(counted, cancel);
    else if (m_check)
        m_check->Run(counted, cancel);
    m_cancelled = cancel && cancel->load();
    if (m_cancelled || !m_readsSettings)
        return;

    if (!m_enumerate) {
        for (RecordCheck& record : m_records) {
            record.Run();
            counted(count + 1);
        }
    } else {
        std::unordered_map<std::string_view, const FileMark*> listed;
        for (const RecordCheck& record : m_records)
            listed.emplace(record.path, &record.mark);
        for (std::shared_ptr<qrt7700::USB2440QRTConfig>& record : Config::Enumerate(m_folder)) {
            // The very bytes a listed record was read or saved with, under
            // the same stamp: that record stands for the file.
            const auto was = listed.find(record->FilePath());
            // A listed record without a stamp never counts as unchanged.
            const bool unchanged = was != listed.end() && was->second->stamp && record->Mark() == *was->second;
            m_found.emplace_back(std::move(record), unchanged);
            counted(count + 1);
        }
    }
    // Checked again, so a cancel during the settings pass marks the read cancelled.
    m_cancelled = cancel && cancel->load();
}

} // namespace vtx

#pragma once

#include <cstdint>
#include <ctime>
#include <memory>
#include <optional>
#include <string>

namespace vtx {

// When a recording's file was created: the time base of its scans and events.
// Linux cannot set a birth time, so a copy would restart that clock. The
// creation time is therefore the earlier of the birth time (where the file
// system keeps one) and the modification time, and every copy the program
// makes is stamped with its source's creation time as modification time.
class FileCreationTime {
public:
    // States files' creation times in place of the file system; tests and
    // tools install one to fix the time base of the files they use.
    class Source {
    public:
        virtual ~Source() = default;
        // Empty when the file cannot be examined.
        virtual std::optional<timespec> Of(const std::string& path) const = 0;
    };

    FileCreationTime() = delete;

    // The creation time by the installed source, else by the file system;
    // empty when the file cannot be examined.
    static std::optional<timespec> Of(const std::string& path);
    // The earlier of birth and modification time, as the file system keeps them.
    static std::optional<timespec> FromFileSystem(const std::string& path);

    // Installs a source for the whole process; an empty pointer goes back to
    // the file system.
    static void Install(std::shared_ptr<const Source> source);
    // A source that states the same time for every file that exists.
    static std::shared_ptr<const Source> Fixed(const timespec& created);

    // Makes the file at path a copy of source in time: its modification time
    // becomes the source's creation time. False when either file fails.
    static bool StampCopy(const std::string& source, const std::string& path);

    // 100-ns intervals since 1601-01-01 UTC, the program's time unit; none
    // for a time before 1601 or beyond what a signed 64-bit count holds.
    static std::optional<std::int64_t> ToFileTime(const timespec& time);
};

} // namespace vtx

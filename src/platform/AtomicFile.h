#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <ctime>
#include <string>
#include <sys/types.h>

namespace vtx {

class TemporarySweep;

// Replaces a file as a whole or not at all: the bytes go to a hidden
// temporary file in the same folder, which is renamed over the target only
// once it is complete. A failure, or an object destroyed before Commit,
// removes the temporary file and leaves the target as it was. Temporary files
// that a killed writer left in the folder are removed by the next Open there.
//
// The temporary file's name starts with a dot and ends in ".tmp", so no
// folder listing takes it for a settings, data or CSV file.
class AtomicFile {
public:
    // Whether Commit waits for the bytes to reach the disk before the rename.
    // Settings and the registry are small and cannot be made again; a
    // converted file is large and can.
    enum class Sync { ToDisk, None };

    // What a symbolic link at the path stands for: by default the file it
    // names, which is replaced in its own folder; a copy the user saves under
    // the link's name replaces the link itself instead.
    enum class Link { Follow, Replace };

    explicit AtomicFile(std::string path, Link link = Link::Follow);
    ~AtomicFile();
    AtomicFile(const AtomicFile&) = delete;
    AtomicFile& operator=(const AtomicFile&) = delete;

    // Creates the temporary file. False when it cannot be made, and when the
    // target exists but is no regular file (nor a link that is followed to one).
    // The folder's stale temporaries are cleared first, through sweep when
    // one is given (once for all files of a command).
    bool Open(TemporarySweep* sweep = nullptr);
    // Appends all of the bytes; false on any failure, and after an earlier one.
    bool Write(const char* data, std::size_t size);
    bool Write(const std::string& text) { return Write(text.data(), text.size()); }
    // Appends everything still to be read from the descriptor source, through
    // the kernel's copy between files where the file systems allow it. When
    // cancel is given and turns true, stops between two blocks and fails.
    bool WriteFrom(int source, const std::atomic<bool>* cancel = nullptr);
    // Gives the new file this modification time; call after the last Write.
    bool SetModificationTime(const timespec& time);
    // Gives the new file exactly these permissions (the umask does not apply)
    // in place of the replaced file's or the umask's, where its file system
    // keeps permissions. One that refuses them (a FAT card) leaves the file
    // its own, and the file is written all the same, as every save is.
    void SetPermissions(mode_t mode);
    // Closes the temporary file and renames it over the target. True only
    // when every write, the close and the rename succeeded.
    bool Commit(Sync sync);
    // Like Commit, but gives the new file the target's name only while no
    // file has it, and never replaces one ("File exists").
    bool CommitNew(Sync sync);
    // The path that Commit replaces: the target, or the file a link names.
    const std::string& Target() const { return m_target; }
    // Why the last failing step failed, as the system words it ("No space
    // left on device"); empty while nothing failed.
    const std::string& Error() const { return m_error; }

    // Removes the temporary files that writers in this folder left when their
    // process was killed: on a card they would pile up for good. A file whose
    // process still runs may be a write in progress and stays. A change of
    // several files that such a process left halfway (AtomicFileSet) is
    // finished or undone first. Open does this for the target's folder; a
    // writer that asks the user something first calls it before, so that a
    // declined question leaves no such file and sees the files as settled.
    static void RemoveStaleTemporaries(const std::string& folder);

    // The whole file in one go, synced to disk. True when every byte was
    // written and the target replaced; otherwise the reason, when asked for, says why.
    static bool Write(const std::string& path, const std::uint8_t* bytes, std::size_t byteCount,
                      std::string* reason = nullptr);

private:
    friend class AtomicFileSet;

    // A new hidden name beside path, of the form the sweep knows.
    static std::string TemporaryFor(const std::string& path);
    bool Fail(int error);
    bool Fail(std::string reason);
    void Discard();
    bool Close(Sync sync);

    std::string m_target;
    Link m_link;
    std::string m_temporary;
    int m_fd = -1;
    bool m_failed = false;
    std::string m_error;
};

} // namespace vtx

#pragma once

#include <string>

namespace vtx {

// An exclusive advisory lock (flock) on one file, held from Take until the
// object goes. The kernel lets the lock go when its holder's process ends,
// however it ends (killed, crashed, power cut), so a lock nobody holds never
// stands in the way: what the file says is only a note of its holder, and
// the file itself stays. Removing it would let two starts lock two different
// files of one name.
//
// Two objects conflict even in one process: each opens the file on its own.
class FileLock {
public:
    enum class Result {
        Taken, // this object holds the lock
        Busy,  // another holds it
        Failed // no lock can be made there (Error says why)
    };

    explicit FileLock(std::string path);
    // Empties the note, so that nobody reads it as a live holder's, and
    // lets the lock go.
    ~FileLock();
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

    // Makes the file (only the user may read and write it) when it is
    // missing and takes the lock without waiting.
    //
    // A file this user may read but not write (one another user made) is
    // locked all the same: the lock needs no writing. One this user may not
    // even read, that root left in a folder of this user's own (a run under
    // sudo), is replaced by a file of this user's; starts that meet it at
    // the same time take turns by a lock on the folder, so that all of them
    // end up at the one new file. (A program that root runs on this
    // registry at that moment keeps the old file's lock to itself.)
    Result Take();
    // Whether the last Take opened the file for writing: a holder that
    // could not writes no note, and no holder of this user ever will.
    bool Writable() const { return m_writable; }
    // Replaces the note while this object holds the lock; false when it
    // does not, or when the note could not be written whole.
    bool Write(const std::string& note);
    // The note in the file, as far as it can be read (at most MaxNoteBytes).
    std::string Read() const;

    const std::string& Path() const { return m_path; }
    // Why the last Take or Write failed, as the system words it.
    const std::string& Error() const { return m_error; }

    static constexpr std::size_t MaxNoteBytes = 4096;

private:
    // The file opened for the lock, or -1 (Error says why).
    int Open();
    // Puts a new file of this user's in the place of one that root left in
    // this user's folder; -1 when it is not that, or cannot be done, and
    // then error stays the reason the file could not be opened.
    int Replace(int error);

    std::string m_path;
    int m_fd = -1;
    bool m_writable = true;
    std::string m_error;
};

} // namespace vtx

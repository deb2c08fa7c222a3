#pragma once

#include "platform/FileDescriptor.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include <sys/types.h>

namespace vtx {

// The written intent of a change of several files in one folder (see
// AtomicFileSet), so that a change cut short by a killed process, a crash or
// a power cut is settled by whoever next clears the folder's temporaries:
// finished when every new file already has its name, otherwise undone, so
// that the files are all new or all as they were, never a mix and never one
// missing.
//
// Why that holds: the journal lies in the folder under a hidden name
// (".NAME.PID-N.commit") before the change's first rename (on the disk, with
// its folder entry, where a kept file depends on it, see Write); it goes only
// after the last step settled. Each step is a rename or a link of whole
// files whose names the journal holds, so the names alone tell how far a
// step got: a new file still under its temporary name was not put in place;
// a file the target held waits under its kept name, or is still the target
// (where links exist, the kept name is a second link, so the target's name is
// never free). Undoing first renames the journal to ".undo" and syncs that,
// so an undo cut short goes on as an undo; every step of a settle may be made
// again. A kept file is only ever renamed back or, once every new file is in
// place, removed. A change over several folders (an output that is a link
// into another folder) has a journal in each, settled each on its own.
//
// The journal names only files of its own folder, and only temporaries of
// its own writer, and a target is removed or replaced only while it has the
// size the journal recorded: a journal found on a card or in a shared folder
// cannot reach any other file.
class CommitJournal {
public:
    struct Step {
        // The file's name in the folder.
        std::string target;
        // The temporary name the new file waits under; empty when the step
        // removes the target.
        std::string fresh;
        // The temporary name the target's present file waits under once the
        // step is made; empty when the target has none.
        std::string kept;
        // Of the new file; of the removed one for a removal.
        std::uint64_t size = 0;
    };

    CommitJournal(std::string folder, std::vector<Step> steps);
    ~CommitJournal() = default;
    CommitJournal(const CommitJournal&) = delete;
    CommitJournal& operator=(const CommitJournal&) = delete;

    // Writes the journal into the folder, locked while this object lives.
    // It is put on the disk first where a step keeps a file the target held,
    // or when sync asks for it: after a power cut only a journal on the disk
    // names the file. A change that only adds files has nothing a power cut
    // could lose that its new files would not lose too, and the writes of a
    // killed process all stay in the system's cache, in their order: that
    // change saves the two waits on the disk. False, saying why, when it
    // cannot be written.
    bool Write(bool sync, std::string& why);
    // Once every step is made: removes the kept files and the journal.
    // False when one could not be removed; the journal then stays for a later
    // settle.
    bool Finish();
    // Puts back what each target held, removes the new files and the
    // journal. False when a step could not be undone; the journal then stays.
    bool Undo();

    // The process id in a journal's name, or 0 for any other name.
    static pid_t WriterOf(std::string_view leaf);
    // Settles the change of the journal named leaf in folder, left by a
    // process that has ended, unless another process is settling it. When it
    // cannot be settled, adds the temporary names it holds to keep: they must
    // not be cleared as stale. False when the journal cannot be read: then
    // none of its writer's temporaries may be cleared.
    static bool SettleLeftover(const std::string& folder, const std::string& leaf,
                               std::unordered_set<std::string>& keep);

private:
    // Finishes, or undoes when asked or when a new file is not in place yet.
    bool Settle(bool undo);
    bool UndoStep(const Step& step) const;
    bool FinishStep(const Step& step) const;
    std::string In(const std::string& leaf) const;
    std::string Text() const;
    // The steps of a journal's text; false when the text is torn, is no
    // journal, or names anything but files of its folder and temporaries of
    // its writer.
    static bool Parse(const std::string& text, pid_t writer, std::vector<Step>& steps);

    std::string m_folder;
    std::vector<Step> m_steps;
    // The journal's path; empty while none is written.
    std::string m_path;
    FileDescriptor m_file{-1};
    bool m_undoing = false;
};

} // namespace vtx

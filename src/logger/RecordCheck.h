#pragma once

#include "locations/FileMark.h"

#include <memory>
#include <string>
#include <utility>

namespace vtx {

class Config;

// A look at the file a listed settings record was read from, made of plain
// values (the file's path and the record's mark) so that it may run on
// another thread than the one that owns the record.
struct RecordCheck {
    RecordCheck(std::string recordPath, const FileMark& recordMark) : path(std::move(recordPath)), mark(recordMark) {}

    std::string path;
    FileMark mark;

    // Whether the record still stands for its file: the file is the one the
    // record was read from and unchanged (its bytes compared: a settings file
    // is small), or was not looked at for changes, or cannot be examined. A
    // record never read from or written to a file has nothing to compare and
    // stands too.
    bool unchanged = false;
    // Otherwise: the record of the file as it is now; empty when the file is
    // gone or gives no record.
    std::shared_ptr<Config> again;

    // Looks at the file; without readChanged only whether it is gone.
    void Run(bool readChanged = true);
};

} // namespace vtx

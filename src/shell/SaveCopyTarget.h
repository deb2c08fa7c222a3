#pragma once

#include <QString>

namespace Tallix {

// The file Save Copy As writes, from the name chosen in its dialog. A copy
// keeps the kind of the file it copies: the extension is what lists it, pairs
// a recording with its event file and tells a logger its settings file, so
// bytes of one kind are never written under another kind's name.
class SaveCopyTarget {
public:
    SaveCopyTarget() = delete;

    // The dialog's filter for an item type's files ("Data Log (*.dat)"), and
    // their extension, dot included (".dat"); empty for a type that has no copy.
    static QString Filter(int itemType);
    static QString Extension(int itemType);
    // chosen, with extension added unless its name already ends with it in
    // any letter case: "A2" and "A2.v1" give "A2.dat" and "A2.v1.dat",
    // "A2.DAT" stays; the trailing dots of "A2." go first.
    static QString Of(const QString& chosen, const QString& extension);
};

} // namespace Tallix

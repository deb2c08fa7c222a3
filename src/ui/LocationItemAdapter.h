#pragma once

#include "locations/LocationItem.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

namespace vtx {

// What the windows hold for one item of a location (settings file, data file,
// CSV file, device information or folder node): the texts they show for it,
// its place in the tree and its save operations. The adapter keeps the item
// alive until it is disposed.
//
// The row text of a data file names the settings stored in the file, which
// takes reading the file's header. It is made when first asked for and kept,
// so a list builds its rows without reading any header and reads only those
// of the rows it shows.
class LocationItemAdapter : public QObject {
    Q_OBJECT
public:
    explicit LocationItemAdapter(LocationItemPtr item);
    ~LocationItemAdapter() override;

    const LocationItemPtr& Item() const { return _item; }

    // The item's name; a data file gives the name of the settings it holds.
    QString Name() const;
    // A changed name marks the item modified and announces the new row text.
    void Name(const QString& name);
    QString DisplayName() const;
    // The row text of item, made anew: for a data file, reading its header
    // and looking for its event file. Any thread may ask it of an item no
    // other thread uses meanwhile (a conversion names each file as it goes).
    static QString DisplayNameOf(const LocationItem& item);
    // The item as messages name it: its row text, and for a logger's settings
    // also which logger holds them (model and serial number).
    QString MessageName() const;
    QString FullFileName() const;
    QString LocationName() const;
    QString Description() const;
    // Changed notes mark the item modified, as they are saved with it.
    void Description(const QString& description);
    QString Path() const;
    QString RelativePath() const;
    std::int32_t Type() const;
    bool Dirty() const;
    int Level() const;
    bool IsNode() const;
    bool IsExpanded() const;
    void IsExpanded(bool expanded);
    QString Hint() const;

    bool Save();
    bool SaveCopyAs(const QString& path);
    // The files there are that SaveCopyAs to path would replace or remove:
    // for a data file, the target and the event file beside it; for any
    // other item, the target.
    QStringList SaveCopyAsReplaces(const QString& path) const;
    // Why the last Save or SaveCopyAs failed, in the system's words.
    QString SaveError() const;
    // True when the last Save wrote nothing because the user answered No.
    bool SaveDeclined() const;

    // Order of rows: a deeper other compares by ascending path; otherwise the
    // higher type code first, then descending path. Not symmetric, so never a
    // sort comparator. Paths compare in the model's item order, letter case
    // folded but deciding ties.
    int CompareTo(const LocationItemAdapter& other) const;
    // The same type and the same path: the same file on a case-sensitive file system.
    bool Equals(const LocationItemAdapter& other) const { return CompareTo(other) == 0; }

    // Releases the item; the adapter is not used afterwards.
    void Dispose();

signals:
    // Both told of by ItemAdapterEvents as well.
    void OnDisplayNameChanged(vtx::LocationItemAdapter* sender, const QString& displayName);
    // The item was marked modified, or saved.
    void OnDirtyChanged(vtx::LocationItemAdapter* sender);

private:
    void StopWatching();

    LocationItemPtr _item;
    int m_dirtyObserver = 0;
    mutable std::optional<QString> m_displayName;
};

using LocationItemAdapterPtr = std::shared_ptr<LocationItemAdapter>;

} // namespace vtx

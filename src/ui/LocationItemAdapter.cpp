/*
 * Wraps one location item for the windows. Each getter reads through to the item and gives an
 * empty or zero value once the item is released. Setters change the item only when the value
 * differs, and mark it dirty before changing it. The row text comes from DisplayNameOf and is
 * cached until the name changes or the adapter is disposed. A dirty observer registered in the
 * constructor relays the item's dirty changes as signals, both on the adapter and through
 * ItemAdapterEvents, until StopWatching removes it on disposal or destruction.
 */
#include "ui/LocationItemAdapter.h"

#include "ui/ItemAdapterEvents.h"

#include "datalog/DataLog.h"
#include "locations/ItemOrder.h"
#include "locations/Location.h"
#include "locations/LocationType.h"
#include "logger/USB2440QRTDevice.h"
#include "platform/EventFile.h"
#include "ui/StringConversion.h"

#include <filesystem>
#include <system_error>
#include <utility>

namespace vtx {

namespace {

// Item types from this code up are folder nodes.
constexpr std::int32_t FirstNodeType = 0x100;

// Three-way result built from the item order's less-than: -1 when a comes first, 1 when b does, 0
// when neither precedes the other.
int ComparePaths(const std::string& a, const std::string& b)
{
    if (ItemPathLess(a, b))
        return -1;
    return ItemPathLess(b, a) ? 1 : 0;
}

bool IsFile(const std::string& path)
{
    std::error_code error;
    // The error_code overload makes a missing or unreadable path give false instead of throwing.
    return std::filesystem::is_regular_file(path, error);
}

} // namespace

LocationItemAdapter::LocationItemAdapter(LocationItemPtr item)
    : _item(std::move(item))
{
    // An adapter made without an item watches nothing. The lambda captures this, so the observer
    // must be removed before the adapter goes, which the destructor does.
    if (_item)
        m_dirtyObserver = _item->AddDirtyObserver([this](bool) {
            emit OnDirtyChanged(this);
            emit ItemAdapterEvents::Instance().DirtyChanged(this);
        });
}

LocationItemAdapter::~LocationItemAdapter()
{
    StopWatching();
}

void LocationItemAdapter::StopWatching()
{
    // An id of 0 means no observer, so a second call (Dispose, then the destructor) unregisters
    // nothing twice.
    if (_item && m_dirtyObserver != 0)
        _item->RemoveDirtyObserver(m_dirtyObserver);
    m_dirtyObserver = 0;
}

QString LocationItemAdapter::Name() const
{
    return _item ? NetString(_item->Name()) : QString();
}

void LocationItemAdapter::Name(const QString& name)
{
    if (!_item)
        return;
    const std::string text = StlString(name);
    // Comparing the converted text keeps an unchanged name from marking the item dirty.
    if (text == _item->Name())
        return;
    _item->SetDirty(true);
    _item->Name(text);
    // The cached row text is dropped so that DisplayName rebuilds it with the new name before both
    // signals carry it.
    m_displayName.reset();
    emit OnDisplayNameChanged(this, DisplayName());
    emit ItemAdapterEvents::Instance().DisplayNameChanged(this);
}

QString LocationItemAdapter::DisplayName() const
{
    if (!_item)
        return {};
    // Filled on the first call and reset only by Name and Dispose, so other changes to the item do
    // not reach the row text until then.
    if (!m_displayName)
        m_displayName = DisplayNameOf(*_item);
    return *m_displayName;
}

QString LocationItemAdapter::MessageName() const
{
    if (_item && _item->FileType() == SETTINGS_FILE) {
        // The owning location is held weakly; once it has gone, or when it is not that logger
        // class, the plain row text is used.
        if (const auto logger = std::dynamic_pointer_cast<qrt7700::USB2440QRTDevice>(_item->Loc().lock()))
            return NetString(logger->RecordName(*_item));
    }
    return DisplayName();
}

QString LocationItemAdapter::DisplayNameOf(const LocationItem& item)
{
    const std::int32_t type = item.FileType();
    // Device information and folder nodes show no item name; every other type adds it to its text.
    const QString name = type == DEVICE_INFO || type >= FirstNodeType ? QString() : NetString(item.Name());
    if (type == SETTINGS_FILE) {
        const auto owner = item.Loc().lock();
        // Example: a logger's settings named "Run A" read "Run A(Log Settings)" and unnamed ones
        // "Log Settings"; settings elsewhere read e.g. "Run A (cfg/a.set)", or only the relative
        // path when unnamed.
        if (owner && owner->Type() == LOGGER_DEVICE)
            return name.isEmpty() ? QStringLiteral("Log Settings") : name + QStringLiteral("(Log Settings)");
        const QString relative = NetString(item.RelativePath());
        return name.isEmpty() ? relative : name + QStringLiteral(" (") + relative + QStringLiteral(")");
    }
    if (type == DEVICE_INFO)
        return QStringLiteral("Device Info");
    if (type >= FirstNodeType)
        return NetString(item.DirectoryName());

    // Any other file shows name and extension, then "/.evt" when its event file exists, then its
    // name, e.g. "log1.dat/.evt (Run A)".
    QString text = NetString(item.FileName()) + QStringLiteral(".") + NetString(item.FileExtension());
    if (IsFile(EventFile::Of(item.FilePath())))
        text += QStringLiteral("/.evt");
    if (!name.isEmpty())
        text += QStringLiteral(" (") + name + QStringLiteral(")");
    return text;
}

QString LocationItemAdapter::FullFileName() const
{
    if (!_item)
        return {};
    return NetString(_item->FileName()) + QStringLiteral(".") + NetString(_item->FileExtension());
}

QString LocationItemAdapter::LocationName() const
{
    // The location is held weakly, so an item whose location has gone gives no name.
    const auto owner = _item ? _item->Loc().lock() : nullptr;
    return owner ? NetString(owner->Name()) : QString();
}

QString LocationItemAdapter::Description() const
{
    return _item ? NetString(_item->Description()) : QString();
}

void LocationItemAdapter::Description(const QString& description)
{
    if (!_item)
        return;
    // The notes are saved with the item, so a changed note is an unsaved change.
    const std::string notes = StlString(description);
    if (notes == _item->Description())
        return;
    _item->SetDirty(true);
    _item->Description(notes);
}

QString LocationItemAdapter::Path() const
{
    return _item ? NetString(_item->FilePath()) : QString();
}

QString LocationItemAdapter::RelativePath() const
{
    return _item ? NetString(_item->RelativePath()) : QString();
}

std::int32_t LocationItemAdapter::Type() const
{
    return _item ? _item->FileType() : 0;
}

bool LocationItemAdapter::Dirty() const
{
    return _item && _item->IsDirty();
}

int LocationItemAdapter::Level() const
{
    return _item ? _item->Level() : 0;
}

bool LocationItemAdapter::IsNode() const
{
    return _item && _item->IsNode();
}

bool LocationItemAdapter::IsExpanded() const
{
    return _item && _item->IsExpanded();
}

void LocationItemAdapter::IsExpanded(bool expanded)
{
    if (_item)
        _item->IsExpanded(expanded);
}

QString LocationItemAdapter::Hint() const
{
    QString hint = QStringLiteral("File: ") + RelativePath();
    const QString notes = Description();
    if (!notes.isEmpty())
        hint += QStringLiteral("\nNotes: ") + notes;
    return hint;
}

bool LocationItemAdapter::Save()
{
    return _item && _item->Save();
}

bool LocationItemAdapter::SaveCopyAs(const QString& path)
{
    return _item && _item->SaveAs(StlString(path));
}

QStringList LocationItemAdapter::SaveCopyAsReplaces(const QString& path) const
{
    QStringList replaced;
    // dynamic_cast of a null item gives null, so a released adapter falls to the second branch,
    // which then lists nothing.
    if (auto* recording = dynamic_cast<DataLog*>(_item.get())) {
        for (const std::string& file : recording->SaveAsReplaces(StlString(path)))
            replaced.append(NetString(file));
    } else if (_item && IsFile(StlString(path))) {
        replaced.append(path);
    }
    return replaced;
}

QString LocationItemAdapter::SaveError() const
{
    return _item ? NetString(_item->SaveError()) : QString();
}

bool LocationItemAdapter::SaveDeclined() const
{
    return _item && _item->SaveDeclined();
}

int LocationItemAdapter::CompareTo(const LocationItemAdapter& other) const
{
    const std::string mine = _item ? _item->FilePath() : std::string();
    const std::string theirs = other._item ? other._item->FilePath() : std::string();
    // Example: against a deeper other this item compares its own path to theirs. At the same or a
    // shallower level, a type difference decides; other minus this makes the higher code negative,
    // so it comes first. Equal types compare the paths reversed.
    if (other.Level() > Level())
        return ComparePaths(mine, theirs);
    if (other.Type() != Type())
        return other.Type() - Type();
    return ComparePaths(theirs, mine);
}

void LocationItemAdapter::Dispose()
{
    // The observer goes before the item, since StopWatching needs _item to unregister it.
    StopWatching();
    _item.reset();
    m_displayName.reset();
}

} // namespace vtx

#pragma once

#include <QObject>

namespace vtx {

class LocationItemAdapter;

// Tells of the changes of every item adapter in one place, besides each
// adapter's own signals, so that a list of a hundred thousand rows follows
// its rows without a connection to each. Used on the user-interface thread.
class ItemAdapterEvents : public QObject {
    Q_OBJECT
public:
    static ItemAdapterEvents& Instance();

signals:
    void DisplayNameChanged(vtx::LocationItemAdapter* sender);
    void DirtyChanged(vtx::LocationItemAdapter* sender);
};

} // namespace vtx

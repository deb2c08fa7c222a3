#pragma once

#include <QLabel>

class QAbstractItemView;

namespace vtx {
class LocationAdapter;
}

namespace Tallix {

class ItemListModel;
class LocationReader;

// Shown over the explorer's item list while the location it lists is read
// for the first time (a card put in, a folder first chosen): which location,
// and how many files were found so far. Its files are not listed yet then.
class ReadingNotice : public QLabel {
    Q_OBJECT
public:
    ReadingNotice(QAbstractItemView* view, const ItemListModel* model, const LocationReader* reader);

    // Shows or hides the notice for what the list shows now.
    void Update();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    const ItemListModel* m_model;
    const LocationReader* m_reader;
};

} // namespace Tallix

#pragma once

#include "shell/explorer/ItemRowDelegate.h"
#include "shell/explorer/LocationDelete.h"
#include "shell/explorer/LocationReader.h"

#include <QAbstractItemModel>
#include <QAbstractItemModelTester>
#include <QCoreApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QSignalSpy>
#include <QStringList>
#include <QTest>
#include <QTreeView>

#include <functional>
#include <memory>

namespace TallixTest {

// The explorer's two lists, found by name, with their models watched by
// testers that fail the test at once when a model breaks its contract.
class WatchedLists {
public:
    explicit WatchedLists(const QWidget& explorer)
        : locations(explorer.findChild<QTreeView*>(QStringLiteral("locationsView")))
        , items(explorer.findChild<QTreeView*>(QStringLiteral("itemsView")))
    {
        if (locations)
            m_locationTester = std::make_unique<QAbstractItemModelTester>(
                locations->model(), QAbstractItemModelTester::FailureReportingMode::Fatal);
        if (items)
            m_itemTester = std::make_unique<QAbstractItemModelTester>(
                items->model(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    }

    QTreeView* const locations;
    QTreeView* const items;

private:
    std::unique_ptr<QAbstractItemModelTester> m_locationTester;
    std::unique_ptr<QAbstractItemModelTester> m_itemTester;
};

// Runs press (the Delete key, or the command) and waits until the deletion
// it starts on a worker is over: its rows taken out, the window given back
// and its boxes answered. False when none ended within the timeout.
inline bool Deleted(const QWidget& explorer, const std::function<void()>& press, int timeout = 30000)
{
    auto* deletes = explorer.findChild<Tallix::LocationDelete*>();
    if (!deletes)
        return false;
    QSignalSpy finished(deletes, &Tallix::LocationDelete::Finished);
    press();
    return !finished.isEmpty() || finished.wait(timeout);
}

// Waits until the explorer has taken in every read it began: cards and
// folders are read on workers. False when one is still out after the timeout.
inline bool ReadsTakenIn(const QWidget& explorer, int timeout = 5000)
{
    const auto* reader = explorer.findChild<Tallix::LocationReader*>();
    return reader && QTest::qWaitFor([reader] { return reader->Idle(); }, timeout);
}

// The entry of the explorer's location list that shows text; invalid when none does.
inline QModelIndex LocationEntry(const QTreeView& locations, const QString& text)
{
    const QAbstractItemModel* model = locations.model();
    for (int group = 0; group < model->rowCount(); ++group) {
        for (int row = 0; row < model->rowCount(model->index(group, 0)); ++row) {
            const QModelIndex entry = model->index(row, 0, model->index(group, 0));
            if (entry.data().toString() == text)
                return entry;
        }
    }
    return {};
}

// The rows of the explorer's item list as the user reads them: two spaces
// per level, then the row's text.
inline QStringList ItemRows(const QTreeView& items)
{
    QStringList rows;
    const QAbstractItemModel* model = items.model();
    for (int row = 0; row < model->rowCount(); ++row) {
        const QModelIndex index = model->index(row, 0);
        rows.append(QString(2 * index.data(Tallix::ItemRowDelegate::LevelRole).toInt(), ' ') + index.data().toString());
    }
    return rows;
}

// Drags data over the entry and drops it there, as a drag that ends on the
// entry does; false when the list refuses it.
inline bool DropOnEntry(QTreeView& locations, const QModelIndex& entry, const QMimeData& data)
{
    const QPoint at = locations.visualRect(entry).center();
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, {});
    QCoreApplication::sendEvent(locations.viewport(), &enter);
    QDragMoveEvent move(at, Qt::CopyAction, &data, Qt::LeftButton, {});
    QCoreApplication::sendEvent(locations.viewport(), &move);
    if (!move.isAccepted())
        return false;
    QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, {});
    QCoreApplication::sendEvent(locations.viewport(), &drop);
    return drop.isAccepted();
}

} // namespace TallixTest

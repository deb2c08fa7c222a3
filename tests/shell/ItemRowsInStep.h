#pragma once

#include "shell/explorer/ItemListModel.h"
#include "shell/explorer/LocationsExplorer.h"
#include "ui/StringConversion.h"

#include <gtest/gtest.h>

#include <QTreeView>

namespace TallixTest {

// The explorer's item list shows exactly the rows of its current location:
// the same item adapters in the same order. A command that acts on a row the
// user selected relies on it.
inline ::testing::AssertionResult ItemRowsInStep(const Tallix::LocationsExplorer& explorer)
{
    const auto* view = explorer.findChild<QTreeView*>(QStringLiteral("itemsView"));
    const auto* model = view ? qobject_cast<const Tallix::ItemListModel*>(view->model()) : nullptr;
    if (!model)
        return ::testing::AssertionFailure() << "no item list";
    vtx::LocationAdapter* location = model->Location();
    if (location && location != explorer.CurrentLocation())
        return ::testing::AssertionFailure() << "the list shows " << vtx::StlString(location->Name())
                                             << ", which is not the current location";
    const vtx::ItemAdapterList rows = location ? location->Items() : vtx::ItemAdapterList();
    if (model->Count() != static_cast<int>(rows.size()))
        return ::testing::AssertionFailure() << "the list shows " << model->Count() << " rows, the location has "
                                             << rows.size();
    for (int row = 0; row < model->Count(); ++row) {
        const vtx::LocationItemAdapterPtr shown = model->AdapterAt(row);
        const vtx::LocationItemAdapterPtr& held = rows[static_cast<std::size_t>(row)];
        if (shown != held)
            return ::testing::AssertionFailure() << "row " << row << " shows " << vtx::StlString(shown->Path())
                                                 << ", the location has " << vtx::StlString(held->Path());
    }
    return ::testing::AssertionSuccess();
}

// The current item is the row showing text, and that row alone is selected:
// the user sees what the commands act on.
inline ::testing::AssertionResult ChosenAndShown(const Tallix::LocationsExplorer& explorer, const QString& text)
{
    if (!explorer.CurrentItem() || explorer.CurrentItem()->DisplayName() != text)
        return ::testing::AssertionFailure() << "the current item is not " << text.toStdString();
    const auto* view = explorer.findChild<QTreeView*>(QStringLiteral("itemsView"));
    const QModelIndexList selected = view->selectionModel()->selectedRows();
    if (selected.size() != 1 || selected[0].data().toString() != text)
        return ::testing::AssertionFailure() << selected.size() << " rows are selected, not " << text.toStdString();
    return ::testing::AssertionSuccess();
}

} // namespace TallixTest

/*
 * Checks the location list model on its own: four fixed group header rows, with entries appended
 * under the header of their group. It also covers the roles, flags, signals and colours that views
 * read. Each test wraps the model in QAbstractItemModelTester in Fatal mode, so a structural
 * inconsistency stops the test at the failing call. Entries are built by Named, changed through
 * Append, SetGreyed, SetText and Remove, and read back in display order by Texts. The tests also
 * check that the model reports changes as row and data signals rather than a reset, that redrawing
 * it does not grow the heap, and that keyboard moves in a tree view step over the headers.
 */
#include "shell/explorer/LocationListModel.h"

#include "HeapHeld.h"

#include <gtest/gtest.h>

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QImage>
#include <QSignalSpy>
#include <QTest>
#include <QTreeView>

#include <utility>

using Tallix::LocationListModel;

namespace {

// The tooltip is built to differ from the text, so a tooltip assertion can tell this explicit hint
// from the fallback that copies the text. For example, "CARD" gets the tooltip "Path: /x/CARD".
LocationListModel::Entry Named(const QString& text)
{
    LocationListModel::Entry entry;
    entry.text = text;
    entry.toolTip = QStringLiteral("Path: /x/") + text;
    return entry;
}

// Flattens Entries() into display strings in the order Entries() returns them. The assertions
// below expect that to be header order first, then append order within a group.
QStringList Texts(const LocationListModel& model)
{
    QStringList texts;
    for (const QModelIndex& entry : model.Entries())
        texts.append(entry.data().toString());
    return texts;
}

TEST(LocationListModelTest, FourGroupsWithEntriesAddedAndRemovedOneByOne)
{
    LocationListModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);

    // Before any Append the root already has four rows: the group headers exist from construction.
    ASSERT_EQ(model.rowCount(), 4);
    const QStringList headers{"Logger Devices", "SD Drives", "Logger Settings Folders", "Data File Folders"};
    const QStringList names{"Devices", "DeviceStorage", "ConfigStores", "DataStores"};
    for (int group = 0; group < 4; ++group) {
        const QModelIndex header = model.index(group, 0);
        EXPECT_EQ(header.data().toString(), headers[group]);
        EXPECT_EQ(header.data(LocationListModel::GroupRole).toString(), names[group]);
        EXPECT_TRUE(header.data(LocationListModel::IsGroupRole).toBool());
        // Headers are not selectable, which is what lets a view's cursor keys pass over them (see
        // KeyboardMovesSkipGroupHeaders).
        EXPECT_FALSE(model.flags(header) & Qt::ItemIsSelectable);
    }
    EXPECT_EQ(model.headerData(0, Qt::Horizontal).toString(), QStringLiteral("Locations"));

    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
    QSignalSpy reset(&model, &QAbstractItemModel::modelReset);

    // The appends go to groups in an order unlike the display order, to show that each entry is
    // placed under its group and not at the end of one flat list.
    model.Append(LocationListModel::DataStores, Named("Data"));
    model.Append(LocationListModel::ConfigStores, Named("Logger Settings"));
    const QModelIndex card = model.Append(LocationListModel::DeviceStorage, Named("CARD"));
    model.Append(LocationListModel::DataStores, Named("Field"));
    model.Append(LocationListModel::Devices, Named("ZT-QRT-7729"));
    ASSERT_EQ(inserted.size(), 5);
    // The fourth insert, "Field", lands under the DataStores header at row 1, after "Data" at row
    // 0. The parent is the top-level row whose number is the group's enum value.
    EXPECT_EQ(inserted.at(3).at(0).toModelIndex(), model.index(LocationListModel::DataStores, 0));
    EXPECT_EQ(inserted.at(3).at(1).toInt(), 1);
    // Devices comes first, whatever the append order was.
    EXPECT_EQ(Texts(model), QStringList({"ZT-QRT-7729", "CARD", "Logger Settings", "Data", "Field"}));

    EXPECT_EQ(card.data(LocationListModel::GroupRole).toString(), QStringLiteral("DeviceStorage"));
    EXPECT_EQ(card.data(Qt::ToolTipRole).toString(), QStringLiteral("Path: /x/CARD"));
    EXPECT_TRUE(model.flags(card) & Qt::ItemIsSelectable);

    const QModelIndex data = model.Find([](const LocationListModel::Entry& e) { return e.text == "Data"; });
    ASSERT_TRUE(data.isValid());
    // Removing "Data" from row 0 of DataStores must emit one rowsRemoved with that header as
    // parent, and no modelReset, so that views keep their selection and expansion.
    model.Remove(data);
    ASSERT_EQ(removed.size(), 1);
    EXPECT_EQ(removed.at(0).at(0).toModelIndex(), model.index(LocationListModel::DataStores, 0));
    EXPECT_EQ(removed.at(0).at(1).toInt(), 0);
    EXPECT_EQ(Texts(model), QStringList({"ZT-QRT-7729", "CARD", "Logger Settings", "Field"}));
    EXPECT_TRUE(reset.isEmpty());
    // Find gives an invalid index when no entry matches the predicate.
    EXPECT_FALSE(model.Find([](const LocationListModel::Entry& e) { return e.text == "Data"; }).isValid());
}

TEST(LocationListModelTest, NotReadyEntriesAreGreyedAndTextsFollowTheirLocation)
{
    LocationListModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    const QModelIndex card = model.Append(LocationListModel::DeviceStorage, Named("CARD"));
    // The spy starts after the Append, so it counts only the two SetGreyed calls and the one
    // SetText below.
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);

    // The normal colour is captured first, so un-greying can be checked to restore exactly this
    // colour, not merely some different one.
    const QColor normal = card.data(Qt::ForegroundRole).value<QBrush>().color();
    model.SetGreyed(card, true);
    EXPECT_EQ(card.data(Qt::ForegroundRole).value<QBrush>().color(),
              QApplication::palette().color(QPalette::Disabled, QPalette::Text));
    EXPECT_NE(card.data(Qt::ForegroundRole).value<QBrush>().color(), normal);
    model.SetGreyed(card, false);
    EXPECT_EQ(card.data(Qt::ForegroundRole).value<QBrush>().color(), normal);

    model.SetText(card, QStringLiteral("FIELD"));
    EXPECT_EQ(card.data().toString(), QStringLiteral("FIELD"));
    // Two SetGreyed calls plus one SetText make three dataChanged signals: each change is reported
    // once.
    EXPECT_EQ(changed.size(), 3);

    // Without a hint, the tooltip is the whole text, which the pane may cut.
    LocationListModel::Entry plain;
    plain.text = QStringLiteral("LOGGER[/media/user/LOGGER]");
    const QModelIndex drive = model.Append(LocationListModel::DeviceStorage, plain);
    // With toolTip left unset, the tooltip falls back to the text. That fallback follows SetText
    // instead of keeping the old text.
    EXPECT_EQ(drive.data(Qt::ToolTipRole).toString(), plain.text);
    model.SetText(drive, QStringLiteral("FIELD[/media/user/FIELD]"));
    EXPECT_EQ(drive.data(Qt::ToolTipRole).toString(), QStringLiteral("FIELD[/media/user/FIELD]"));
}

// Cards and loggers come and go for days while the list is drawn again each
// time: drawing it must not leave memory behind. Entries of every picture,
// drawn many times after a first time that loads the pictures and the font.
TEST(LocationListModelTest, TheListDrawnAgainAndAgainHoldsNoMoreMemory)
{
    LocationListModel model;
    const std::pair<LocationListModel::Group, Tallix::ExplorerImages::Image> pictures[] = {
        {LocationListModel::Devices, Tallix::ExplorerImages::Logger},
        {LocationListModel::DeviceStorage, Tallix::ExplorerImages::SdCard},
        {LocationListModel::ConfigStores, Tallix::ExplorerImages::ClosedFolder},
        {LocationListModel::DataStores, Tallix::ExplorerImages::ClosedFolder},
    };
    // Each group gets one entry with its own picture, so every image is loaded and painted by the
    // first render.
    for (const auto& [group, picture] : pictures) {
        LocationListModel::Entry entry = Named(QStringLiteral("Entry %1").arg(group));
        entry.image = picture;
        model.Append(group, std::move(entry));
    }
    QTreeView view;
    view.setModel(&model);
    view.expandAll();
    view.resize(190, 150);
    QImage image(view.size(), QImage::Format_RGB32);
    // HeapHeld runs the body 250 times; by the failure message below, its result is the bytes
    // still held afterwards. The bound is 64 KiB.
    const long long held = TallixTest::HeapHeld(250, [&] {
        // A card going in or out changes its entry, and the list draws it anew.
        model.SetGreyed(model.Entries().at(1), !model.EntryAt(model.Entries().at(1))->greyed);
        view.render(&image);
    });
    EXPECT_LT(held, 64 * 1024) << "the list drawn 250 times held " << held << " bytes more";
}

TEST(LocationListModelTest, KeyboardMovesSkipGroupHeaders)
{
    LocationListModel model;
    QTreeView view;
    view.setModel(&model);
    view.expandAll();
    const QModelIndex logger = model.Append(LocationListModel::Devices, Named("ZT-QRT-7729"));
    const QModelIndex folder = model.Append(LocationListModel::ConfigStores, Named("Logger Settings"));
    // Expanded again after the appends, so the new entries are visible rows the cursor can reach.
    view.expandAll();
    view.show();
    view.setCurrentIndex(logger);
    view.setFocus();

    // From the logger, Down passes the empty SD Drives header and the Logger Settings Folders
    // header and lands on the folder. A second Down meets only the Data File Folders header, which
    // cannot be selected, so the current row stays on the folder. Up skips the headers back to the
    // logger.
    QTest::keyClick(&view, Qt::Key_Down);
    EXPECT_EQ(view.currentIndex(), folder);
    QTest::keyClick(&view, Qt::Key_Down);
    EXPECT_EQ(view.currentIndex(), folder);
    QTest::keyClick(&view, Qt::Key_Up);
    EXPECT_EQ(view.currentIndex(), logger);
}

TEST(LocationListModelTest, LocationTypesGoToTheirGroups)
{
    // GroupOf maps a numeric location type to its group; each of the four values asserted here
    // goes to a different group.
    EXPECT_EQ(LocationListModel::GroupOf(8), LocationListModel::Devices);
    EXPECT_EQ(LocationListModel::GroupOf(1), LocationListModel::DeviceStorage);
    EXPECT_EQ(LocationListModel::GroupOf(2), LocationListModel::ConfigStores);
    EXPECT_EQ(LocationListModel::GroupOf(4), LocationListModel::DataStores);
}

} // namespace

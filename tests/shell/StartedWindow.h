#pragma once

#include "shell/TallixViewForm.h"
#include "shell/explorer/ItemRowDelegate.h"
#include "shell/explorer/LocationDrop.h"
#include "shell/explorer/LocationsExplorer.h"

#include "locations/Location.h"
#include "locations/LocationsManager.h"

#include "../support/FakeDeviceMonitor.h"
#include "ExplorerLists.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QBrush>
#include <QItemSelectionModel>
#include <QMimeData>
#include <QSignalSpy>
#include <QTest>
#include <QTreeView>

#include <memory>
#include <vector>

namespace TallixTest {

// The main window as the window tests start it: over the locations a test
// registers, written to the registry file and read back by the window as
// after an earlier run, with loggers reported by a fake monitor the test
// holds and the explorer's lists watched by model testers. A fixture derives
// from it beside its gtest base, and closes the window in its TearDown.
class StartedWindow {
protected:
    // Registers locations in this order (after any the test registered
    // itself) and starts the window, shown.
    void Launch(const std::vector<std::shared_ptr<vtx::Location>>& locations)
    {
        vtx::LocationsManager& registry = vtx::LocationsManager::instance();
        for (const std::shared_ptr<vtx::Location>& location : locations)
            registry.Add(location);
        registry.Save("locations.xml");
        vtx::LocationsManager::destroy();
        m_form = std::make_unique<Tallix::TallixViewForm>(Tallix::CompanyInfoValues{});
        auto devices = std::make_unique<vtx::FakeDeviceMonitor>();
        m_devices = devices.get();
        m_form->DeviceMonitor(std::move(devices));
        m_form->show();
        m_explorer = m_form->Explorer();
        ASSERT_TRUE(m_explorer);
        m_lists = std::make_unique<WatchedLists>(*m_explorer);
        ASSERT_TRUE(m_lists->locations && m_lists->items);
        // The location chosen at the start is listed once read.
        ASSERT_TRUE(ReadsTakenIn(*m_explorer));
    }

    // The lists' testers go before the window they watch.
    void CloseWindow()
    {
        m_lists.reset();
        m_form.reset();
        m_explorer = nullptr;
        m_devices = nullptr;
    }

    QAction* Command(const char* name) const { return m_form->findChild<QAction*>(QString::fromLatin1(name)); }
    QStringList Rows() const { return ItemRows(*m_lists->items); }
    QModelIndex Entry(const QString& text) const { return LocationEntry(*m_lists->locations, text); }
    // The entry showing text is drawn greyed: its location is not ready.
    bool Greyed(const QString& text) const
    {
        return Entry(text).data(Qt::ForegroundRole).value<QBrush>().color()
               == QApplication::palette().color(QPalette::Disabled, QPalette::Text);
    }

    // Chooses the entry showing text and waits until it is listed (cards and
    // folders are read on workers).
    void Select(const QString& text)
    {
        const QModelIndex entry = Entry(text);
        ASSERT_TRUE(entry.isValid()) << "no entry " << text.toStdString();
        m_lists->locations->selectionModel()->select(entry, QItemSelectionModel::ClearAndSelect);
        ASSERT_TRUE(ReadsTakenIn(*m_explorer));
    }

    // Clicks the location entry showing text, as the user chooses it.
    void ClickEntry(const QString& text)
    {
        const QModelIndex entry = Entry(text);
        ASSERT_TRUE(entry.isValid()) << "no entry " << text.toStdString();
        QTest::mouseClick(m_lists->locations->viewport(), Qt::LeftButton, {},
                          m_lists->locations->visualRect(entry).center());
    }

    // Clicks the text of the row showing text, as the user selects it.
    void Click(const QString& text)
    {
        QTreeView& items = *m_lists->items;
        const int row = static_cast<int>(Rows().indexOf(text));
        ASSERT_GE(row, 0) << text.toStdString() << " not in " << Rows().join('|').toStdString();
        const QModelIndex index = items.model()->index(row, 0);
        items.scrollTo(index);
        QTest::mouseClick(items.viewport(), Qt::LeftButton, {}, QPoint(120, items.visualRect(index).center().y()));
    }

    // Opens every folder node of the list with a double click, as the user does.
    void ExpandAll()
    {
        QTreeView& items = *m_lists->items;
        for (int row = 0; row < items.model()->rowCount(); ++row) {
            const QModelIndex index = items.model()->index(row, 0);
            if (index.data(Tallix::ItemRowDelegate::TypeRole).toInt() < 0x100
                || index.data(Tallix::ItemRowDelegate::ExpandedRole).toBool())
                continue;
            items.scrollTo(index);
            QTest::mouseDClick(items.viewport(), Qt::LeftButton, {}, QPoint(120, items.visualRect(index).center().y()));
            ASSERT_TRUE(index.data(Tallix::ItemRowDelegate::ExpandedRole).toBool()) << row;
        }
    }

    // Drops data onto the entry showing text, as a drag that ends there
    // does; false when the list refuses it. The drop is carried out after.
    bool DropOn(const QString& text, const QMimeData& data)
    {
        return DropOnEntry(*m_lists->locations, Entry(text), data);
    }

    // The same, waiting until the drop was carried out: its copies listed,
    // the window given back and its boxes answered.
    bool Dropped(const QString& text, const QMimeData& data)
    {
        QSignalSpy finished(Drops(), &Tallix::LocationDrop::Finished);
        return DropOn(text, data) && finished.wait(30000);
    }

    Tallix::LocationDrop* Drops() const { return m_explorer->findChild<Tallix::LocationDrop*>(); }

    std::unique_ptr<Tallix::TallixViewForm> m_form;
    Tallix::LocationsExplorer* m_explorer = nullptr;
    // Where the window learns of loggers coming and going; the window owns it.
    vtx::FakeDeviceMonitor* m_devices = nullptr;
    std::unique_ptr<WatchedLists> m_lists;
};

} // namespace TallixTest

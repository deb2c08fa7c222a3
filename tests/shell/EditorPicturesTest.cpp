/*
 * Renders the settings editor and the new-config wizard into PNG files in TALLIX_SCREENSHOT_DIR. A
 * shared save lambda lets pending layout events run, then grabs the widget. The main window is
 * given a config built in memory. It is pictured on each tab, scrolled to two channel groups, with
 * an analog range editor open, and with each trigger type's panel, then with no details. The
 * wizard is opened on a settings folder in a temporary tree and pictured at each step before being
 * cancelled.
 */
#include "editor/widgets/AIGridModel.h"
#include "editor/widgets/AIPage.h"
#include "editor/widgets/ChannelGrid.h"
#include "editor/widgets/NewConfigDialog.h"
#include "locations/Location.h"
#include "locations/LocationType.h"
#include "locations/Repository.h"
#include "logger/USB2440QRTConfig.h"
#include "shell/TallixViewForm.h"
#include "ui/LocationAdapter.h"
#include "ui/LocationItemAdapter.h"

#include "../support/TempTree.h"
#include "TempHome.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QGroupBox>
#include <QPushButton>
#include <QScrollArea>
#include <QTabWidget>

namespace {

// Renders the settings editor's tabs and the wizard's steps into pictures a
// developer can look at.
TEST(EditorPicturesTest, RendersTheEditorAndTheWizardToPngFiles)
{
    const QDir folder(QStringLiteral(TALLIX_SCREENSHOT_DIR));
    // mkpath(".") creates the screenshot folder itself, along with any missing parents.
    ASSERT_TRUE(folder.mkpath(QStringLiteral(".")));
    const auto save = [&](QWidget& widget, const QString& name) {
        // A page may resize its window once laid out; that takes a second round.
        for (int round = 0; round < 3; ++round)
            QCoreApplication::processEvents();
        const QString path = folder.filePath(name);
        // The path is added to a failure, so it shows which picture could not be written.
        EXPECT_TRUE(widget.grab().save(path, "PNG")) << path.toStdString();
    };

    // The editor as the main window shows it at its default size.
    const TallixTest::TempHome home;
    Tallix::TallixViewForm window;
    window.show();
    const auto location = std::make_shared<vtx::Location>("Bench Settings", "/srv/settings", vtx::SETTINGS_FOLDER);
    const auto config = std::make_shared<vtx::qrt7700::USB2440QRTConfig>(vtx::QRT_7729);
    config->Name("Pumps");
    // Giving the config a location is what ties it to the "Bench Settings" folder the editor
    // shows.
    config->Loc(location);
    window.ShowDetails(std::make_shared<vtx::LocationItemAdapter>(config));
    auto* tabs = window.findChild<QTabWidget*>();
    ASSERT_TRUE(tabs);
    for (int tab = 0; tab < tabs->count(); ++tab) {
        tabs->setCurrentIndex(tab);
        // Each tab is saved as editor-N.png, where N is its tab index.
        save(window, QStringLiteral("editor-%1.png").arg(tab));
    }
    // The channel tab further down, and a range being chosen.
    tabs->setCurrentIndex(1);
    auto* channels = tabs->currentWidget()->findChild<QScrollArea*>();
    ASSERT_TRUE(channels);
    for (QGroupBox* box : tabs->currentWidget()->findChildren<QGroupBox*>()) {
        if (box->title() == QLatin1String("Counter Inputs") || box->title() == QLatin1String("Digital Inputs")) {
            channels->ensureWidgetVisible(box, 0, 0);
            // The file name uses the title's first word in lowercase, so "Counter Inputs" becomes
            // editor-1-counter.png.
            save(window, QStringLiteral("editor-1-%1.png").arg(box->title().section(QLatin1Char(' '), 0, 0).toLower()));
        }
    }
    auto* analog = tabs->currentWidget()->findChild<Tallix::qrt7700::AIPage*>();
    ASSERT_TRUE(analog);
    channels->ensureWidgetVisible(analog, 0, 0);
    const QModelIndex range = analog->Model()->index(1, Tallix::qrt7700::AIGridModel::RangeColumn);
    analog->Grid()->setCurrentIndex(range);
    // Row 1's range cell is opened for editing, so the picture shows a range being chosen.
    analog->Grid()->edit(range);
    save(window, QStringLiteral("editor-1-range.png"));
    // Moving the current cell off the range column ends that edit before the acquisition pictures
    // are taken.
    analog->Grid()->setCurrentIndex(analog->Model()->index(1, 0));

    // The acquisition tab with each trigger type's panel.
    tabs->setCurrentIndex(2);
    auto* triggers = window.findChild<QComboBox*>(QStringLiteral("cbTriggerType"));
    ASSERT_TRUE(triggers);
    // Starts at index 1, so the panels are pictured for every trigger type except the first entry.
    for (int type = 1; type < triggers->count(); ++type) {
        triggers->setCurrentIndex(type);
        save(window, QStringLiteral("editor-trigger-%1.png").arg(type));
    }
    // Passing nullptr clears the details, which gives the closed picture.
    window.ShowDetails(nullptr);
    save(window, QStringLiteral("editor-closed.png"));

    vtx::test::TempTree tree;
    const auto settings = std::make_shared<vtx::Repository>("Settings", tree.Folder("settings"), vtx::SETTINGS_FOLDER);
    const auto adapter = std::make_shared<vtx::LocationAdapter>(settings);
    {
        Tallix::NewConfigDialog wizard(*adapter);
        wizard.show();
        auto* next = wizard.findChild<QPushButton*>(QStringLiteral("btnNext"));
        ASSERT_TRUE(next);
        // Each step is saved before Next is pressed, which gives wizard-0.png through
        // wizard-5.png.
        for (int step = 0; step < 6; ++step) {
            save(wizard, QStringLiteral("wizard-%1.png").arg(step));
            next->click();
        }
        // The wizard is left through Cancel while it is still in scope.
        wizard.findChild<QPushButton*>(QStringLiteral("btnCancel"))->click();
    }
    adapter->Dispose();
}

} // namespace

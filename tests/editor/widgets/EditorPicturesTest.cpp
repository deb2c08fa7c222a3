/*
 * Renders the settings editor over a 7729 record and the new-settings wizard to PNG files in the
 * folder the build names. It takes one picture per editor tab, one per entry of the trigger list
 * on the acquisition tab, and one per wizard step. The pictures are only written, never compared
 * with anything, so the checks are the ones that let the pictures be made: the folder exists, the
 * controls are found and each image saves.
 */
#include "editor/widgets/DetailsView.h"
#include "editor/widgets/NewConfigDialog.h"
#include "locations/Location.h"
#include "locations/LocationType.h"
#include "locations/Repository.h"
#include "logger/USB2440QRTConfig.h"
#include "shell/LocationAdapter.h"
#include "shell/LocationItemAdapter.h"

#include "../../support/TempTree.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QPushButton>
#include <QTabWidget>

namespace {

// Renders the settings editor's tabs and the wizard's steps into pictures a
// developer can look at.
TEST(EditorPicturesTest, RendersTheEditorAndTheWizardToPngFiles)
{
    const QDir folder(QStringLiteral(TALLIX_SCREENSHOT_DIR));
    ASSERT_TRUE(folder.mkpath(QStringLiteral(".")));
    // Events are processed before each grab so that a page or panel just chosen has been laid out
    // and painted; the failure message carries the path so a failed save names its file.
    const auto save = [&](QWidget& widget, const QString& name) {
        QCoreApplication::processEvents();
        const QString path = folder.filePath(name);
        EXPECT_TRUE(widget.grab().save(path, "PNG")) << path.toStdString();
    };

    const auto location = std::make_shared<vtx::Location>("Bench Settings", "/srv/settings", vtx::SETTINGS_FOLDER);
    const auto config = std::make_shared<vtx::qrt7700::USB2440QRTConfig>(vtx::QRT_7729);
    config->Name("Pumps");
    config->Loc(location);
    // The editor gets a fixed size so that every run draws its pages at the same dimensions.
    Tallix::qrt7700::DetailsView view(std::make_shared<vtx::LocationItemAdapter>(config));
    view.resize(580, 360);
    view.show();
    auto* tabs = view.findChild<QTabWidget*>();
    ASSERT_TRUE(tabs);
    for (int tab = 0; tab < tabs->count(); ++tab) {
        tabs->setCurrentIndex(tab);
        save(view, QStringLiteral("editor-%1.png").arg(tab));
    }
    // The acquisition tab with each trigger type's panel.
    tabs->setCurrentIndex(2);
    auto* triggers = view.findChild<QComboBox*>(QStringLiteral("cbTriggerType"));
    ASSERT_TRUE(triggers);
    // Index 0 is skipped; every later entry of the trigger list is chosen in turn, and the panel
    // it brings up is pictured on the acquisition tab.
    for (int type = 1; type < triggers->count(); ++type) {
        triggers->setCurrentIndex(type);
        save(view, QStringLiteral("editor-trigger-%1.png").arg(type));
    }

    // The wizard needs a location to make its record in, so it is given a settings repository in a
    // temporary tree.
    vtx::test::TempTree tree;
    const auto settings = std::make_shared<vtx::Repository>("Settings", tree.Folder("settings"), vtx::SETTINGS_FOLDER);
    const auto adapter = std::make_shared<vtx::LocationAdapter>(settings);
    {
        Tallix::NewConfigDialog wizard(*adapter);
        wizard.show();
        auto* next = wizard.findChild<QPushButton*>(QStringLiteral("btnNext"));
        ASSERT_TRUE(next);
        // A fixed six pictures are taken, with Next pressed after each; the count is not read from
        // the wizard.
        for (int step = 0; step < 6; ++step) {
            save(wizard, QStringLiteral("wizard-%1.png").arg(step));
            next->click();
        }
        wizard.findChild<QPushButton*>(QStringLiteral("btnCancel"))->click();
    }
    // The adapter is disposed only after the wizard's block has ended and the wizard is gone.
    adapter->Dispose();
}

} // namespace

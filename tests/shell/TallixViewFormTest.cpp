/*
 * Tests the main window's build and its commands: title, size and splitter layout, menu and
 * toolbar entries, Alt access keys, the splash and first-show work, the window icon, help, Locate,
 * About and Exit. Expected menu and toolbar entries are written as Command rows and matched
 * against a widget's action list by ExpectCommands. Menu and Action look up children by object
 * name and record a failure when none is found. Most tests create a TempHome before building the
 * form. Boxes are read through ModalScript or OnNextModalWindow, and URL requests through
 * OpenedUrls.
 */
#include "shell/TallixViewForm.h"

#include "shell/HelpTopics.h"
#include "shell/explorer/LocationsExplorer.h"
#include "ui/LocationAdapter.h"
#include "shell/views/DefaultDetailsView.h"
#include "shell/views/LocationView.h"

#include "CompanyPictures.h"
#include "ModalScript.h"
#include "ModalWindow.h"
#include "OpenedUrls.h"
#include "TempHome.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QDesktopServices>
#include <QDir>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QSplitter>
#include <QTest>
#include <QTemporaryDir>
#include <QToolBar>
#include <QUrl>

#include <utility>

using Tallix::CompanyInfoValues;
using Tallix::TallixViewForm;
using TallixTest::CompanyPictures;

namespace {

// One entry of a menu or the toolbar; an empty name stands for a separator,
// an empty tooltip for one that is not looked at (menu entries show none).
struct Command {
    // Read as a C string, so it must never be null: an empty one (first character '\0') marks a
    // separator, and then none of the other fields are checked.
    const char* name;
    QString text;
    QString toolTip;
    // Compared with the action's shortcut; a default-constructed sequence means no shortcut is
    // expected.
    QKeySequence keys;
    // Compared with whether the action's icon is non-null, not with any particular picture.
    bool hasImage;
    bool enabled;
};

// Compares actions position by position; the size assertion only returns from this helper, so with
// a count mismatch no entry is checked. Failure messages carry where and the index or name of the
// entry.
void ExpectCommands(const QList<QAction*>& actions, const std::vector<Command>& expected, const char* where)
{
    ASSERT_EQ(actions.size(), static_cast<qsizetype>(expected.size())) << where;
    for (size_t i = 0; i < expected.size(); ++i) {
        const QAction* action = actions[static_cast<qsizetype>(i)];
        const Command& command = expected[i];
        // A separator row checks only isSeparator; name, text, keys, image and state are left
        // unchecked.
        if (!*command.name) {
            EXPECT_TRUE(action->isSeparator()) << where << " " << i;
            continue;
        }
        EXPECT_EQ(action->objectName(), QString::fromLatin1(command.name)) << where << " " << i;
        EXPECT_EQ(action->text(), command.text) << command.name;
        // An empty expected tooltip skips the check, since menu entries show none.
        if (!command.toolTip.isEmpty()) {
            EXPECT_EQ(action->toolTip(), command.toolTip) << command.name;
        }
        EXPECT_EQ(action->shortcut(), command.keys) << command.name;
        EXPECT_EQ(!action->icon().isNull(), command.hasImage) << command.name;
        EXPECT_EQ(action->isEnabled(), command.enabled) << command.name;
    }
}

// findChild searches every descendant by object name; when none matches, a non-fatal failure is
// recorded and null is returned to the caller.
QMenu* Menu(const TallixViewForm& form, const char* name)
{
    auto* menu = form.findChild<QMenu*>(QString::fromLatin1(name));
    EXPECT_TRUE(menu) << name;
    return menu;
}

QAction* Action(const TallixViewForm& form, const char* name)
{
    auto* action = form.findChild<QAction*>(QString::fromLatin1(name));
    EXPECT_TRUE(action) << name;
    return action;
}

// Scans all top-level widgets for a visible one named SplashForm; returns null when the splash is
// hidden or was never made.
QWidget* VisibleSplash()
{
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (window->objectName() == QStringLiteral("SplashForm") && window->isVisible())
            return window;
    }
    return nullptr;
}


TEST(TallixViewFormTest, WindowTitleSizeAndLayout)
{
    const TallixTest::TempHome home;
    TallixViewForm form(CompanyInfoValues{});
    EXPECT_EQ(form.objectName(), QStringLiteral("TallixViewForm"));
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Tallix"));
    // The size is checked before show, so it is the size set when the form is built.
    EXPECT_EQ(form.size(), QSize(833, 508));
    ASSERT_TRUE(form.menuBar());
    EXPECT_EQ(form.menuBar()->objectName(), QStringLiteral("mainMenuStrip"));

    auto* toolbar = form.findChild<QToolBar*>(QStringLiteral("toolStrip1"));
    ASSERT_TRUE(toolbar);
    EXPECT_EQ(toolbar->iconSize(), QSize(24, 24));
    for (QAction* action : toolbar->actions()) {
        if (!action->isSeparator()) {
            // Each non-separator button is 28x28 around its 24x24 icon.
            EXPECT_EQ(toolbar->widgetForAction(action)->size(), QSize(28, 28)) << action->objectName().toStdString();
        }
    }

    form.show();
    auto* split = form.findChild<QSplitter*>(QStringLiteral("DirectoryDetailSplit"));
    ASSERT_TRUE(split);
    EXPECT_EQ(form.centralWidget(), split);
    ASSERT_EQ(split->count(), 2);
    EXPECT_EQ(split->sizes().at(0), 200);
    // The explorer keeps its width when the window grows.
    form.resize(1000, 600);
    EXPECT_EQ(split->sizes().at(0), 200);
}

TEST(TallixViewFormTest, MenusAndToolbarWithTheirTextsKeysAndImages)
{
    // No TempHome and no show: this is the state straight after construction, when the explorer is
    // not yet there and the file commands are disabled.
    TallixViewForm form(CompanyInfoValues{});
    const QKeySequence none;
    const QList<QAction*> menus = form.menuBar()->actions();
    ASSERT_EQ(menus.size(), 2);
    EXPECT_EQ(menus[0]->text(), QStringLiteral("&File"));
    EXPECT_EQ(menus[1]->text(), QStringLiteral("&Help"));

    // Commands that act on the explorer's locations and items stay disabled until it is there.
    ExpectCommands(
        Menu(form, "fileToolStripMenuItem")->actions(),
        {
            {"saveToolStripMenuItem", "&Save", {}, QKeySequence(QStringLiteral("Ctrl+S")), true, false},
            {"saveAsToolStripMenuItem", "Save Copy &As...", {},
             QKeySequence(QStringLiteral("Ctrl+Alt+S")), true, false},
            {"exportToolStripMenuItem", "&Convert Data", {}, none, true, false},
            {"deploySettingsToolStripMenuItem", "&Deploy Settings", {}, none, true, false},
            {"locateOnDiskToolStripMenuItem", "&Locate on Disk", {}, none, true, false},
            {"", {}, {}, none, false, false},
            {"exitToolStripMenuItem", "E&xit", {}, none, false, true},
        },
        "File");
    // Both Help commands are enabled and have no image, unlike the file commands above.
    ExpectCommands(Menu(form, "helpToolStripMenuItem")->actions(),
                   {
                       {"helpTopicsToolStripMenuItem", "&Help Topics", {}, none, false, true},
                       {"", {}, {}, none, false, false},
                       {"aboutTallixToolStripMenuItem", "&About Tallix", {}, none, false, true},
                   },
                   "Help");

    auto* toolbar = form.findChild<QToolBar*>(QStringLiteral("toolStrip1"));
    ASSERT_TRUE(toolbar);
    // Toolbar entries use their tooltip as their text, have an image, no shortcut, and all start
    // disabled before the window is shown.
    const auto button = [&](const char* name, const char* tip) {
        return Command{name, QString::fromLatin1(tip), QString::fromLatin1(tip), none, true, false};
    };
    const Command separator{"", {}, {}, none, false, false};
    ExpectCommands(toolbar->actions(),
                   {
                       button("newConfigToolStripButton", "New Settings File (Ctrl+N)"),
                       separator,
                       button("deleteItemToolStripButton", "Delete"),
                       separator,
                       button("addDeviceStorageToolStripButton", "Add SD Drive"),
                       button("addConfigStoreToolStripButton", "Add Settings Folder"),
                       button("addDataStoreToolStripButton", "Add Data Folder"),
                       separator,
                       button("removeLocationToolStripButton", "Remove Location"),
                       separator,
                       button("saveToolStripButton", "Save (Ctrl+S)"),
                       button("convertToolStripButton", "Convert Data File"),
                       button("deployToolStripButton", "Deploy Settings File"),
                       separator,
                       button("refreshLocationButton", "Refresh Location"),
                       separator,
                       button("locateToolStripButton", "Locate File on Drive"),
                   },
                   "toolbar");
    // Every non-separator toolbar widget shows only its icon, never its text.
    for (QAction* action : toolbar->actions()) {
        if (!action->isSeparator()) {
            EXPECT_EQ(toolbar->widgetForAction(action)->property("toolButtonStyle").toInt(), Qt::ToolButtonIconOnly);
        }
    }
}

TEST(TallixViewFormTest, AltWithAMenusAccessKeyOpensIt)
{
    const TallixTest::TempHome home;
    TallixViewForm form(CompanyInfoValues{});
    form.show();
    form.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    // For each menu, Alt with its access key must open it; the menu is closed and the test waits
    // for it to hide, so the next key press starts with no popup open.
    for (const auto& [key, name] :
         {std::pair{Qt::Key_F, "fileToolStripMenuItem"}, {Qt::Key_H, "helpToolStripMenuItem"}}) {
        QMenu* menu = Menu(form, name);
        QTest::keyClick(&form, key, Qt::AltModifier);
        EXPECT_TRUE(QTest::qWaitFor([menu] { return menu->isVisible(); })) << name;
        menu->close();
        ASSERT_TRUE(QTest::qWaitFor([menu] { return !menu->isVisible(); })) << name;
    }
}

TEST(TallixViewFormTest, SplashWhileBuildingThenBlankDetailsAndCompanyIconOnFirstShow)
{
    const TallixTest::TempHome home;
    const CompanyPictures company;
    TallixViewForm form(company.Values());
    // The splash is up while the constructor runs, before any show.
    EXPECT_TRUE(VisibleSplash());
    const QImage ownIcon = form.windowIcon().pixmap(32, 32).toImage();
    // Samples the centre pixel of a 32x32 icon: before show it is not the company colour, so the
    // company icon is applied only when the window is first shown.
    EXPECT_NE(ownIcon.pixelColor(16, 16), CompanyPictures::IconColour);

    form.show();
    // Lets queued events run so the show-time work has finished before the splash and icon are
    // checked.
    QCoreApplication::processEvents();
    EXPECT_FALSE(VisibleSplash());
    EXPECT_EQ(form.windowIcon().pixmap(32, 32).toImage().pixelColor(16, 16), CompanyPictures::IconColour);

    // The blank panel is made once and kept; the first run's settings folder
    // is current and shows its own view over it.
    auto* details = form.findChild<QWidget*>(QStringLiteral("detailsPanel"));
    ASSERT_TRUE(details);
    const auto views = details->findChildren<Tallix::DefaultDetailsView*>(Qt::FindDirectChildrenOnly);
    ASSERT_EQ(views.size(), 1);
    // Exactly one blank view, made once and kept, and hidden because the current location's own
    // view is in front of it.
    EXPECT_FALSE(views[0]->isVisible());
    ASSERT_TRUE(form.Explorer()->CurrentLocation());
    auto* view = details->findChild<Tallix::LocationView*>();
    ASSERT_TRUE(view);
    EXPECT_TRUE(view->isVisible());

    // The explorer has moved into its place.
    auto* explorer = form.findChild<QWidget*>(QStringLiteral("explorerPanel"));
    ASSERT_TRUE(explorer);
    const auto explorers = explorer->findChildren<Tallix::LocationsExplorer*>(Qt::FindDirectChildrenOnly);
    ASSERT_EQ(explorers.size(), 1);
    EXPECT_EQ(form.Explorer(), explorers[0]);

    // Showing again after hiding builds nothing twice.
    form.hide();
    form.show();
    // Searched recursively this time, so a second blank view anywhere under the panel would be
    // counted.
    EXPECT_EQ(details->findChildren<Tallix::DefaultDetailsView*>().size(), 1);
}

TEST(TallixViewFormTest, WithoutCompanyIconKeepsItsOwn)
{
    const TallixTest::TempHome home;
    TallixViewForm form(CompanyInfoValues{});
    form.show();
    ASSERT_FALSE(form.windowIcon().isNull());
    EXPECT_NE(form.windowIcon().pixmap(32, 32).toImage().pixelColor(16, 16), CompanyPictures::IconColour);
}

TEST(TallixViewFormTest, HelpTopicsOpensTheHelpPageBesideTheProgram)
{
    const TallixTest::TempHome home;
    const QString help = Tallix::HelpTopics::Path();
    // The help page must exist beside the program for this test; otherwise the missing-page box
    // would be shown instead.
    ASSERT_TRUE(QFileInfo(help).isFile()) << help.toStdString();
    TallixTest::OpenedUrls opened;
    TallixViewForm form(CompanyInfoValues{});
    form.show();
    Action(form, "helpTopicsToolStripMenuItem")->trigger();
    // Exactly one URL is requested, the local file URL of the help page.
    EXPECT_EQ(opened.Urls(), QList<QUrl>{QUrl::fromLocalFile(help)});
}

TEST(TallixViewFormTest, MissingHelpPageIsReported)
{
    QTemporaryDir folder;
    // A path inside a fresh, empty temporary folder, so the help file is sure not to exist there.
    const QString missing = QDir(folder.path()).filePath(Tallix::HelpTopics::FileName.toString());
    TallixTest::OpenedUrls opened;
    QString message;
    TallixTest::OnNextModalWindow([&](QWidget* window) {
        auto* box = qobject_cast<QMessageBox*>(window);
        ASSERT_TRUE(box);
        message = box->text();
    });
    // Show reports failure with false, after a box whose text names the missing path, and opens no
    // URL.
    EXPECT_FALSE(Tallix::HelpTopics::Show(missing, nullptr));
    EXPECT_TRUE(message.contains(missing)) << message.toStdString();
    EXPECT_TRUE(opened.Urls().isEmpty());
}

// No program takes local files: the help page and Locate say where to look.
TEST(TallixViewFormTest, WithoutBrowserOrFileManagerHelpAndLocateSayWhereTheFileIs)
{
    const TallixTest::TempHome home;
    const QString help = Tallix::HelpTopics::Path();
    ASSERT_TRUE(QFileInfo(help).isFile()) << help.toStdString();
    TallixViewForm form(CompanyInfoValues{});
    form.show();
    ASSERT_TRUE(form.Explorer()->CurrentLocation());
    const QString folder = form.Explorer()->CurrentLocation()->Path();
    // With no steps queued, the script records the title and text of each box in the order shown;
    // both triggers must end in a box.
    TallixTest::ModalScript script;
    Action(form, "helpTopicsToolStripMenuItem")->trigger();
    Action(form, "locateToolStripButton")->trigger();
    EXPECT_EQ(script.titles, (QStringList{"Help Topics", "Locate on Disk"}));
    EXPECT_EQ(script.texts, (QStringList{"No program to show the help file was found. The help file is:\n" + help,
                                         "No file manager was found to show:\n" + folder}));
}

TEST(TallixViewFormTest, AboutShowsTheAboutBoxWithTheWindowsCompanyInformation)
{
    const TallixTest::TempHome home;
    const CompanyPictures company;
    TallixViewForm form(company.Values());
    form.show();
    QString title;
    QString companyLine;
    bool modal = false;
    // Reads the box's title, modality and company line; if the label is not there, companyLine
    // stays empty and the check below fails.
    TallixTest::OnNextModalWindow([&](QWidget* window) {
        ASSERT_TRUE(window);
        title = window->windowTitle();
        modal = window->isModal();
        if (auto* label = window->findChild<QLabel*>(QStringLiteral("lblCompanyName")))
            companyLine = label->text();
    });
    Action(form, "aboutTallixToolStripMenuItem")->trigger();
    EXPECT_EQ(title, QStringLiteral("About Tallix"));
    EXPECT_TRUE(modal);
    // The label shows the company name taken from the values the window was built with.
    EXPECT_EQ(companyLine, QStringLiteral("Veltrix Instruments"));
}

TEST(TallixViewFormTest, ExitClosesTheWindow)
{
    const TallixTest::TempHome home;
    TallixViewForm form(CompanyInfoValues{});
    form.show();
    Action(form, "exitToolStripMenuItem")->trigger();
    // Triggering runs the action at once, so the window is hidden when trigger returns.
    EXPECT_FALSE(form.isVisible());
}

} // namespace


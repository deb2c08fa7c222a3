#include "shell/TallixViewForm.h"
#include "shell/explorer/LocationsExplorer.h"

#include "../logger/SimulatedLoggers.h"

#include "locations/LocationType.h"
#include "locations/LocationsManager.h"

#include "ModalScript.h"
#include "PostedEvents.h"
#include "TempHome.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAbstractItemModel>
#include <QApplication>
#include <QMessageBox>
#include <QScreen>
#include <QTest>
#include <QTreeView>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>

using Tallix::CompanyInfoValues;
using Tallix::LocationsExplorer;
using Tallix::TallixViewForm;

namespace {

// The main window started and closed in a home of its own, with the stand-in
// driver's simulated loggers.
class TallixViewFormStartTest : public SimulatedLoggers {
protected:
    std::unique_ptr<TallixViewForm> Start()
    {
        auto form = std::make_unique<TallixViewForm>(CompanyInfoValues{});
        form->show();
        return form;
    }

    // "group/entry" texts of the location list, in display order.
    static QStringList Entries(const TallixViewForm& form)
    {
        const auto* view = form.Explorer()->findChild<QTreeView*>(QStringLiteral("locationsView"));
        const QAbstractItemModel* model = view->model();
        QStringList entries;
        for (int group = 0; group < model->rowCount(); ++group) {
            const QModelIndex header = model->index(group, 0);
            for (int row = 0; row < model->rowCount(header); ++row)
                entries.append(header.data().toString() + "/" + model->index(row, 0, header).data().toString());
        }
        return entries;
    }

    std::string RegistryFile() const { return m_home.Path(".local/share/Veltrix/Tallix/locations.xml"); }
    std::string DefaultFolder(const std::string& name) const { return m_home.Path("Documents/Veltrix/Tallix/" + name); }

    TallixTest::TempHome m_home;
};

std::string Text(const std::string& path)
{
    std::ifstream file(path);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

TEST_F(TallixViewFormStartTest, FirstRunListsTheDefaultFoldersAndClosingWritesTheRegistry)
{
    auto form = Start();
    EXPECT_EQ(Entries(*form), (QStringList{"Logger Settings Folders/Logger Settings", "Data File Folders/Data"}));
    ASSERT_TRUE(form->Explorer()->CurrentLocation());
    EXPECT_EQ(form->Explorer()->CurrentLocation()->Name(), QStringLiteral("Logger Settings"));
    EXPECT_TRUE(std::filesystem::is_directory(DefaultFolder("Logger Settings")));
    EXPECT_TRUE(std::filesystem::is_directory(DefaultFolder("Data")));
    // The default folders are in the registry file at once.
    EXPECT_NE(Text(RegistryFile()).find(DefaultFolder("Data")), std::string::npos);

    EXPECT_TRUE(form->close());
    ASSERT_TRUE(std::filesystem::exists(RegistryFile()));
    const std::string stored = Text(RegistryFile());
    EXPECT_NE(stored.find(DefaultFolder("Logger Settings")), std::string::npos) << stored;
    EXPECT_NE(stored.find(DefaultFolder("Data")), std::string::npos) << stored;
    form.reset();

    // The next run finds them in the registry file, with no second set of defaults.
    std::filesystem::remove(DefaultFolder("Data"));
    form = Start();
    EXPECT_EQ(Entries(*form), (QStringList{"Logger Settings Folders/Logger Settings", "Data File Folders/Data"}));
}

TEST_F(TallixViewFormStartTest, LoggersAttachedAtStartAndLaterAreListedAndDetachedOnesGo)
{
    Attach("alpha", 252, "SN-0002");
    auto form = Start();
    LocationsExplorer* explorer = form->Explorer();
    ASSERT_EQ(explorer->FindLocations(vtx::LOGGER_DEVICE).size(), 1u);
    const QString alpha = explorer->FindLocations(vtx::LOGGER_DEVICE)[0]->Name();
    EXPECT_EQ(Entries(*form).constFirst(), "Logger Devices/" + alpha);
    // The logger is the first ready location.
    ASSERT_TRUE(explorer->CurrentLocation());
    EXPECT_EQ(explorer->CurrentLocation()->Type(), vtx::LOGGER_DEVICE);

    vtx::SimulatedLogger beta = Attach("beta", 239, "SN-0003");
    ASSERT_TRUE(QTest::qWaitFor([&] { return explorer->FindLocations(vtx::LOGGER_DEVICE).size() == 2u; }, 3000));
    ASSERT_TRUE(explorer->CurrentLocation());
    EXPECT_EQ(explorer->CurrentLocation()->SerialNo(), QStringLiteral("SN-0003"));
    EXPECT_EQ(Entries(*form).size(), 4);

    Change(beta, "attached", "0");
    ASSERT_TRUE(QTest::qWaitFor([&] { return explorer->FindLocations(vtx::LOGGER_DEVICE).size() == 1u; }, 3000));
    ASSERT_TRUE(explorer->CurrentLocation());
    EXPECT_EQ(explorer->CurrentLocation()->SerialNo(), QStringLiteral("SN-0002"));
    EXPECT_EQ(Entries(*form).size(), 3);

    // Attached loggers are never stored.
    EXPECT_TRUE(form->close());
    EXPECT_EQ(Text(RegistryFile()).find("SN-0002"), std::string::npos);
    EXPECT_TRUE(vtx::LocationsManager::instance().GetLocations(vtx::LOGGER_DEVICE).empty());
    form.reset();
}

} // namespace

TEST_F(TallixViewFormStartTest, ADamagedRegistryIsToldOnceWithTheLocationsLostAndWhereTheCopyIs)
{
    // Three data folders as the program writes them, the data of a logger
    // going to the second; then a byte of the framing before them damaged,
    // the second one's type damaged, and the third written twice.
    vtx::LocationsManager& registry = vtx::LocationsManager::instance();
    for (const char* name : {"one", "two", "three"})
        registry.Add(name, m_home.Path(name), vtx::DATA_FOLDER);
    registry.DefaultDataLogDestination("987654321098", registry.GetLocations(vtx::DATA_FOLDER)[1]);
    ASSERT_TRUE(registry.Save("locations.xml"));
    vtx::LocationsManager::destroy();
    std::string damaged = Text(RegistryFile());
    damaged.replace(damaged.find("tracking_level"), 14, "tracking_leXel");
    damaged.replace(damaged.find("<locType>4<", damaged.find("two</name>")), 11, "<locType>8<");
    const std::size_t three = damaged.rfind("<item>", damaged.find("three</name>"));
    const std::size_t threeEnd = damaged.find("</item>", three) + 7;
    damaged.insert(threeEnd, damaged.substr(three, threeEnd - three));
    std::ofstream(RegistryFile(), std::ios::binary | std::ios::trunc) << damaged;

    TallixTest::ModalScript script;
    script.Then(TallixTest::ModalScript::Press(QMessageBox::Ok));
    auto form = Start();
    ASSERT_TRUE(QTest::qWaitFor([&] { return script.Done(); }, 5000));
    EXPECT_EQ(script.titles, QStringList{"Locations Damaged"});
    const std::string file = RegistryFile();
    EXPECT_EQ(script.texts, QStringList{QString::fromStdString("The list of locations in\n" + file +
        "\nwas damaged.\n\nThese locations could not be read:\ntwo"
        "\n\nThese locations were listed more than once and are kept once:\nthree"
        "\n\nThese default destinations were damaged:\nData of logger 987654321098 went to \"two\" and now go to \"one\"."
        "\n\nThe damaged file is kept as\n" + file + ".bad")});
    EXPECT_EQ(Entries(*form), (QStringList{"Data File Folders/one", "Data File Folders/three"}));
    EXPECT_EQ(Text(file + ".bad"), damaged);
    EXPECT_TRUE(form->close());
    form.reset();

    // The next start reads the file written then, whole, and has nothing to
    // tell: a box would be on its way once the window is shown.
    form = Start();
    ASSERT_TRUE(TallixTest::PostedEventsHandled());
    EXPECT_EQ(script.titles.size(), 1);
    EXPECT_FALSE(QApplication::activeModalWidget());
    EXPECT_EQ(Entries(*form), (QStringList{"Data File Folders/one", "Data File Folders/three"}));
}

namespace {

// The box of a registry that lost fifty locations, and the defaults of
// loggers that went to them, fits the screen with its details open (this
// test runs on 800x600 and 1024x600 screens as well): it names the first
// locations and how many more were lost, keeps the defaults and the damaged
// copy in view, and its details name everything.
TEST_F(TallixViewFormStartTest, TheDamageBoxFitsTheScreenWithItsDetailsOpen)
{
    vtx::LocationsManager& registry = vtx::LocationsManager::instance();
    registry.Add("kept", m_home.Path("kept"), vtx::DATA_FOLDER);
    QStringList lost;
    for (int i = 1; i <= 50; ++i) {
        lost.append(QStringLiteral("lost folder %1 of a long name").arg(i, 2, 10, QLatin1Char('0')));
        registry.Add(lost.last().toStdString(), m_home.Path("lost" + std::to_string(i)), vtx::DATA_FOLDER);
    }
    const vtx::LocationList folders = registry.GetLocations(vtx::DATA_FOLDER);
    for (int logger = 1; logger <= 3; ++logger)
        registry.DefaultDataLogDestination("12345678900" + std::to_string(logger), folders[logger * 10]);
    ASSERT_TRUE(registry.Save("locations.xml"));
    vtx::LocationsManager::destroy();
    std::string damaged = Text(RegistryFile());
    for (std::size_t at = damaged.find("<locType>4<", damaged.find("lost folder")); at != std::string::npos;
         at = damaged.find("<locType>4<", at + 1))
        damaged.replace(at, 11, "<locType>8<");
    std::ofstream(RegistryFile(), std::ios::binary | std::ios::trunc) << damaged;

    QRect screen, closed, open;
    QList<QRect> buttons;
    QString text, details;
    TallixTest::ModalScript script;
    script.Then([&](QWidget* window) {
        auto* box = qobject_cast<QMessageBox*>(window);
        ASSERT_TRUE(box);
        screen = box->screen()->availableGeometry();
        closed = box->frameGeometry();
        text = box->text();
        details = box->detailedText();
        // Moved down to the screen's edge, as a user may, before the details open.
        box->move(box->x(), box->y() + screen.bottom() - closed.bottom());
        for (QAbstractButton* button : box->buttons()) {
            if (box->buttonRole(button) == QMessageBox::ActionRole)
                button->click();
        }
        open = box->frameGeometry();
        for (const QAbstractButton* button : box->buttons())
            buttons.append(QRect(button->mapToGlobal(QPoint(0, 0)), button->size()));
        box->button(QMessageBox::Ok)->click();
    });
    auto form = Start();
    ASSERT_TRUE(QTest::qWaitFor([&] { return script.Done(); }, 5000));

    EXPECT_TRUE(screen.contains(closed)) << closed.height() << " high on " << screen.height();
    EXPECT_GT(open.height(), closed.height()) << "the details did not open";
    EXPECT_TRUE(screen.contains(open)) << open.top() << ".." << open.bottom() << " on " << screen.height();
    EXPECT_EQ(buttons.size(), 2);
    for (const QRect& button : buttons)
        EXPECT_TRUE(screen.contains(button)) << button.y();

    // The lost locations shown, then how many more: locations, not lines.
    const qsizetype named = std::count_if(lost.begin(), lost.end(), [&](const QString& name) {
        return text.contains(QLatin1Char('\n') + name + QLatin1Char('\n'));
    });
    EXPECT_GT(named, 0);
    EXPECT_LT(named, lost.size());
    EXPECT_TRUE(text.contains(QStringLiteral("\n... and %1 more.\n").arg(lost.size() - named))) << text.toStdString();
    // The defaults and where the damaged copy is kept stay in view.
    for (int logger = 1; logger <= 3; ++logger) {
        EXPECT_TRUE(text.contains(QStringLiteral("Data of logger 12345678900%1 went to \"%2\" and now go to \"kept\".")
                                      .arg(logger)
                                      .arg(lost[logger * 10 - 1])))
            << text.toStdString();
    }
    EXPECT_TRUE(text.endsWith(QString::fromStdString("The damaged file is kept as\n" + RegistryFile() + ".bad")));
    for (const QString& name : lost)
        EXPECT_TRUE(details.contains(QLatin1Char('\n') + name + QLatin1Char('\n'))) << name.toStdString();
    EXPECT_EQ(details, QString::fromStdString(vtx::LocationsManager::instance().DamageReport()));
}

} // namespace

#include "editor/widgets/DetailsView.h"

#include "editor/widgets/ChanPage.h"
#include "editor/widgets/DAQPage.h"
#include "editor/widgets/DescPage.h"
#include "editor/widgets/EventPage.h"
#include "locations/Location.h"
#include "locations/LocationType.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QTabWidget>

using vtx::qrt7700::USB2440QRTConfig;

namespace {

class DetailsViewTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_config->Name("Pumps");
        m_config->Description("north shaft");
        m_config->Loc(m_location);
    }

    std::shared_ptr<vtx::Location> m_location =
        std::make_shared<vtx::Location>("Bench Settings", "/srv/tallix/settings", vtx::SETTINGS_FOLDER);
    std::shared_ptr<USB2440QRTConfig> m_config = std::make_shared<USB2440QRTConfig>(vtx::QRT_7727);
    vtx::LocationItemAdapterPtr m_item = std::make_shared<vtx::LocationItemAdapter>(m_config);
};

TEST_F(DetailsViewTest, HostsThePagesWithTheLogSetupFirst)
{
    m_config->SetDirty(false);
    Tallix::qrt7700::DetailsView view(m_item);
    auto* tabs = view.findChild<QTabWidget*>();
    ASSERT_TRUE(tabs);
    // Opening the editor and turning through its pages writes nothing.
    view.show();
    for (int tab = 0; tab < tabs->count(); ++tab)
        tabs->setCurrentIndex(tab);
    tabs->setCurrentIndex(0);
    EXPECT_FALSE(m_config->IsDirty());
    ASSERT_EQ(tabs->count(), 4);
    EXPECT_EQ(tabs->currentIndex(), 0);
    EXPECT_EQ(tabs->tabText(0), QStringLiteral("Log Setup"));
    EXPECT_TRUE(qobject_cast<Tallix::qrt7700::DescPage*>(tabs->widget(0)));
    EXPECT_EQ(tabs->tabText(1), QStringLiteral("Channels"));
    EXPECT_TRUE(qobject_cast<Tallix::qrt7700::ChanPage*>(tabs->widget(1)));
    EXPECT_EQ(tabs->tabText(2), QStringLiteral("Acquisition"));
    EXPECT_TRUE(qobject_cast<Tallix::qrt7700::DAQPage*>(tabs->widget(2)));
    EXPECT_EQ(tabs->tabText(3), QStringLiteral("Events"));
    EXPECT_TRUE(qobject_cast<Tallix::qrt7700::EventPage*>(tabs->widget(3)));
}

TEST_F(DetailsViewTest, LogSetupShowsTheFileAndWritesEditsBack)
{
    m_config->HourlyFolders(true);
    m_config->SetDirty(false);
    Tallix::qrt7700::DescPage page(m_item, *m_config);
    page.show();

    EXPECT_EQ(page.findChild<QLabel*>(QStringLiteral("txtTarget"))->text(), QStringLiteral("ZT-QRT-7727"));
    EXPECT_EQ(page.findChild<QLabel*>(QStringLiteral("txtLocation"))->text(), QStringLiteral("Bench Settings"));
    auto* name = page.findChild<QLineEdit*>(QStringLiteral("txtName"));
    auto* notes = page.findChild<QPlainTextEdit*>(QStringLiteral("txtNotes"));
    EXPECT_EQ(name->text(), QStringLiteral("Pumps"));
    EXPECT_EQ(notes->toPlainText(), QStringLiteral("north shaft"));
    EXPECT_FALSE(m_config->IsDirty());

    struct Option {
        const char* box;
        bool (USB2440QRTConfig::*get)() const;
        bool shown;
    };
    const Option options[] = {
        {"chkAutoOverwrite", &USB2440QRTConfig::AutoOverwrite, false},
        {"chkHourlyFolders", &USB2440QRTConfig::HourlyFolders, true},
        {"chkAutoRestart", &USB2440QRTConfig::AutoRestart, true},
        {"chkStartOnPowerUp", &USB2440QRTConfig::StartOnPowerUp, false},
        {"chkUseRelay", &USB2440QRTConfig::UseRelay, false},
    };
    for (const Option& option : options) {
        SCOPED_TRACE(option.box);
        auto* box = page.findChild<QCheckBox*>(QString::fromLatin1(option.box));
        ASSERT_TRUE(box);
        EXPECT_EQ(box->isChecked(), option.shown);
        m_config->SetDirty(false);
        box->click();
        EXPECT_EQ((*m_config.*option.get)(), !option.shown);
        EXPECT_TRUE(m_config->IsDirty());
        m_config->SetDirty(false);
        box->click();
        EXPECT_EQ((*m_config.*option.get)(), option.shown);
        EXPECT_TRUE(m_config->IsDirty());  // changed back, still a change
    }

    // The name is announced as it is typed; notes change without marking the file.
    m_config->SetDirty(false);
    QSignalSpy renamed(m_item.get(), &vtx::LocationItemAdapter::OnDisplayNameChanged);
    notes->setPlainText(QStringLiteral("south shaft\n\tpump 2"));
    EXPECT_EQ(m_config->Description(), "south shaft\n\tpump 2");
    EXPECT_FALSE(m_config->IsDirty());
    name->setText(QStringLiteral("Pumps 2"));
    EXPECT_EQ(m_config->Name(), "Pumps 2");
    EXPECT_TRUE(m_config->IsDirty());
    EXPECT_EQ(renamed.count(), 1);
}

TEST_F(DetailsViewTest, ModelWithoutNameShowsItsCode)
{
    auto config = std::make_shared<USB2440QRTConfig>(vtx::VAR2440OZAR);
    Tallix::qrt7700::DescPage page(std::make_shared<vtx::LocationItemAdapter>(config), *config);
    EXPECT_EQ(page.findChild<QLabel*>(QStringLiteral("txtTarget"))->text(), QStringLiteral("238"));
}

} // namespace

/*
 * Checks, for each model listed at the end, that every setting step of the new-configuration
 * wizard shows the same controls in the same states as the editor's own page for those settings.
 * The editor's page is built over the wizard's record after a round trip through its encoded form.
 * The test steps forward with Next, builds the matching page from SettingSteps, gives it the step
 * panel's size and compares the two Shown() listings line by line. It then steps Back to the first
 * step and checks model, name, notes and option boxes against the saved record. Each instance
 * works in its own temporary settings folder.
 */
#include "editor/widgets/NewConfigDialog.h"

#include "editor/widgets/AIPage.h"
#include "editor/widgets/CIPage.h"
#include "editor/widgets/DAQPage.h"
#include "editor/widgets/DIPage.h"
#include "editor/widgets/EventPage.h"
#include "editor/widgets/NewConfigPage.h"
#include "locations/Repository.h"
#include "logger/USB2440QRTConfig.h"
#include "ui/LocationAdapter.h"
#include "ui/StringConversion.h"

#include "../../support/TempTree.h"
#include "GridEditing.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTableView>

#include <functional>
#include <memory>

using Settings = vtx::qrt7700::USB2440QRTConfig;

namespace {

// What every control shown within a step says, in creation order: a check
// box's or radio button's state, a list's choice, a text, every cell of a grid.
QStringList Shown(const QWidget& step)
{
    QStringList shown;
    for (const QWidget* control : step.findChildren<QWidget*>()) {
        // isVisibleTo asks whether the control shows once the step shows, so the listing does not
        // depend on the window being on screen; controls inside a hidden sub-panel are left out on
        // both sides.
        if (!control->isVisibleTo(&step))
            continue;
        // Class and object name tell apart controls that show the same text.
        const QString name = QString::fromLatin1(control->metaObject()->className()) + ' ' + control->objectName();
        // Only checkable buttons are listed, so push buttons add no lines.
        if (const auto* button = qobject_cast<const QAbstractButton*>(control); button && button->isCheckable()) {
            shown << name + ' ' + button->text() + (button->isChecked() ? ": on" : ": off");
        } else if (const auto* list = qobject_cast<const QComboBox*>(control)) {
            shown << name + ": " + list->currentText();
        } else if (const auto* line = qobject_cast<const QLineEdit*>(control)) {
            shown << name + ": " + line->text();
        } else if (const auto* grid = qobject_cast<const QTableView*>(control); grid && grid->model()) {
            const QAbstractItemModel& model = *grid->model();
            for (int row = 0; row < model.rowCount(); ++row) {
                for (int column = 0; column < model.columnCount(); ++column) {
                    if (grid->isColumnHidden(column))
                        continue;
                    const QModelIndex cell = model.index(row, column);
                    // Row and column make each cell's line unique; the check state is listed as
                    // text beside the display text.
                    shown << QStringLiteral("%1 [%2,%3]: %4 %5")
                                 .arg(name)
                                 .arg(row)
                                 .arg(column)
                                 .arg(cell.data().toString(), cell.data(Qt::CheckStateRole).toString());
                }
            }
        }
    }
    return shown;
}

// The record as its file gives it back: what a user reopening it sees.
std::shared_ptr<Settings> AsSaved(Settings& record)
{
    // Built empty for the same model and filled only from Encode's output, so anything the
    // encoding loses shows up as a difference.
    auto saved = std::make_shared<Settings>(record.DeviceType());
    saved->Decode(record.Encode());
    return saved;
}

// A setting step of the wizard and the editor's page for the same settings.
struct Step {
    const char* title;
    // Builds the editor page over the given record; the caller owns the returned widget.
    std::function<QWidget*(const std::shared_ptr<Settings>&)> page;
};

// Listed in the order Next reaches the steps; each title must equal the step's Title() exactly.
const std::vector<Step> SettingSteps{
    {"Configuring Analog Inputs...", [](const auto& record) { return Tallix::qrt7700::AIPage::Create(record); }},
    {"Configuring Counter Inputs...", [](const auto& record) { return new Tallix::qrt7700::CIPage(record); }},
    {"Configuring Digital Inputs...", [](const auto& record) { return new Tallix::qrt7700::DIPage(record); }},
    {"Configuring Acquisition Startup, Timing and Duration...",
     [](const auto& record) { return new Tallix::qrt7700::DAQPage(*record); }},
    {"Configuring Event Recording...", [](const auto& record) { return new Tallix::qrt7700::EventPage(*record); }},
};

class NewConfigWizardRecordTest : public ::testing::TestWithParam<vtx::eDeviceType> {
protected:
    void SetUp() override
    {
        // Rooted in the temporary tree, so each instance writes only under its own folder.
        m_folder = std::make_shared<vtx::Repository>("Settings", m_tree.Folder("settings"), vtx::SETTINGS_FOLDER);
        m_location = std::make_shared<vtx::LocationAdapter>(m_folder);
    }
    // Dispose runs while m_location is still alive, before the fixture members are destroyed.
    void TearDown() override { m_location->Dispose(); }

    vtx::test::TempTree m_tree;
    std::shared_ptr<vtx::Repository> m_folder;
    std::shared_ptr<vtx::LocationAdapter> m_location;
};

TEST_P(NewConfigWizardRecordTest, EveryControlOfEveryStepShowsTheRecord)
{
    Tallix::NewConfigDialog wizard(*m_location);
    wizard.show();
    auto* models = wizard.findChild<QComboBox*>(QStringLiteral("cboDeviceType"));
    ASSERT_TRUE(models);
    // findData gives -1 for a model not in the list, which the next assertion catches.
    models->setCurrentIndex(models->findData(static_cast<int>(GetParam())));
    ASSERT_GE(models->currentIndex(), 0);
    wizard.findChild<QLineEdit*>(QStringLiteral("txtName"))->setText(QStringLiteral("Pumps"));
    auto* next = wizard.findChild<QPushButton*>(QStringLiteral("btnNext"));
    auto* back = wizard.findChild<QPushButton*>(QStringLiteral("btnBack"));
    auto* steps = wizard.findChild<QStackedWidget*>(QStringLiteral("StepArea"));
    ASSERT_TRUE(next && back && steps);

    for (const Step& step : SettingSteps) {
        SCOPED_TRACE(step.title);
        // One click per setting step; the title check below proves the wizard reached the expected
        // step.
        next->click();
        TallixTest::Settle();
        auto* shown = qobject_cast<Tallix::NewConfigPage*>(steps->currentWidget());
        ASSERT_TRUE(shown);
        ASSERT_EQ(shown->Title(), QString::fromLatin1(step.title));
        // Read again at each step, after that step is shown.
        const auto record = std::dynamic_pointer_cast<Settings>(wizard.Config());
        ASSERT_TRUE(record);

        // The editor's page over the record read back from its file, shown as the step is.
        const std::shared_ptr<Settings> saved = AsSaved(*record);
        // Owned here so each pass deletes its page.
        std::unique_ptr<QWidget> reopened(step.page(saved));
        ASSERT_TRUE(reopened);
        // Same size as the step's panel, so both lay out under the same room.
        reopened->resize(shown->MainPanel()->size());
        reopened->show();
        TallixTest::Settle();
        const QStringList expected = Shown(*reopened);
        // An empty listing would let the comparison pass with nothing compared.
        ASSERT_FALSE(expected.isEmpty());
        // Joined into one string so a failure prints both listings whole.
        EXPECT_EQ(Shown(*shown->MainPanel()).join('\n').toStdString(), expected.join('\n').toStdString());
    }

    // Back at the first step, its controls show the record it made.
    for (std::size_t i = 0; i < SettingSteps.size(); ++i)
        back->click();
    // One Back per Next click returns to the first step; the record is read again there.
    const auto record = std::dynamic_pointer_cast<Settings>(wizard.Config());
    ASSERT_TRUE(record);
    const auto saved = AsSaved(*record);
    EXPECT_EQ(models->currentData().toInt(), static_cast<int>(saved->DeviceType()));
    EXPECT_EQ(wizard.findChild<QLineEdit*>(QStringLiteral("txtName"))->text(), vtx::NetString(saved->Name()));
    EXPECT_EQ(wizard.findChild<QPlainTextEdit*>(QStringLiteral("txtNotes"))->toPlainText(),
              vtx::NetString(saved->Description()));
    const std::vector<std::pair<const char*, bool>> options{
        {"chkOverwriteWhenFull", saved->AutoOverwrite()}, {"chkHourlyFolders", saved->HourlyFolders()},
        {"chkAutoRestart", saved->AutoRestart()},         {"chkAutoStart", saved->StartOnPowerUp()},
        {"chkUseRelay", saved->UseRelay()}};
    // The name is streamed into the failure message to show which box differs.
    for (const auto& [name, on] : options)
        EXPECT_EQ(wizard.findChild<QCheckBox*>(QLatin1String(name))->isChecked(), on) << name;
    wizard.findChild<QPushButton*>(QStringLiteral("btnCancel"))->click();
}

// Runs the whole test once for each model listed here.
INSTANTIATE_TEST_SUITE_P(Models, NewConfigWizardRecordTest,
                         ::testing::Values(vtx::QRT_7729, vtx::QRT_7727));

} // namespace

#pragma once

#include "locations/eDeviceType.h"

#include <QDialog>
#include <QPoint>
#include <QString>

#include <memory>
#include <vector>

class QPushButton;
class QStackedWidget;

namespace vtx {
class Config;
class LocationAdapter;
}

namespace Tallix {

class DeviceTypeSelectPanel;
class NewConfigPage;

// The new-settings wizard: the first step asks for the model, name, notes and
// logging options, and its Next makes the record in the target location; the
// setting steps then edit that record, and Finish saves it. The dialog
// accepts after Finish and rejects on Cancel; only an accepted dialog's
// Config is the new record. A save that fails keeps the wizard open with what
// was entered, so that the user can put right what stopped it (a card pulled
// from its drive meanwhile, told when it goes) and finish again.
class NewConfigDialog : public QDialog {
    Q_OBJECT
public:
    explicit NewConfigDialog(vtx::LocationAdapter& location, QWidget* parent = nullptr);
    ~NewConfigDialog() override;

    // The record made by the first step; empty until then.
    std::shared_ptr<vtx::Config> Config() const { return m_config; }

    // A new record in the location, made by the location's own NewConfig;
    // empty for a location that holds no settings or when none could be made.
    static std::shared_ptr<vtx::Config> CreateConfig(vtx::LocationAdapter& location, vtx::eDeviceType deviceType,
                                                     const QString& name);
    // Where the dialog opens when the main window's top-left corner is at mainWindow.
    static QPoint PlaceBelowMainWindow(QPoint mainWindow);

protected:
    void showEvent(QShowEvent* event) override;
    // Cancel and the close box: the location takes back the unsaved record.
    void reject() override;
    // Escape asks before it drops anything the user entered; Ctrl+Tab goes
    // on to the next control.
    void keyPressEvent(QKeyEvent* event) override;

private:
    void Load();
    void Next();
    void Back();
    void Finish();
    // Commits the open cell of the step shown; false, and the step kept, when its entry is refused.
    bool CommitStep();
    // Makes or updates the record from the first step; false when no record could be made.
    bool CompleteFirstStep();
    void ApplyFirstStep();
    void BuildSteps();
    void DeleteSteps();
    // Drops the record and its pages, and has the location take the record
    // back, so that nothing the user abandoned stays listed or shown.
    void DiscardRecord();
    void ShowStep(NewConfigPage* step);
    int CurrentIndex() const;
    void UpdateCaption();
    // The target drive's card went or came back.
    void FollowCard(bool ready);

    vtx::LocationAdapter& m_location;
    std::shared_ptr<vtx::Config> m_config;
    // The setting steps, in order; owned by the step area.
    std::vector<NewConfigPage*> m_steps;
    NewConfigPage* m_firstStep = nullptr;
    DeviceTypeSelectPanel* m_firstPanel = nullptr;
    NewConfigPage* m_current = nullptr;
    bool m_placed = false;
    // Set from the card's going until it is back: one notice for each time it goes.
    bool m_cardOut = false;

    QStackedWidget* m_stepArea = nullptr;
    QPushButton* m_back = nullptr;
    QPushButton* m_next = nullptr;
    QPushButton* m_cancel = nullptr;
    QPushButton* m_finish = nullptr;
};

} // namespace Tallix

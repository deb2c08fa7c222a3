#pragma once

#include "ui/LocationAdapter.h"

#include <QDialog>

class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace Tallix {

// "Select Settings Target": lists the loggers and SD drives a settings file
// can be deployed to, under "Logger Devices" and "SD Drives", and lets the
// user pick one. The list is fixed when the window is built. Shown modally;
// Deploy, enabled only while a row is selected, accepts; Cancel and Escape
// reject.
class DeployTargetForm : public QDialog {
    Q_OBJECT
public:
    explicit DeployTargetForm(vtx::LocationAdapterList choices, QWidget* parent = nullptr);

    // The adapter of the row drawn selected (at first the first row); null
    // while none is, as after a click on a group heading.
    vtx::LocationAdapterPtr DeployTarget() const;

private:
    void BuildLayout();
    void FillTargets();
    void OnSelectionChanged();

    vtx::LocationAdapterList _choices;
    vtx::LocationAdapterPtr _target;

    QTreeWidget* m_targetsView = nullptr;
    QTreeWidgetItem* m_deviceGroup = nullptr;
    QTreeWidgetItem* m_sdGroup = nullptr;
    QPushButton* m_deployBtn = nullptr;
};

} // namespace Tallix

#pragma once

#include "locations/eDeviceType.h"

#include <QString>
#include <QWidget>

#include <optional>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPlainTextEdit;

namespace vtx {
class LocationAdapter;
}

namespace Tallix {

// The first step of the new-settings wizard: the logger model the settings
// are for, their name and notes, and the logging options. Every property is
// read from the controls when asked.
class DeviceTypeSelectPanel : public QWidget {
    Q_OBJECT
public:
    // Preselects the model by the target location: an attached logger's own
    // model, otherwise the ZT-QRT-7729.
    explicit DeviceTypeSelectPanel(vtx::LocationAdapter& location, QWidget* parent = nullptr);

    // The selected model; none while no entry is selected.
    std::optional<vtx::eDeviceType> DeviceType() const;
    // Selects the entry of that model; none when the list has no such entry.
    void DeviceType(vtx::eDeviceType deviceType);
    QString Name() const;
    QString Notes() const;
    bool OverwriteWhenFull() const;
    bool HourlyFolders() const;
    bool AutoRestart() const;
    bool AutoStart() const;
    bool UseRelay() const;
    // Whether anything differs from how the step opened.
    bool Entered() const;

signals:
    void DeviceTypeChanged();

private:
    QCheckBox* NewOption(const char* objectName, const QString& text);

    QComboBox* m_deviceType = nullptr;
    QLineEdit* m_name = nullptr;
    QPlainTextEdit* m_notes = nullptr;
    QCheckBox* m_overwriteWhenFull = nullptr;
    QCheckBox* m_hourlyFolders = nullptr;
    QCheckBox* m_autoRestart = nullptr;
    QCheckBox* m_autoStart = nullptr;
    QCheckBox* m_useRelay = nullptr;
    int m_preselected = -1;
};

} // namespace Tallix

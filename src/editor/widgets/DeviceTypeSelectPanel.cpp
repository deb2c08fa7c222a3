/*
 * Builds the panel where a new settings file's model, name, logging options and notes are chosen,
 * and reads them back through plain getters. The model list is filled from the known device types
 * and preselected from the location; the index chosen then is kept, so Entered can tell whether
 * anything changed from how the panel opened. The option boxes are bound to no record: callers
 * read their checked states.
 */
#include "editor/widgets/DeviceTypeSelectPanel.h"

#include "locations/LocationType.h"
#include "logger/DeviceType.h"
#include "logger/ImageText.h"
#include "logger/USB2440QRTDevice.h"
#include "ui/LocationAdapter.h"
#include "ui/StringConversion.h"
#include "ui/Utf8LengthValidator.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QVBoxLayout>

namespace Tallix {

namespace {

// The model an attached logger reports; the ZT-QRT-7729 for any other location.
vtx::eDeviceType PreselectedType(vtx::LocationAdapter& location)
{
    // Any location other than an attached logger gets the fixed default.
    if (location.Type() != vtx::LOGGER_DEVICE)
        return vtx::QRT_7729;
    const auto logger = std::dynamic_pointer_cast<vtx::qrt7700::USB2440QRTDevice>(location.Loc());
    // The product ID the logger reports is taken as the device-type code; a location that isn't of
    // the logger class gives the unknown code, which the list never holds, so nothing is
    // preselected.
    return logger ? static_cast<vtx::eDeviceType>(logger->PID()) : vtx::UNKNOWN_DEVICE;
}

} // namespace

DeviceTypeSelectPanel::DeviceTypeSelectPanel(vtx::LocationAdapter& location, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("DeviceTypeSelectPanel"));
    resize(500, 329);

    // The controls are made in the order drawn, which Tab follows.
    m_deviceType = new QComboBox(this);
    m_deviceType->setObjectName(QStringLiteral("cboDeviceType"));
    m_name = new QLineEdit(this);
    m_name->setObjectName(QStringLiteral("txtName"));
    // The limit counts UTF-8 bytes, not characters.
    m_name->setValidator(new Utf8LengthValidator(vtx::qrt7700::ImageText::MaxBytes, m_name));

    auto* options = new QGroupBox(QStringLiteral("Logging Options"), this);
    options->setObjectName(QStringLiteral("grpLoggingOptions"));
    auto* optionLayout = new QVBoxLayout(options);
    // NewOption parents each box to the panel; adding it to the group's layout below moves it into
    // the group box.
    m_overwriteWhenFull = NewOption("chkOverwriteWhenFull", QStringLiteral("Overwrite oldest log when memory full"));
    m_hourlyFolders = NewOption("chkHourlyFolders", QStringLiteral("Create hourly folders for new logs"));
    m_autoRestart = NewOption("chkAutoRestart", QStringLiteral("Autostart new log on completion of current log"));
    m_autoStart = NewOption("chkAutoStart", QStringLiteral("Autostart new log upon device powerup"));
    m_useRelay = NewOption("chkUseRelay", QStringLiteral("Set relay when logging post-trigger data"));
    for (QCheckBox* option : {m_overwriteWhenFull, m_hourlyFolders, m_autoRestart, m_autoStart, m_useRelay})
        optionLayout->addWidget(option);

    m_notes = new QPlainTextEdit(this);
    m_notes->setObjectName(QStringLiteral("txtNotes"));
    // Return and Tab are part of the notes, not a way to leave the box;
    // Ctrl+Tab leaves it.
    m_notes->setTabChangesFocus(false);

    auto* layout = new QFormLayout(this);
    layout->addRow(QStringLiteral("Settings Target:"), m_deviceType);
    layout->addRow(QStringLiteral("Name:"), m_name);
    layout->addRow(options);
    layout->addRow(QStringLiteral("Notes:"), m_notes);

    // The wizard makes settings for the SD-card models; the ZT-USB-2440-QRT is
    // offered only for an attached logger of that model, which takes them.
    const vtx::eDeviceType preselected = PreselectedType(location);
    for (const vtx::DeviceType& type : vtx::DeviceType::DeviceTypes()) {
        // Example: with USB2440QRT preselected that entry is added; when another model is
        // preselected, USB2440QRT fails both tests and is skipped; UNKNOWN_DEVICE is skipped in
        // every case.
        if (type.Code() != vtx::UNKNOWN_DEVICE && (type.Code() != vtx::USB2440QRT || type.Code() == preselected))
            m_deviceType->addItem(vtx::NetString(type.Name()), static_cast<int>(type.Code()));
    }
    // A preselected code missing from the list leaves the combo box with no selection, index -1.
    DeviceType(preselected);
    // Taken after preselecting so Entered compares against it; -1 when nothing was preselected.
    m_preselected = m_deviceType->currentIndex();
    // Connected last, so the preselection above never reaches DeviceTypeChanged.
    connect(m_deviceType, &QComboBox::currentIndexChanged, this, &DeviceTypeSelectPanel::DeviceTypeChanged);
}

QCheckBox* DeviceTypeSelectPanel::NewOption(const char* objectName, const QString& text)
{
    auto* option = new QCheckBox(text, this);
    option->setObjectName(QLatin1String(objectName));
    return option;
}

std::optional<vtx::eDeviceType> DeviceTypeSelectPanel::DeviceType() const
{
    // No current item, as when the preselected code was not listed, gives no type.
    if (m_deviceType->currentIndex() < 0)
        return std::nullopt;
    // The item data holds the code stored as an int when the list was filled.
    return static_cast<vtx::eDeviceType>(m_deviceType->currentData().toInt());
}

void DeviceTypeSelectPanel::DeviceType(vtx::eDeviceType deviceType)
{
    // findData gives -1 for a code not in the list, which clears the selection.
    m_deviceType->setCurrentIndex(m_deviceType->findData(static_cast<int>(deviceType)));
}

QString DeviceTypeSelectPanel::Name() const
{
    return m_name->text();
}

QString DeviceTypeSelectPanel::Notes() const
{
    return m_notes->toPlainText();
}

bool DeviceTypeSelectPanel::OverwriteWhenFull() const
{
    return m_overwriteWhenFull->isChecked();
}

bool DeviceTypeSelectPanel::HourlyFolders() const
{
    return m_hourlyFolders->isChecked();
}

bool DeviceTypeSelectPanel::AutoRestart() const
{
    return m_autoRestart->isChecked();
}

bool DeviceTypeSelectPanel::AutoStart() const
{
    return m_autoStart->isChecked();
}

bool DeviceTypeSelectPanel::UseRelay() const
{
    return m_useRelay->isChecked();
}

// Example: opened with index 2 preselected, the panel counts as entered once index 0 is picked, a
// name or note is typed, or any option is checked; picking index 2 again with nothing else set
// counts as not entered.
bool DeviceTypeSelectPanel::Entered() const
{
    // The options all start unchecked.
    return m_deviceType->currentIndex() != m_preselected || !Name().isEmpty() || !Notes().isEmpty()
        || OverwriteWhenFull() || HourlyFolders() || AutoRestart() || AutoStart() || UseRelay();
}

} // namespace Tallix

/*
 * Fills the Data Conversion tab of a recorded data file and keeps its destination choice in step
 * with the data log. The constructor only builds widgets. The first showEvent runs Load once,
 * which reads the device type, serial number, start time, source location and notes from the log
 * and its settings. Load then lists the data folders into m_folders and the Output combo in the
 * same order and settles the destination. Only after that is the combo wired to
 * DestinationChanged, which writes the chosen folder into the log and redraws the output file
 * name.
 */
#include "shell/views/LogPage.h"

#include "datalog/USB2440QRTDataLog.h"
#include "locations/Location.h"
#include "logger/DeviceType.h"
#include "logger/USB2440QRTConfig.h"
#include "ui/ElidedLabel.h"
#include "ui/StringConversion.h"
#include "ui/ValueLabel.h"

#include <QComboBox>
#include <QDateTime>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLocale>
#include <QPlainTextEdit>
#include <QVBoxLayout>

namespace Tallix::qrt7700 {

namespace {

// 100-ns intervals from 1601-01-01 to 1970-01-01, both UTC.
constexpr std::int64_t UnixEpochTicks = 116444736000000000;
constexpr std::int64_t TicksPerMillisecond = 10000;

// Turns a count of 100-ns ticks since 1601 into local time text: it subtracts the ticks up to
// 1970, then divides by 10000 to get Unix milliseconds.
QString StartText(std::int64_t fileTime)
{
    const std::int64_t ticks = fileTime - UnixEpochTicks;
    std::int64_t msecs = ticks / TicksPerMillisecond;
    // Division truncates toward zero, so a negative remainder means one millisecond too many:
    // ticks of -15000 give -1 and then -2, the floor of -1.5.
    if (ticks % TicksPerMillisecond < 0)
        --msecs;
    // The milliseconds are read as UTC and shown in the machine's local zone, with the locale's
    // month names.
    const QDateTime local = QDateTime::fromMSecsSinceEpoch(msecs, Qt::LocalTime);
    return QLocale().toString(local, QStringLiteral("MMM dd, yyyy HH:mm:ss"));
}

// A code the device type list does not name (such as 238) shows as its number.
QString DeviceTypeName(vtx::eDeviceType code)
{
    if (const vtx::DeviceType* type = vtx::DeviceType::DT(code))
        return vtx::NetString(type->Name());
    return QString::number(static_cast<int>(code));
}

} // namespace

LogPage::LogPage(vtx::qrt7700::USB2440QRTDataLog& log, vtx::qrt7700::USB2440QRTConfig& config, QWidget* parent)
    : QWidget(parent)
    , m_log(log)
    , m_config(config)
{
    setObjectName(QStringLiteral("LogPage"));
    // BuildLayout only creates and arranges widgets; nothing is read from the log or settings
    // until Load, so building the page leaves the data file untouched.
    BuildLayout();
}

LogPage::~LogPage() = default;

void LogPage::BuildLayout()
{
    m_txtDevices = ValueLabel("txtDevices", this);
    m_startDateTimeText = ValueLabel("startDateTimeText", this);

    auto* input = new QGroupBox(QStringLiteral("Input"), this);
    input->setObjectName(QStringLiteral("inputGroupBox"));
    m_txtLocationName = ValueLabel("txtLocationName", input);
    m_sourceName = ValueLabel("sourceName", input);
    auto* inputRows = new QFormLayout(input);
    inputRows->addRow(QStringLiteral("Location:"), m_txtLocationName);
    inputRows->addRow(QStringLiteral("File:"), m_sourceName);

    auto* output = new QGroupBox(QStringLiteral("Output"), this);
    output->setObjectName(QStringLiteral("outputGroupBox"));
    m_destLocationComboBox = new QComboBox(output);
    m_destLocationComboBox->setObjectName(QStringLiteral("destLocationComboBox"));
    m_destLocationComboBox->setFixedWidth(182);
    m_destFileName = new ElidedLabel(output);
    m_destFileName->setObjectName(QStringLiteral("destFileName"));
    m_fileTypeComboBox = new QComboBox(output);
    m_fileTypeComboBox->setObjectName(QStringLiteral("fileTypeComboBox"));
    m_fileTypeComboBox->addItem(QStringLiteral("comma-separated values (*.csv)"));
    m_fileTypeComboBox->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    auto* outputRows = new QFormLayout(output);
    outputRows->addRow(QStringLiteral("Location:"), m_destLocationComboBox);
    outputRows->addRow(QStringLiteral("File:"), m_destFileName);
    outputRows->addRow(QStringLiteral("File Type:"), m_fileTypeComboBox);

    m_txtConfigDescription = new QPlainTextEdit(this);
    m_txtConfigDescription->setObjectName(QStringLiteral("txtConfigDescription"));
    m_txtConfigDescription->setFixedSize(462, 67);
    // The notes box is disabled, so the description is shown here but cannot be edited.
    m_txtConfigDescription->setEnabled(false);

    auto* top = new QFormLayout;
    top->addRow(QStringLiteral("Device Type:"), m_txtDevices);
    top->addRow(QStringLiteral("Start: "), m_startDateTimeText);
    auto* notes = new QFormLayout;
    notes->addRow(QStringLiteral("Notes:"), m_txtConfigDescription);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(input);
    layout->addWidget(output);
    layout->addLayout(notes);
    layout->addStretch(1);
}

void LogPage::showEvent(QShowEvent* event)
{
    // Load runs once, on the first show; later shows only pass the event on, so a page never
    // opened never sets the log's destination.
    if (!m_loaded) {
        m_loaded = true;
        Load();
    }
    QWidget::showEvent(event);
}

void LogPage::Load()
{
    // Device type and serial number share one label, as the type's name followed by "( SN : " and
    // the serial number.
    m_txtDevices->setText(QStringLiteral("%1 ( SN : %2 )")
                              .arg(DeviceTypeName(m_config.DeviceType()), vtx::NetString(m_log.SerialNo())));
    m_startDateTimeText->setText(StartText(m_log.StartDateTime()));
    // The log keeps its owning location weakly; if that location is gone the lock yields null and
    // the Location row stays empty.
    const auto owner = m_log.Loc().lock();
    m_txtLocationName->setText(owner ? vtx::NetString(owner->Name()) : QString());
    m_sourceName->setText(QStringLiteral("./") + vtx::NetString(m_log.RelativePath()));
    m_txtConfigDescription->setPlainText(vtx::NetString(m_config.Description()));

    // m_folders and the combo are filled in the same order, so a combo index is also an index into
    // m_folders.
    m_folders = vtx::LocationAdapter::DataLocations();
    for (const vtx::LocationAdapterPtr& folder : m_folders)
        m_destLocationComboBox->addItem(folder->Name());
    // The destination is settled before the file name is shown, since ShowDestFileName reads it
    // back from the log.
    SelectDestination();
    ShowDestFileName();
    m_fileTypeComboBox->setCurrentIndex(0);

    // Connected last: filling the combo and SelectDestination both change its index, and those
    // changes must not reach DestinationChanged.
    connect(m_destLocationComboBox, &QComboBox::currentIndexChanged, this, &LogPage::DestinationChanged);
}

// Setting a kept destination again makes the file take the folder's current
// path rules, which may have been edited since the file was last shown.
void LogPage::SelectDestination()
{
    const std::shared_ptr<vtx::Location> destination = m_log.Destination();
    // With no kept destination, the first listed folder becomes it; with no folders at all the log
    // is left without one, and ShowDestFileName then clears the file name.
    if (!destination) {
        if (m_folders.empty())
            return;
        m_log.Destination(m_folders.front()->Loc());
        m_destLocationComboBox->setCurrentIndex(0);
        return;
    }
    m_log.Destination(destination);
    // Stays -1 when the kept destination is not among the listed folders; the combo then shows no
    // entry while the log keeps its destination.
    int selected = -1;
    for (std::size_t index = 0; index < m_folders.size(); ++index) {
        if (m_folders[index]->Loc() == destination) {
            selected = static_cast<int>(index);
            break;
        }
    }
    m_destLocationComboBox->setCurrentIndex(selected);
}

void LogPage::DestinationChanged(int index)
{
    // Ignores -1, which a cleared combo reports, and any index past the folder list.
    if (index < 0 || static_cast<std::size_t>(index) >= m_folders.size())
        return;
    // A folder removed while the page was open has no location any more.
    const std::shared_ptr<vtx::Location>& folder = m_folders[static_cast<std::size_t>(index)]->Loc();
    if (!folder)
        return;
    // The new folder goes into the log at once; the file name is then redrawn from the log's new
    // relative destination.
    m_log.Destination(folder);
    ShowDestFileName();
}

// Without a data folder there is no output to name: the model's path would be
// a bare extension.
void LogPage::ShowDestFileName()
{
    if (!m_log.Destination()) {
        m_destFileName->clear();
        return;
    }
    // The shown name is the destination path relative to its folder, prefixed with ./ like the
    // source row.
    m_destFileName->setText(QStringLiteral("./") + vtx::NetString(m_log.RelativeDestination()));
}

} // namespace Tallix::qrt7700

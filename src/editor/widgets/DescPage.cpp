/*
 * Builds the first settings page: labels for the model and location, a name editor limited in
 * UTF-8 bytes, one check box per logging option bound to a getter and setter pair on the record,
 * and the notes box. Nothing is read from the record until the page is first shown; Load then sets
 * the boxes and only afterwards connects the handlers that write edits back. With no location
 * item, the name and notes start empty and their edits reach nothing.
 */
#include "editor/widgets/DescPage.h"

#include "logger/DeviceType.h"
#include "logger/ImageText.h"
#include "ui/StringConversion.h"
#include "ui/Utf8LengthValidator.h"
#include "ui/ValueLabel.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QVBoxLayout>

namespace Tallix::qrt7700 {

namespace {

using vtx::qrt7700::USB2440QRTConfig;

// A model the program has no name for is shown by its code.
QString ModelText(vtx::eDeviceType type)
{
    // When DT yields no entry, the numeric code is shown instead.
    if (const vtx::DeviceType* entry = vtx::DeviceType::DT(type))
        return vtx::NetString(entry->Name());
    return QString::number(static_cast<int>(type));
}

} // namespace

DescPage::DescPage(vtx::LocationItemAdapterPtr item, USB2440QRTConfig& config, QWidget* parent)
    : QWidget(parent)
    , m_item(std::move(item))
    , m_config(config)
{
    setObjectName(QStringLiteral("DescPage"));
    resize(500, 357);
    setMinimumSize(400, 200);

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Settings Target:"), ValueLabel("txtTarget", this, ModelText(m_config.DeviceType())));
    m_name = new QLineEdit(m_item ? m_item->Name() : QString(), this);
    m_name->setObjectName(QStringLiteral("txtName"));
    m_name->setValidator(new Utf8LengthValidator(vtx::qrt7700::ImageText::MaxBytes, m_name));
    form->addRow(QStringLiteral("Name:"), m_name);
    form->addRow(QStringLiteral("Location:"), ValueLabel("txtLocation", this, m_item ? m_item->LocationName() : QString()));

    auto* logging = new QGroupBox(QStringLiteral("Logging"), this);
    auto* options = new QVBoxLayout(logging);
    // Each call makes one box and records it with a getter and setter; the same overloaded name
    // serves both, and the parameter types pick the const bool getter and the bool setter.
    const auto option = [&](const char* name, const char* text, bool (USB2440QRTConfig::*get)() const,
                            void (USB2440QRTConfig::*set)(bool)) {
        auto* box = new QCheckBox(QString::fromLatin1(text), logging);
        box->setObjectName(QString::fromLatin1(name));
        options->addWidget(box);
        m_options.push_back({box, get, set});
    };
    option("chkAutoOverwrite", "Overwrite oldest log when memory full", &USB2440QRTConfig::AutoOverwrite,
           &USB2440QRTConfig::AutoOverwrite);
    option("chkHourlyFolders", "Create hourly folders for new logs", &USB2440QRTConfig::HourlyFolders,
           &USB2440QRTConfig::HourlyFolders);
    option("chkAutoRestart", "Autostart new log on completion of current log", &USB2440QRTConfig::AutoRestart,
           &USB2440QRTConfig::AutoRestart);
    option("chkStartOnPowerUp", "Autostart new log upon device powerup", &USB2440QRTConfig::StartOnPowerUp,
           &USB2440QRTConfig::StartOnPowerUp);
    option("chkUseRelay", "Set relay when logging post-trigger data", &USB2440QRTConfig::UseRelay,
           &USB2440QRTConfig::UseRelay);

    // The notes and name editors are filled here from the item, before Load connects their
    // handlers, so this text is not written back.
    m_notes = new QPlainTextEdit(m_item ? m_item->Description() : QString(), this);
    m_notes->setObjectName(QStringLiteral("txtNotes"));
    // Tab is typed into the notes instead of moving focus.
    m_notes->setTabChangesFocus(false);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(10, 5, 10, 10);
    layout->addLayout(form);
    layout->addWidget(logging);
    layout->addWidget(new QLabel(QStringLiteral("Notes:"), this));
    layout->addWidget(m_notes, 1);
}

DescPage::~DescPage() = default;

void DescPage::showEvent(QShowEvent* event)
{
    // m_loaded limits Load to the first show, so later shows never connect the handlers a second
    // time.
    if (!m_loaded) {
        m_loaded = true;
        Load();
    }
    QWidget::showEvent(event);
}

void DescPage::Load()
{
    // Each box is set from its getter; toggled fires here but nothing is connected yet.
    for (const Option& option : m_options)
        option.box->setChecked((m_config.*option.get)());
    // Only now is the page live: filling it wrote nothing back.
    for (const Option& option : m_options) {
        // The lambda copies the Option, so each handler keeps its own setter after the loop ends.
        connect(option.box, &QCheckBox::toggled, this, [this, option](bool on) { (m_config.*option.set)(on); });
    }
    // Without an item, name and notes edits stay only in the widgets.
    if (m_item) {
        connect(m_name, &QLineEdit::textChanged, this, [this](const QString& text) { m_item->Name(text); });
        connect(m_notes, &QPlainTextEdit::textChanged, this, [this] { m_item->Description(m_notes->toPlainText()); });
    }
}

} // namespace Tallix::qrt7700

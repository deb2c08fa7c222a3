/*
 * Builds the data-folder options form and fills it from the folder's PathBuilder on first show.
 * After that, each control change is copied into those rules, the two example output paths are
 * redrawn and the rules are committed to the LocationsManager registry. A click on an option,
 * Enter, or focus leaving a base-name box commits at once. Typing in a base-name box only restarts
 * a one-second single-shot timer, which commits when it fires. CommitRules tracks whether there
 * are unwritten changes and which rules a failure was last reported for, so a failing registry
 * shows its error once for each distinct set of rules.
 */
#include "shell/views/DataStoreView.h"

#include "locations/Location.h"
#include "locations/LocationsManager.h"
#include "locations/PathBuilder.h"
#include "locations/Prompter.h"
#include "shell/views/LocationIdentityBox.h"
#include "ui/StorableTextValidator.h"
#include "ui/StringConversion.h"
#include "ui/ValueLabel.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTimer>
#include <QVBoxLayout>

namespace Tallix {

namespace {

// Sets the Qt object name and returns the same pointer, so a widget can be created and named in
// one expression.
template <class Control>
Control* Named(Control* control, const char* objectName)
{
    control->setObjectName(QString::fromLatin1(objectName));
    return control;
}

// Both base-name boxes get the same fixed 100-pixel width.
QLineEdit* BaseNameBox(const char* objectName, QWidget* parent)
{
    auto* box = Named(new QLineEdit(parent), objectName);
    box->setFixedWidth(100);
    return box;
}

} // namespace

// A null location gives null rules. Load then returns early, so no handler is ever attached that
// would use them.
DataStoreView::DataStoreView(std::shared_ptr<vtx::Location> location, QWidget* parent)
    : QWidget(parent)
    , m_location(std::move(location))
    , m_rules(m_location ? m_location->PathBuilder() : nullptr)
    , m_writeTimer(new QTimer(this))
{
    setObjectName(QStringLiteral("DataStoreView"));
    m_writeTimer->setSingleShot(true);
    m_writeTimer->setInterval(WriteDelayMs);
    // The timer commits with Later, just as the option and editing handlers do.
    connect(m_writeTimer, &QTimer::timeout, this, [this] { CommitRules(Say::Later); });
    BuildLayout();
}

DataStoreView::~DataStoreView() = default;

void DataStoreView::BuildLayout()
{
    // Only widgets and layouts are made here. Values, tooltips and connections wait for Load.
    m_identity = new LocationIdentityBox(this);

    auto* options = Named(new QGroupBox(QStringLiteral("Data File Storage Options"), this), "storageOptionsGroupBox");

    auto* baseName = Named(new QGroupBox(QStringLiteral("Base Name:"), options), "baseNameGroupBox");
    m_txtDataBase = BaseNameBox("txtDataBase", baseName);
    m_txtEventBase = BaseNameBox("txtEventBase", baseName);
    // Each validator is parented to its own box and is deleted with it.
    for (QLineEdit* box : {m_txtDataBase, m_txtEventBase})
        box->setValidator(new StorableTextValidator(box));
    auto* baseRows = new QFormLayout(baseName);
    baseRows->addRow(QStringLiteral("Data:"), m_txtDataBase);
    baseRows->addRow(QStringLiteral("Event:"), m_txtEventBase);

    auto* dates = Named(new QGroupBox(QStringLiteral("Date Directories:"), options), "dateDirectoriesGroupBox");
    m_radioDoNothing = Named(new QRadioButton(QStringLiteral("Keep The Same"), dates), "radioDoNothing");
    m_radioSplitDateDir = Named(new QRadioButton(QStringLiteral("Split into Subdirectories"), dates), "radioSplitDateDir");
    m_radioHyphenate = Named(new QRadioButton(QStringLiteral("Separate Date Fields"), dates), "radioHyphenate");
    auto* dateRows = new QVBoxLayout(dates);
    dateRows->addWidget(m_radioDoNothing);
    dateRows->addWidget(m_radioSplitDateDir);
    dateRows->addWidget(m_radioHyphenate);

    auto* storeBy = Named(new QGroupBox(QStringLiteral("Store By:"), options), "storeByGroupBox");
    m_chkIncludeDeviceName = Named(new QCheckBox(QStringLiteral("Device Name"), storeBy), "chkIncludeDeviceName");
    m_chkIncludeSerialNo = Named(new QCheckBox(QStringLiteral("Serial No."), storeBy), "chkIncludeSerialNo");
    auto* storeRows = new QVBoxLayout(storeBy);
    storeRows->addWidget(m_chkIncludeDeviceName);
    storeRows->addWidget(m_chkIncludeSerialNo);
    storeRows->addStretch(1);

    auto* example = Named(new QGroupBox(QStringLiteral("Example"), options), "exampleGroupBox");
    m_lblDevice = ValueLabel("lblExampleDevice", example);
    m_lblSerialNo = ValueLabel("lblExampleSerialNo", example);
    auto* sources = Named(new QGroupBox(QStringLiteral("Source Files"), example), "sourceFilesGroupBox");
    m_lblSourcePath = ValueLabel("lblSourcePath", sources);
    m_lblSourceEvt = ValueLabel("lblSourceEvt", sources);
    auto* sourceRows = new QFormLayout(sources);
    sourceRows->addRow(QStringLiteral("Data File:"), m_lblSourcePath);
    sourceRows->addRow(QStringLiteral("Event File:"), m_lblSourceEvt);
    auto* outputs = Named(new QGroupBox(QStringLiteral("Output Files"), example), "outputFilesGroupBox");
    m_lblDestPath = ValueLabel("lblDestPath", outputs);
    m_lblDestEvt = ValueLabel("lblDestEvt", outputs);
    auto* outputRows = new QFormLayout(outputs);
    outputRows->addRow(QStringLiteral("Data File:"), m_lblDestPath);
    outputRows->addRow(QStringLiteral("Event File:"), m_lblDestEvt);
    auto* exampleRows = new QFormLayout(example);
    exampleRows->addRow(QStringLiteral("Device:"), m_lblDevice);
    exampleRows->addRow(QStringLiteral("Serial No.:"), m_lblSerialNo);
    exampleRows->addRow(sources);
    exampleRows->addRow(outputs);

    auto* choices = new QHBoxLayout;
    choices->addWidget(baseName);
    choices->addWidget(dates);
    choices->addWidget(storeBy);
    choices->addStretch(1);
    auto* optionRows = new QVBoxLayout(options);
    optionRows->addLayout(choices);
    optionRows->addWidget(example);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_identity);
    layout->addWidget(options);
    layout->addStretch(1);
    // The same 620-pixel limit on both boxes keeps their widths matched when the view is wide.
    m_identity->setMaximumWidth(620);
    options->setMaximumWidth(620);
}

void DataStoreView::showEvent(QShowEvent* event)
{
    // Load runs on the first show only, so a view that is never shown never reads the rules.
    if (!m_loaded) {
        m_loaded = true;
        Load();
    }
    QWidget::showEvent(event);
}

void DataStoreView::Load()
{
    // Without a location or rules the controls stay empty and have no handlers.
    if (!m_location || !m_rules)
        return;
    m_identity->Show(*m_location);
    m_lblDevice->setText(SampleDeviceName.toString());
    m_lblSerialNo->setText(SampleSerialNo.toString());
    m_lblSourcePath->setText(SampleDataFile.toString());
    m_lblSourceEvt->setText(SampleEventFile.toString());

    m_chkIncludeDeviceName->setChecked(m_rules->InsertDeviceName());
    m_chkIncludeSerialNo->setChecked(m_rules->InsertDeviceSerialNo());
    // Split wins if both flags are set, and with neither set Keep The Same is chosen, so exactly
    // one radio button ends up checked.
    if (m_rules->SplitDirectoryDate())
        m_radioSplitDateDir->setChecked(true);
    else if (m_rules->HyphenateDirectoryDate())
        m_radioHyphenate->setChecked(true);
    else
        m_radioDoNothing->setChecked(true);
    m_txtDataBase->setText(vtx::NetString(m_rules->DataLogBaseName()));
    m_txtEventBase->setText(vtx::NetString(m_rules->EventBaseName()));

    m_radioHyphenate->setToolTip(QStringLiteral(
        "Improves readability by separating the date fields with hyphens.\n(./YYYYMMDD/* --> ./YYYY-MM-DD/*)"));
    m_radioSplitDateDir->setToolTip(
        QStringLiteral("Stores data by Year, Month and Day.\n(./YYYYMMDD/* --> ./YYYY/MM/DD/*)"));
    m_chkIncludeDeviceName->setToolTip(
        QStringLiteral("Categorizes data by device type.\n(./YYYYMMDD/* --> <device name>/YYYYMMDD/*)"));
    m_chkIncludeSerialNo->setToolTip(QStringLiteral(
        "Prevents accidental overwriting of data from multiple devices.\n(./YYYYMMDD/* --> ./<serial no>/YYYYMMDD/*)"));

    // The examples are drawn here once, since no handler has run yet to draw them.
    AttachHandlers();
    ShowDataExample();
    ShowEventExample();
}

void DataStoreView::AttachHandlers()
{
    connect(m_txtDataBase, &QLineEdit::textChanged, this, &DataStoreView::DataBaseChanged);
    connect(m_txtEventBase, &QLineEdit::textChanged, this, &DataStoreView::EventBaseChanged);
    // Enter, or the focus leaving the box, ends the edit of a base name.
    for (QLineEdit* box : {m_txtDataBase, m_txtEventBase})
        connect(box, &QLineEdit::editingFinished, this, [this] { CommitRules(Say::Later); });
    for (QRadioButton* radio : {m_radioDoNothing, m_radioSplitDateDir, m_radioHyphenate})
        connect(radio, &QRadioButton::toggled, this, &DataStoreView::DateDirectoryChanged);
    connect(m_chkIncludeDeviceName, &QCheckBox::toggled, this, &DataStoreView::IncludeDeviceNameChanged);
    connect(m_chkIncludeSerialNo, &QCheckBox::toggled, this, &DataStoreView::IncludeSerialNoChanged);
}

void DataStoreView::DataBaseChanged(const QString& text)
{
    // The rules get the trimmed text while the box keeps what was typed: " log " is stored as
    // "log".
    m_rules->DataLogBaseName(vtx::StlString(text.trimmed()));
    RulesChanged();
    // A base name is typed a key at a time: it is written after a pause.
    m_writeTimer->start();
}

void DataStoreView::EventBaseChanged(const QString& text)
{
    m_rules->EventBaseName(vtx::StlString(text.trimmed()));
    RulesChanged();
    m_writeTimer->start();
}

// Runs for each button whose state changes; only the button now selected counts.
void DataStoreView::DateDirectoryChanged()
{
    // Switching from Split to Hyphenate gives two calls: one as Split unchecks and one as
    // Hyphenate checks. Both see Hyphenate checked, so both set the same rule and each one
    // commits.
    if (m_radioSplitDateDir->isChecked()) {
        m_rules->SplitDirectoryDate(true);
    } else if (m_radioHyphenate->isChecked()) {
        m_rules->HyphenateDirectoryDate(true);
    } else {
        // Keep The Same is the only choice that clears both flags.
        m_rules->SplitDirectoryDate(false);
        m_rules->HyphenateDirectoryDate(false);
    }
    RulesChanged();
    CommitRules(Say::Later);
}

void DataStoreView::IncludeDeviceNameChanged(bool checked)
{
    m_rules->InsertDeviceName(checked);
    RulesChanged();
    CommitRules(Say::Later);
}

void DataStoreView::IncludeSerialNoChanged(bool checked)
{
    m_rules->InsertDeviceSerialNo(checked);
    RulesChanged();
    CommitRules(Say::Later);
}

void DataStoreView::RulesChanged()
{
    // The flag stays set until a registry write succeeds, so a failed write is tried again on the
    // next commit.
    m_unwritten = true;
    ShowDataExample();
    ShowEventExample();
}

void DataStoreView::CommitRules(Say say)
{
    // Stopped first, so a pending typing timer cannot commit again after an edit that has already
    // committed.
    m_writeTimer->stop();
    if (!m_unwritten)
        return;
    vtx::LocationsManager& registry = vtx::LocationsManager::instance();
    // A true result counts as written. Any other result leaves m_unwritten set for the next
    // commit.
    if (registry.StoreUntold()) {
        m_unwritten = false;
        return;
    }
    // Rules that already failed and were reported stay silent. For example, a pause in typing
    // fails and shows the message, then Enter on the same text fails again without a message.
    if (m_failureSaidFor == *m_rules)
        return;
    m_failureSaidFor = *m_rules;
    // The failure text is taken now, so a message shown later still carries the text from the
    // moment of the failure.
    const auto tell = [text = registry.StoreFailure()] {
        vtx::Prompter::Current()->Message(text, vtx::LocationsManager::StoreFailureCaption, vtx::Prompter::Icon::Error);
    };
    if (say == Say::Now)
        tell();
    else
        QTimer::singleShot(0, QCoreApplication::instance(), tell);
}

void DataStoreView::ShowDataExample()
{
    m_lblDestPath->setText(Example(SampleDataFile));
}

void DataStoreView::ShowEventExample()
{
    m_lblDestEvt->setText(Example(SampleEventFile));
}

QString DataStoreView::Example(QStringView source) const
{
    // Both example labels use the same sample device and serial number, so they differ only in the
    // source file.
    return vtx::NetString(m_rules->GetDestPath(vtx::StlString(source.toString()),
                                               vtx::StlString(SampleDeviceName.toString()),
                                               vtx::StlString(SampleSerialNo.toString())));
}

} // namespace Tallix

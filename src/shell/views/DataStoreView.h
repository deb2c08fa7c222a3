#pragma once

#include "locations/PathBuilder.h"

#include <QWidget>

#include <memory>
#include <optional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QRadioButton;
class QTimer;

namespace vtx {
class Location;
}

namespace Tallix {

class LocationIdentityBox;

// Details of a data folder, where the user edits the folder's rules for
// naming converted files. Every change goes into the folder's rules at once
// (there is no Apply) and a fixed sample recording shows where its converted
// files would go. The registry file takes the rules when an edit ends: a
// click on an option, Enter or leaving a base name box, a short pause in
// typing, or the window's way out of the view (CommitRules).
class DataStoreView : public QWidget {
    Q_OBJECT
public:
    // How a failed write is said: at once, or from the event loop, so that
    // the handler that ended the edit does not wait on the message.
    enum class Say { Now, Later };
    // The pause in typing after which a base name is written.
    static constexpr int WriteDelayMs = 1000;

    // The sample recording of the example.
    static constexpr QStringView SampleDeviceName = u"ZT-QRT-7729";
    static constexpr QStringView SampleSerialNo = u"123456789012";
    static constexpr QStringView SampleDataFile = u"./20100507/log12345.dat";
    static constexpr QStringView SampleEventFile = u"./20100507/log12345.evt";

    explicit DataStoreView(std::shared_ptr<vtx::Location> location, QWidget* parent = nullptr);
    ~DataStoreView() override;

    // Writes the rules changed since the last write to the registry file.
    // A failure is said once for each set of rules, with the message of every
    // registry write; the rules stay changed in the folder, and the next
    // write of the registry takes them.
    void CommitRules(Say say);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void BuildLayout();
    void Load();
    // The controls are filled from the rules before these are attached, so
    // that opening the view writes nothing back.
    void AttachHandlers();

    void DataBaseChanged(const QString& text);
    void EventBaseChanged(const QString& text);
    void DateDirectoryChanged();
    void IncludeDeviceNameChanged(bool checked);
    void IncludeSerialNoChanged(bool checked);

    // Shows the changed rules; they are written when the edit ends.
    void RulesChanged();
    void ShowDataExample();
    void ShowEventExample();
    QString Example(QStringView source) const;

    std::shared_ptr<vtx::Location> m_location;
    std::shared_ptr<vtx::PathBuilder> m_rules;
    bool m_loaded = false;
    // The rules changed since they were last written.
    bool m_unwritten = false;
    // The rules a failed write was last said for: the same rules are not
    // said again.
    std::optional<vtx::PathBuilder> m_failureSaidFor;
    QTimer* m_writeTimer = nullptr;

    LocationIdentityBox* m_identity = nullptr;
    QLineEdit* m_txtDataBase = nullptr;
    QLineEdit* m_txtEventBase = nullptr;
    QRadioButton* m_radioDoNothing = nullptr;
    QRadioButton* m_radioSplitDateDir = nullptr;
    QRadioButton* m_radioHyphenate = nullptr;
    QCheckBox* m_chkIncludeDeviceName = nullptr;
    QCheckBox* m_chkIncludeSerialNo = nullptr;
    QLabel* m_lblDevice = nullptr;
    QLabel* m_lblSerialNo = nullptr;
    QLabel* m_lblSourcePath = nullptr;
    QLabel* m_lblSourceEvt = nullptr;
    QLabel* m_lblDestPath = nullptr;
    QLabel* m_lblDestEvt = nullptr;
};

} // namespace Tallix

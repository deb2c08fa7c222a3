#pragma once

#include <QWidget>

#include <memory>

class QCheckBox;
class QLabel;
class QLineEdit;
class QRadioButton;

namespace vtx {
class Location;
class PathBuilder;
}

namespace Tallix {

class LocationIdentityBox;

// Details of a data folder, where the user edits the folder's rules for
// naming converted files. Every change goes into the folder's rules at once
// (there is no Apply) and a fixed sample recording shows where its converted
// files would go.
class DataStoreView : public QWidget {
    Q_OBJECT
public:
    // The sample recording of the example.
    static constexpr QStringView SampleDeviceName = u"ZT-QRT-7729";
    static constexpr QStringView SampleSerialNo = u"123456789012";
    static constexpr QStringView SampleDataFile = u"./20100507/log12345.dat";
    static constexpr QStringView SampleEventFile = u"./20100507/log12345.evt";

    explicit DataStoreView(std::shared_ptr<vtx::Location> location, QWidget* parent = nullptr);
    ~DataStoreView() override;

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

    // Writes the changed rules to the registry file at once, and shows them.
    void RulesChanged();
    void ShowDataExample();
    void ShowEventExample();
    QString Example(QStringView source) const;

    std::shared_ptr<vtx::Location> m_location;
    std::shared_ptr<vtx::PathBuilder> m_rules;
    bool m_loaded = false;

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

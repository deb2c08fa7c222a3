#pragma once

#include "ui/LocationAdapter.h"

#include <QWidget>

class QComboBox;
class QLabel;
class QPlainTextEdit;

namespace vtx::qrt7700 {
class USB2440QRTConfig;
class USB2440QRTDataLog;
}

namespace Tallix {
class ElidedLabel;
}

namespace Tallix::qrt7700 {

// The "Data Conversion" tab of a data file: where the recording came from and
// the data folder its conversion goes to. Choosing a folder makes it the
// file's destination at once; nothing is converted here. The page loads when
// first shown, and only then does its folder choice write anything.
class LogPage : public QWidget {
    Q_OBJECT
public:
    // Neither object is owned; both outlive the page (the view's item adapter
    // keeps the data file, which keeps its settings).
    LogPage(vtx::qrt7700::USB2440QRTDataLog& log, vtx::qrt7700::USB2440QRTConfig& config, QWidget* parent = nullptr);
    ~LogPage() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void BuildLayout();
    void Load();
    void SelectDestination();
    void DestinationChanged(int index);
    void ShowDestFileName();

    vtx::qrt7700::USB2440QRTDataLog& m_log;
    vtx::qrt7700::USB2440QRTConfig& m_config;
    // The data folders in the order of the Output list.
    vtx::LocationAdapterList m_folders;
    bool m_loaded = false;

    QLabel* m_txtDevices = nullptr;
    QLabel* m_startDateTimeText = nullptr;
    QLabel* m_txtLocationName = nullptr;
    QLabel* m_sourceName = nullptr;
    QComboBox* m_destLocationComboBox = nullptr;
    ElidedLabel* m_destFileName = nullptr;
    QComboBox* m_fileTypeComboBox = nullptr;
    QPlainTextEdit* m_txtConfigDescription = nullptr;
};

} // namespace Tallix::qrt7700

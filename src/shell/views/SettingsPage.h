#pragma once

#include "editor/AIAdapter.h"
#include "editor/CIAdapter.h"
#include "editor/DIAdapter.h"
#include "ui/GridCellDelegate.h"

#include <QWidget>

#include <variant>
#include <vector>

class QComboBox;
class QTableWidget;
class QTableWidgetItem;

namespace vtx::qrt7700 {
class USB2440QRTConfig;
}

namespace Tallix::qrt7700 {

// The "Settings" tab of a data file: the recorded acquisition, and per
// scanned channel the column name and the output units or number format that
// the next conversion uses, with the kind of time stamp. Every choice goes
// into the data file's settings object at once; the file itself is never
// rewritten. The page loads when first shown.
class SettingsPage : public QWidget {
    Q_OBJECT
public:
    enum ChannelColumn { colChan, colName, colMode, colOption, colUnits };
    enum ScanColumn { colScanCount, colRate };

    // The settings object is not owned; it outlives the page.
    explicit SettingsPage(vtx::qrt7700::USB2440QRTConfig& config, QWidget* parent = nullptr);
    ~SettingsPage() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    using ChannelAdapter = std::variant<vtx::qrt7700::AIAdapterPtr, vtx::qrt7700::DIAdapterPtr, vtx::qrt7700::CIAdapterPtr>;

    void BuildLayout();
    void Load();
    void LoadChannels();
    void LoadAcquisition();
    void LoadTimeStamp();
    void AddChannelRow(const QString& chan, const QString& name, const QString& mode, const QString& option);
    // The "Units/Format" drop-down of a row: the units of an analog input,
    // the number formats of a counter or a port, as (name, code).
    GridChoices UnitChoices(int row) const;
    QVariant CurrentUnits(int row) const;
    QString UnitsText(std::size_t row) const;

    void TimeStampChanged(int index);
    void NameChanged(QTableWidgetItem* cell);
    void UnitsChosen(int row, int code);

    vtx::qrt7700::USB2440QRTConfig& m_config;
    // One adapter per scan-list entry, in scan-list order: the rows of the channel grid.
    std::vector<ChannelAdapter> _chanList;
    bool m_loaded = false;

    QComboBox* m_timeStampComboBox = nullptr;
    QTableWidget* m_daqScanGrid = nullptr;
    QTableWidget* m_scanGridView = nullptr;
    GridCellDelegate* m_unitsDelegate = nullptr;
};

} // namespace Tallix::qrt7700

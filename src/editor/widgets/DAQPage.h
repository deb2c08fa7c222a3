#pragma once

#include "editor/DAQAdapter.h"
#include "logger/CodeEntries.h"

#include <QWidget>

#include <memory>
#include <vector>

class QCheckBox;
class QComboBox;
class QLabel;
class QRadioButton;
class QScrollArea;
class QTableWidget;
class QTableWidgetItem;

namespace Tallix::qrt7700 {

class AnalogTrigPanel;
class DigPatternTrigPanel;
class DigTrigPanel;
class GridCellDelegate;
class GridRowError;
class MCTPanel;

// The "Acquisition" page: scan lengths and rates, pacer output, time stamps,
// external clock edge and trigger type, with the panel of the chosen trigger.
// Edits apply at once; showing the page writes nothing back beyond pulling a
// rate the enabled channels no longer allow into its limits.
class DAQPage : public QWidget {
    Q_OBJECT
public:
    // Grid rows and columns.
    enum Row { PreTrigger = 0, PostTrigger = 1, Units = 2 };
    enum Column { Duration = 0, Rate = 1 };

    // The record must outlive the page.
    explicit DAQPage(vtx::qrt7700::USB2440QRTConfig& config, QWidget* parent = nullptr);
    ~DAQPage() override;

    QTableWidget* Grid() const { return m_grid; }
    // The error text of a grid row, empty when the row has none.
    QString RowErrorText(int row) const;
    // The trigger panel shown, or none.
    QWidget* ShownPanel() const;
    const std::vector<vtx::TriggerType>& TriggerTypes() const { return m_triggerTypes; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    QWidget* BuildScanning();
    QWidget* BuildTriggering();
    void Load();
    void AttachHandlers();

    // Number of decimals of the cells' formats, from the current units.
    int ScanCountFormat() const;
    int RateFormat() const;
    bool External() const;

    QTableWidgetItem* Cell(int row, int column) const;
    double CellValue(int row, int column) const;
    // Shows a value without handling it (filling); SetCell also handles it.
    void ShowCell(int row, int column, double value);
    void SetCell(int row, int column, double value);
    void ShowUnitCell(int column, int code);
    void CellValueChanged(int row, int column);
    void CellCommitted(int row, int column, const QVariant& value);
    void ReloadRateCells();
    void ReloadLengthCells();
    void SetReadOnly(int row, int column, bool readOnly);
    QString ValidateRate(int row, const QString& text, QVariant& value);
    QString ValidateLength(int row, const QString& text, QVariant& value);
    void EditEnded(int row, int column);

    void SetTrigType(vtx::eTrigType type);
    void PacingUnitChosen(vtx::eDAQPacing unit);
    void DurationUnitChosen(vtx::eDAQDuration unit);
    void IncludeTimeStampsToggled(bool checked);
    void TimeStampChosen(int index);
    void SelectTimeStamp(vtx::eTimeStampType type);

    std::unique_ptr<vtx::qrt7700::DAQAdapter> m_adapter;
    DigTrigPanel* m_digTrigPanel = nullptr;
    AnalogTrigPanel* m_analogTrigPanel = nullptr;
    DigPatternTrigPanel* m_patternTrigPanel = nullptr;
    MCTPanel* m_mctPanel = nullptr;
    std::vector<vtx::TriggerType> m_triggerTypes;

    QTableWidget* m_grid = nullptr;
    GridCellDelegate* m_delegate = nullptr;
    GridRowError* m_rowError = nullptr;
    QCheckBox* m_outputPacer = nullptr;
    QCheckBox* m_includeTimeStamps = nullptr;
    QComboBox* m_timeStamps = nullptr;
    QRadioButton* m_falling = nullptr;
    QRadioButton* m_rising = nullptr;
    QComboBox* m_triggerList = nullptr;
    QScrollArea* m_triggerArea = nullptr;
    bool m_loaded = false;
    bool m_handlersAttached = false;
};

} // namespace Tallix::qrt7700

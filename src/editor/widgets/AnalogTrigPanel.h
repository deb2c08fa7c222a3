#pragma once

#include "editor/DAQAdapter.h"
#include "locations/eDeviceType.h"

#include <QWidget>

class QRadioButton;
class QTableWidget;

namespace Tallix::qrt7700 {

class GridCellDelegate;
class GridRowError;

// The single analog trigger: sensitivity, polarity, threshold and hysteresis
// in volts, and the input range, which the reduced model cannot change. The
// edge and the sensitivity are shared with the other trigger panels, and an
// entry may be stored cut to what the range allows: the panel shows the
// stored settings whenever it is shown and after every edit.
class AnalogTrigPanel : public QWidget {
    Q_OBJECT
public:
    enum Row { Threshold = 0, Hysteresis = 1 };

    // The adapter must outlive the panel.
    AnalogTrigPanel(vtx::qrt7700::DAQAdapter& adapter, vtx::eDeviceType deviceType, QWidget* parent = nullptr);

    QTableWidget* Grid() const { return m_grid; }
    // The error text of a grid row, empty when it has none.
    QString CellErrorText(int row) const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void ShowSettings();
    void ShowLevels();
    void AttachHandlers();
    double CellValue(int row) const;
    void ShowCell(int row, double value);
    void SetCell(int row, double value);
    void PolarityChosen(vtx::eTrigEdge edge);
    void SetHysteresisEditable(bool editable);
    QString Validate(int row, const QString& text, QVariant& value);
    void RangeChosen(vtx::eVRange range);

    vtx::qrt7700::DAQAdapter& m_adapter;
    QRadioButton* m_edge = nullptr;
    QRadioButton* m_level = nullptr;
    QRadioButton* m_rising = nullptr;
    QRadioButton* m_falling = nullptr;
    QRadioButton* m_range10 = nullptr;
    QRadioButton* m_range30 = nullptr;
    QTableWidget* m_grid = nullptr;
    GridCellDelegate* m_delegate = nullptr;
    GridRowError* m_rowError = nullptr;
    bool m_handlersAttached = false;
    bool m_showing = false;
};

} // namespace Tallix::qrt7700

#pragma once

#include "editor/DAQAdapter.h"
#include "locations/eDeviceType.h"

#include <QWidget>

class QRadioButton;
class QTableWidget;

namespace Tallix::qrt7700 {

class GridCellDelegate;

// The single analog trigger: sensitivity, polarity, threshold and hysteresis
// in volts, and the input range, which the reduced model cannot change.
class AnalogTrigPanel : public QWidget {
    Q_OBJECT
public:
    enum Row { Threshold = 0, Hysteresis = 1 };

    // The adapter must outlive the panel.
    AnalogTrigPanel(vtx::qrt7700::DAQAdapter& adapter, vtx::eDeviceType deviceType, QWidget* parent = nullptr);

    QTableWidget* Grid() const { return m_grid; }
    // The error text of a grid cell, empty when it has none.
    QString CellErrorText(int row) const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void Load();
    void AttachHandlers();
    double CellValue(int row) const;
    void ShowCell(int row, double value);
    void SetCell(int row, double value);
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
    bool m_loaded = false;
};

} // namespace Tallix::qrt7700

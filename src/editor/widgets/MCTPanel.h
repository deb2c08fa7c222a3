#pragma once

#include "editor/DAQAdapter.h"
#include "editor/MCTAdapter.h"

#include <QWidget>

#include <memory>
#include <vector>

class QRadioButton;
class QTableWidget;

namespace Tallix::qrt7700 {

class GridCellDelegate;
class GridRowError;

// The multi-channel trigger: how the conditions combine, and one grid row
// per analog channel with its condition, threshold and hysteresis. Shown
// afresh from the record each time, as a range changed on the channel page
// moves the volts its counts stand for.
class MCTPanel : public QWidget {
    Q_OBJECT
public:
    enum Column { Chan = 0, Apply = 1, Type = 2, Threshold = 3, Hysteresis = 4 };

    // The adapter and the record must outlive the panel.
    MCTPanel(vtx::qrt7700::DAQAdapter& adapter, vtx::qrt7700::USB2440QRTConfig& config, QWidget* parent = nullptr);

    QTableWidget* Grid() const { return m_grid; }
    // The error text of a grid row, empty when it has none.
    QString RowErrorText(int row) const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void Bind();
    void ShowSettings();
    void ShowRow(int row);
    void Commit(int row, int column, const QVariant& value);
    // A threshold inside the channel's range, a hysteresis that keeps its level there.
    QString Validate(int row, int column, const QString& text, QVariant& value);

    vtx::qrt7700::DAQAdapter& m_adapter;
    vtx::qrt7700::USB2440QRTConfig& m_config;
    std::vector<std::shared_ptr<vtx::qrt7700::MCTAdapter>> m_rows;
    std::vector<vtx::MCTType> m_types;
    QRadioButton* m_and = nullptr;
    QRadioButton* m_or = nullptr;
    QTableWidget* m_grid = nullptr;
    GridCellDelegate* m_delegate = nullptr;
    GridRowError* m_rowError = nullptr;
    bool m_bound = false;
    bool m_showing = false;
};

} // namespace Tallix::qrt7700

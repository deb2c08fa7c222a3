#pragma once

#include "logger/USB2440QRTConfig.h"

#include <QWidget>

#include <memory>

class QGroupBox;
class QRadioButton;
class QScrollArea;

namespace Tallix::qrt7700 {

class ChannelGrid;
class CIGridModel;
class GridRowError;

// The four counter inputs in three grids over the same rows: mode with option
// and tick size; index input and modulo counting; debouncing and edges. The
// "Format:" choice sets the output format of every counter and the base
// "Modulo N" is shown and typed in.
class CIPage : public QWidget {
    Q_OBJECT
public:
    explicit CIPage(std::shared_ptr<vtx::qrt7700::USB2440QRTConfig> config, QWidget* parent = nullptr);

    CIGridModel* Model() const { return m_model; }
    ChannelGrid* ModeGrid() const { return m_modeGrid; }
    ChannelGrid* IndexGrid() const { return m_indexGrid; }
    ChannelGrid* DebounceGrid() const { return m_debounceGrid; }
    QRadioButton* DecimalButton() const { return m_decimal; }
    QRadioButton* HexadecimalButton() const { return m_hexadecimal; }
    // The error text of a counter's row, empty when it has none.
    QString RowErrorText(int row) const;

    // All of the page's boxes, within its largest size.
    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void FormatChosen(vtx::eDIFormat format);
    void FitGroups();
    QString ValidateModuloN(int row, const QString& text);

    std::shared_ptr<vtx::qrt7700::USB2440QRTConfig> m_config;
    CIGridModel* m_model;
    vtx::eDIFormat m_format;
    QScrollArea* m_scroll;
    QGroupBox* m_settingsBox;
    QGroupBox* m_inputBox;
    ChannelGrid* m_modeGrid;
    ChannelGrid* m_indexGrid;
    ChannelGrid* m_debounceGrid;
    QRadioButton* m_decimal;
    QRadioButton* m_hexadecimal;
    GridRowError* m_rowError;
};

} // namespace Tallix::qrt7700

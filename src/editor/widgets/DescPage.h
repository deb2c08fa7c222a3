#pragma once

#include "logger/USB2440QRTConfig.h"
#include "ui/LocationItemAdapter.h"

#include <QWidget>

#include <vector>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;

namespace Tallix::qrt7700 {

// The first page of the settings editor: the logger model, the settings'
// name, their location, the notes and the logging options.
class DescPage : public QWidget {
    Q_OBJECT
public:
    // The record must outlive the page.
    DescPage(vtx::LocationItemAdapterPtr item, vtx::qrt7700::USB2440QRTConfig& config, QWidget* parent = nullptr);
    ~DescPage() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    struct Option {
        QCheckBox* box;
        bool (vtx::qrt7700::USB2440QRTConfig::*get)() const;
        void (vtx::qrt7700::USB2440QRTConfig::*set)(bool);
    };

    void Load();

    vtx::LocationItemAdapterPtr m_item;
    vtx::qrt7700::USB2440QRTConfig& m_config;
    QLineEdit* m_name = nullptr;
    QPlainTextEdit* m_notes = nullptr;
    std::vector<Option> m_options;
    bool m_loaded = false;
};

} // namespace Tallix::qrt7700

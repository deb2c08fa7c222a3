#pragma once

#include <QString>
#include <QWidget>

namespace Tallix {

// The frame of one step of the new-settings wizard: the step's panel, filling
// the frame, and the title the wizard shows in its caption. The frame owns
// the panel.
class NewConfigPage : public QWidget {
    Q_OBJECT
public:
    NewConfigPage(QWidget* mainPanel, const QString& title, QWidget* parent = nullptr);

    QWidget* MainPanel() const { return m_mainPanel; }
    const QString& Title() const { return m_title; }

private:
    QWidget* m_mainPanel;
    QString m_title;
};

} // namespace Tallix

#pragma once

#include <QLabel>

namespace Tallix {

// A one-line label that keeps its whole text but shows only what fits,
// cut at the end with an ellipsis, so a long path never widens its form.
class ElidedLabel : public QLabel {
    Q_OBJECT
public:
    explicit ElidedLabel(QWidget* parent = nullptr);

    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace Tallix

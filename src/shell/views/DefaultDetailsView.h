#pragma once

#include <QWidget>

namespace Tallix {

// The details pane's content while nothing is selected: a plain white panel
// with the program's faint picture in its middle.
class DefaultDetailsView : public QWidget {
    Q_OBJECT
public:
    explicit DefaultDetailsView(QWidget* parent = nullptr);
};

} // namespace Tallix

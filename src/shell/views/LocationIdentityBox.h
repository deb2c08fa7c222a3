#pragma once

#include <QGroupBox>

class QLabel;

namespace vtx {
class Location;
}

namespace Tallix {

// The rows "Location:", "Type:" and "Path:" that name a location at the top
// of its details view.
class LocationIdentityBox : public QGroupBox {
    Q_OBJECT
public:
    explicit LocationIdentityBox(QWidget* parent = nullptr);

    // Shows the location's name, kind and path.
    void Show(vtx::Location& location);

private:
    QLabel* m_name = nullptr;
    QLabel* m_type = nullptr;
    QLabel* m_path = nullptr;
};

} // namespace Tallix

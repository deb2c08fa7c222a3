#pragma once

#include <QWidget>

#include <memory>

namespace vtx {
class Location;
}

namespace Tallix {

class LocationIdentityBox;

// Details of an SD drive or a settings folder: its name, kind and path.
class LocationView : public QWidget {
    Q_OBJECT
public:
    explicit LocationView(std::shared_ptr<vtx::Location> location, QWidget* parent = nullptr);
    ~LocationView() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void Load();

    std::shared_ptr<vtx::Location> m_location;
    LocationIdentityBox* m_identity = nullptr;
    bool m_loaded = false;
};

} // namespace Tallix

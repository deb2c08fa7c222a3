#pragma once

#include <QWidget>

namespace Tallix {

// The first step of "SD Drive Selection": what to do before a drive can be
// picked, and why it matters.
class DeviceStorageNagPanel : public QWidget {
    Q_OBJECT
public:
    explicit DeviceStorageNagPanel(QWidget* parent = nullptr);
};

} // namespace Tallix

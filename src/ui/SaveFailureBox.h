#pragma once

class QWidget;

namespace vtx {

class LocationItemAdapter;

// Tells the user that an item could not be saved, naming it as messages do
// (a logger's settings with their logger) and giving the system's reason.
// The same box for every way a settings file is saved from the window.
class SaveFailureBox {
public:
    static void Show(QWidget* parent, const LocationItemAdapter& item);
};

} // namespace vtx

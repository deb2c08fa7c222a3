#pragma once

#include "locations/Prompter.h"
#include "ui/MessageBoxPrompter.h"

#include <QWidget>

#include <memory>

namespace TallixTest {

// The model's questions shown over the window, as the program shows them,
// for the life of the object.
class WindowPrompter {
public:
    explicit WindowPrompter(QWidget* window)
    {
        vtx::Prompter::Install(std::make_shared<Tallix::MessageBoxPrompter>(window));
    }
    ~WindowPrompter() { vtx::Prompter::Install(nullptr); }
    WindowPrompter(const WindowPrompter&) = delete;
    WindowPrompter& operator=(const WindowPrompter&) = delete;
};

} // namespace TallixTest

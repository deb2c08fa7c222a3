#pragma once

#include "locations/Prompter.h"

#include <QMessageBox>
#include <QPointer>
#include <QWidget>

namespace Tallix {

// Shows the model's questions and messages as message boxes on the
// user-interface thread. Asked from another thread (the conversion worker),
// it hands the box to the user-interface thread and waits for the answer
// there; only the asking thread waits, the interface stays live. The
// interface thread must therefore never wait for a thread that may ask.
class MessageBoxPrompter final : public vtx::Prompter {
public:
    explicit MessageBoxPrompter(QWidget* parent = nullptr);

    // The window the boxes are shown over; none shows them on their own.
    void Parent(QWidget* parent);

    bool AskYesNo(const std::string& text, const std::string& caption, Icon icon) override;
    bool AskYesNoDefaultNo(const std::string& text, const std::string& caption, Icon icon) override;
    void Message(const std::string& text, const std::string& caption, Icon icon) override;

private:
    bool Ask(const std::string& text, const std::string& caption, Icon icon,
             QMessageBox::StandardButton defaultButton);
    // Runs show on the user-interface thread and gives its result; false when
    // there is no application to show anything.
    template <class Show>
    bool OnUiThread(Show show);

    // Read and written on the user-interface thread only.
    QPointer<QWidget> m_parent;
};

} // namespace Tallix

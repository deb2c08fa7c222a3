#pragma once

#include <QApplication>
#include <QTimer>
#include <QWidget>

#include <functional>

namespace TallixTest {

// Hands the next modal window to look at, then closes it, so a test can go
// through code that opens a dialog or message box and waits for it.
inline void OnNextModalWindow(std::function<void(QWidget*)> look, int attemptsLeft = 200)
{
    QTimer::singleShot(10, [look = std::move(look), attemptsLeft]() mutable {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal && attemptsLeft > 0) {
            OnNextModalWindow(std::move(look), attemptsLeft - 1);
            return;
        }
        look(modal);
        if (modal)
            modal->close();
    });
}

} // namespace TallixTest

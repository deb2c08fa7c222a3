#pragma once

#include <QAbstractButton>
#include <QApplication>
#include <QList>
#include <QMessageBox>
#include <QPointer>
#include <QStringList>
#include <QTimer>
#include <QWidget>

#include <deque>
#include <functional>

namespace TallixTest {

// Answers the modal windows a test goes through, in the order they open, and
// keeps what each showed: its title, and a message box's text. A window the
// script has no answer for is closed, so an unexpected box fails the test
// instead of hanging it. An answer must close its window (or open the next).
class ModalScript {
public:
    using Answer = std::function<void(QWidget*)>;

    ModalScript()
    {
        m_timer.setInterval(10);
        QObject::connect(&m_timer, &QTimer::timeout, [this] { Look(); });
        m_timer.start();
    }

    void Then(Answer answer) { m_answers.push_back(std::move(answer)); }

    // Presses a message box's button.
    static Answer Press(QMessageBox::StandardButton button)
    {
        return [button](QWidget* window) {
            if (auto* box = qobject_cast<QMessageBox*>(window); box && box->button(button))
                box->button(button)->click();
            else
                window->close();
        };
    }

    QStringList titles;
    QStringList texts;
    bool Done() const { return m_answers.empty(); }

private:
    void Look()
    {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || !modal->isVisible())
            return;
        for (const QPointer<QWidget>& seen : m_seen) {
            if (seen == modal)
                return;
        }
        m_seen.append(modal);
        titles.append(modal->windowTitle());
        const auto* box = qobject_cast<QMessageBox*>(modal);
        texts.append(box ? box->text() : QString());
        Answer answer = m_answers.empty() ? Answer([](QWidget* window) { window->close(); }) : m_answers.front();
        if (!m_answers.empty())
            m_answers.pop_front();
        // Answered from a timer of its own: an answer that opens a window in
        // turn must not hold up this one, which looks for that window.
        QPointer<QWidget> window(modal);
        QTimer::singleShot(0, modal, [answer = std::move(answer), window] {
            if (window)
                answer(window);
        });
    }

    QTimer m_timer;
    std::deque<Answer> m_answers;
    QList<QPointer<QWidget>> m_seen;
};

} // namespace TallixTest

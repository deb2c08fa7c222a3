/*
 * Tests Tallix::MessageBoxPrompter. It checks that questions and messages asked from a worker
 * thread appear in a QMessageBox on the interface thread, that the chosen button comes back to the
 * caller, that prompt icons map to box icons, and that a long unbroken name wraps inside the box.
 * Answer registers a handler for the next modal window; the handler records what the box showed
 * and clicks one of its buttons. OnWorker runs a prompt on a std::thread while this thread spins a
 * QEventLoop, which gives the box a loop on the interface thread to appear in.
 */
#include "ui/MessageBoxPrompter.h"

#include "../shell/ModalWindow.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QEventLoop>
#include <QLabel>
#include <QScreen>
#include <QMessageBox>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <thread>

namespace {

// What the handler saw in the box. The fields stay at their defaults if no message box appeared,
// and `seen` is what tells the two cases apart.
struct SeenBox {
    bool seen = false;
    bool onUiThread = false;
    QString text;
    QString title;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
};

// Looks at the next message box, then presses its button of that kind.
void Answer(SeenBox& seen, QMessageBox::StandardButton button)
{
    TallixTest::OnNextModalWindow([&seen, button](QWidget* window) {
        auto* box = qobject_cast<QMessageBox*>(window);
        // Windows that are not message boxes are ignored and leave `seen` false.
        if (!box)
            return;
        seen.seen = true;
        seen.onUiThread = QThread::currentThread() == qApp->thread();
        seen.text = box->text();
        seen.title = box->windowTitle();
        seen.icon = box->icon();
        // If the box has no button of that kind, nothing is clicked.
        if (QAbstractButton* pressed = box->button(button))
            pressed->click();
    });
}

// Runs work on a thread of its own while the interface's event loop runs.
void OnWorker(const std::function<void()>& work)
{
    // The loop runs on the calling thread, which the tests use as the interface thread, so a
    // prompt that the worker sends there can be shown. `done` is atomic because the worker writes
    // it while the timer reads it. The 5 ms poll quits the loop once the work has returned, and
    // the thread is joined only after that.
    QEventLoop loop;
    std::atomic<bool> done = false;
    std::thread worker([&] {
        work();
        done = true;
    });
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (done)
            loop.quit();
    });
    poll.start(5);
    loop.exec();
    worker.join();
}

} // namespace

TEST(MessageBoxPrompterTest, AQuestionFromAWorkerIsAnsweredOnTheInterfaceThread)
{
    Tallix::MessageBoxPrompter prompter;
    SeenBox seen;
    Answer(seen, QMessageBox::Yes);
    bool answer = false;
    std::thread::id asker;
    OnWorker([&] {
        asker = std::this_thread::get_id();
        answer = prompter.AskYesNo("out.csv already exists.\n\nDo you want to replace and continue?",
                                   "out.csv Already Exists", vtx::Prompter::Icon::Question);
    });
    // A different thread id shows that the question really came from the worker thread.
    EXPECT_NE(asker, std::this_thread::get_id());
    EXPECT_TRUE(seen.seen);
    EXPECT_TRUE(seen.onUiThread);
    EXPECT_TRUE(answer);
    EXPECT_EQ(seen.text, QStringLiteral("out.csv already exists.\n\nDo you want to replace and continue?"));
    EXPECT_EQ(seen.title, QStringLiteral("out.csv Already Exists"));
    EXPECT_EQ(seen.icon, QMessageBox::Question);

    SeenBox refused;
    Answer(refused, QMessageBox::No);
    OnWorker([&] { answer = prompter.AskYesNo("Again?", "Question", vtx::Prompter::Icon::None); });
    EXPECT_TRUE(refused.seen);
    EXPECT_FALSE(answer);
}

TEST(MessageBoxPrompterTest, MessagesFromEitherThreadAndQuestionsOnTheInterfaceThread)
{
    QWidget window;
    Tallix::MessageBoxPrompter prompter(&window);

    SeenBox error;
    Answer(error, QMessageBox::Ok);
    OnWorker([&] {
        prompter.Message("Cannot open out.csv for writing.", "Cannot Open out.csv", vtx::Prompter::Icon::Error);
    });
    EXPECT_TRUE(error.onUiThread);
    EXPECT_EQ(error.title, QStringLiteral("Cannot Open out.csv"));
    EXPECT_EQ(error.icon, QMessageBox::Critical);

    SeenBox question;
    Answer(question, QMessageBox::No);
    // Here AskYesNo is called on the interface thread itself, with no worker involved.
    EXPECT_FALSE(prompter.AskYesNo("Do you want to save changes to \na.set?", "Save Changes...",
                                   vtx::Prompter::Icon::None));
    EXPECT_TRUE(question.onUiThread);
    EXPECT_EQ(question.text, QStringLiteral("Do you want to save changes to \na.set?"));
    EXPECT_EQ(question.icon, QMessageBox::NoIcon);

    SeenBox warning;
    Answer(warning, QMessageBox::Ok);
    prompter.Message("Careful", "Note", vtx::Prompter::Icon::Warning);
    EXPECT_EQ(warning.icon, QMessageBox::Warning);
}

TEST(MessageBoxPrompterTest, ALongNameWrapsInsideItsBox)
{
    QWidget window;
    Tallix::MessageBoxPrompter prompter(&window);
    // A single 253-character word has no spaces to break at, so the label can fit its width only
    // if the prompter wraps it in some other way.
    const QString name = QString(253, QLatin1Char('N'));
    const QString text = QStringLiteral("Do you want to save changes to \n%1?").arg(name);
    bool inside = false;
    QString shown;
    int lines = 0;
    TallixTest::OnNextModalWindow([&](QWidget* window) {
        auto* box = qobject_cast<QMessageBox*>(window);
        auto* label = box ? box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label")) : nullptr;
        if (!label)
            return;
        // The text as the label lays it out in its own width.
        const QRect room = label->contentsRect();
        // Lays out the label's text with word wrap inside the label's own content rectangle. The
        // text fits only if it is no wider than that rectangle, the box is no wider than the
        // screen's available width, and the label lies wholly inside the box.
        const QRect text = label->fontMetrics().boundingRect(room, Qt::TextWordWrap, label->text());
        inside = text.width() <= room.width() && box->width() <= box->screen()->availableGeometry().width()
            && box->rect().contains(QRect(label->mapTo(box, QPoint()), label->size()));
        // Any U+200B characters in the label are dropped before comparing, so the check holds
        // whether or not the label carries them.
        shown = label->text().remove(QChar(0x200B));
        // The number of wrapped lines is the laid-out height divided by the line spacing, and the
        // test expects at least 3.
        lines = text.height() / label->fontMetrics().lineSpacing();
        box->button(QMessageBox::No)->click();
    });
    EXPECT_FALSE(prompter.AskYesNo(text.toStdString(), "Save Changes...", vtx::Prompter::Icon::None));
    EXPECT_TRUE(inside);
    EXPECT_EQ(shown, text);
    EXPECT_GE(lines, 3);
}

/*
 * Turns the model's questions and messages into modal message boxes. Ask and Message convert the
 * texts to Qt strings on the calling thread, making the body text wrappable. They then hand
 * OnUiThread a lambda that builds and runs the box. OnUiThread runs it directly on the interface
 * thread, or blocks the caller until the interface thread has run it.
 */
#include "ui/MessageBoxPrompter.h"

#include "ui/FittedMessageBox.h"
#include "ui/StringConversion.h"
#include "ui/WrappableText.h"

#include <QCoreApplication>
#include <QMessageBox>
#include <QMetaObject>
#include <QThread>

namespace Tallix {

namespace {

// Icon::None, and any value outside the switch, ends with no icon.
QMessageBox::Icon BoxIcon(vtx::Prompter::Icon icon)
{
    switch (icon) {
    case vtx::Prompter::Icon::Question:
        return QMessageBox::Question;
    case vtx::Prompter::Icon::Information:
        return QMessageBox::Information;
    case vtx::Prompter::Icon::Warning:
        return QMessageBox::Warning;
    case vtx::Prompter::Icon::Error:
        return QMessageBox::Critical;
    case vtx::Prompter::Icon::None:
        break;
    }
    return QMessageBox::NoIcon;
}

} // namespace

MessageBoxPrompter::MessageBoxPrompter(QWidget* parent)
    : m_parent(parent)
{
}

void MessageBoxPrompter::Parent(QWidget* parent)
{
    m_parent = parent;
}

template <class Show>
bool MessageBoxPrompter::OnUiThread(Show show)
{
    QCoreApplication* app = QCoreApplication::instance();
    if (!app)
        return false;
    // On the interface thread a blocking queued call would wait on itself, so the box runs here
    // directly.
    if (QThread::currentThread() == app->thread())
        return show();
    bool result = false;
    // Blocks this thread until the box has been answered on the interface's.
    const bool delivered = QMetaObject::invokeMethod(
        app, [&] { result = show(); }, Qt::BlockingQueuedConnection);
    // When the call cannot be delivered, the answer counts as No.
    return delivered && result;
}

bool MessageBoxPrompter::AskYesNo(const std::string& text, const std::string& caption, Icon icon)
{
    // The two questions differ only in the default button, the one Enter picks.
    return Ask(text, caption, icon, QMessageBox::Yes);
}

bool MessageBoxPrompter::AskYesNoDefaultNo(const std::string& text, const std::string& caption, Icon icon)
{
    return Ask(text, caption, icon, QMessageBox::No);
}

bool MessageBoxPrompter::Ask(const std::string& text, const std::string& caption, Icon icon,
                             QMessageBox::StandardButton defaultButton)
{
    const QString boxText = WrappableText::Of(vtx::NetString(text));
    const QString boxCaption = vtx::NetString(caption);
    return OnUiThread([&] {
        FittedMessageBox box(BoxIcon(icon), boxCaption, boxText, QMessageBox::Yes | QMessageBox::No, m_parent);
        box.setDefaultButton(defaultButton);
        return box.exec() == QMessageBox::Yes;
    });
}

void MessageBoxPrompter::Message(const std::string& text, const std::string& caption, Icon icon)
{
    const QString boxText = WrappableText::Of(vtx::NetString(text));
    const QString boxCaption = vtx::NetString(caption);
    // A plain message has no answer; returning true only satisfies OnUiThread's bool result.
    OnUiThread([&] {
        FittedMessageBox box(BoxIcon(icon), boxCaption, boxText, QMessageBox::Ok, m_parent);
        box.exec();
        return true;
    });
}

} // namespace Tallix

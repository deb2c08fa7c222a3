#pragma once

#include <QCoreApplication>
#include <QMetaObject>
#include <QTest>

#include <memory>

namespace TallixTest {

// Waits until every event posted before the call has been handled, in any
// event loop (a message box's too). What those events would cause has
// happened by then, so a test can see that something did not happen without
// waiting a fixed time. False when they were not handled in time.
inline bool PostedEventsHandled(int timeoutMs = 5000)
{
    const auto reached = std::make_shared<bool>(false);
    QMetaObject::invokeMethod(QCoreApplication::instance(), [reached] { *reached = true; }, Qt::QueuedConnection);
    return QTest::qWaitFor([reached] { return *reached; }, timeoutMs);
}

} // namespace TallixTest

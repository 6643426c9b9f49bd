#include "platform/qt/QtClock.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>
#include <chrono>
#include <cmath>
#include <thread>

namespace vq {

QtClock::QtClock() { elapsed_.start(); }

double QtClock::Now() { return static_cast<double>(elapsed_.nsecsElapsed()) / 1e9; }

void QtClock::WaitUntil(double deadline) {
    const double remaining = deadline - Now();
    if (remaining <= 0) return;
    // A nested loop that the timer ends: events are handled while it runs, and the thread sleeps
    // between them.
    QEventLoop loop;
    QTimer timer;
    timer.setSingleShot(true);
    timer.setTimerType(Qt::PreciseTimer);
    QObject::connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
    timer.start(static_cast<int>(std::ceil(remaining * 1000.0)));
    loop.exec();
    // Once the application is quitting a nested loop returns at once; sleep instead of letting the
    // caller's wait loop spin until its deadline.
    if (timer.isActive()) std::this_thread::sleep_for(std::chrono::milliseconds(10));
}

void QtClock::WaitForEvents() { QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents); }

}  // namespace vq

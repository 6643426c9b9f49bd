#include "platform/qt/QtClock.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>
#include <cmath>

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
}

void QtClock::WaitForEvents() { QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents); }

}  // namespace vq

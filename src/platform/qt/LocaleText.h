#pragma once

#include <QDate>
#include <QString>
#include <QTime>

namespace vq::platform {

// Dates and times as the system's regional settings write them: the short date format, and the long
// time format without a time zone (the desktop's own long time carries none).
[[nodiscard]] QString ShortDateText(const QDate& date);
[[nodiscard]] QString LongTimeText(const QTime& time);

}  // namespace vq::platform

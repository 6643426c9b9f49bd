#include "platform/qt/LocaleText.h"

#include <QLocale>
#include <QRegularExpression>

namespace vq::platform {

QString ShortDateText(const QDate& date) {
    return QLocale().toString(date, QLocale::ShortFormat);
}

QString LongTimeText(const QTime& time) {
    // The zone goes with what only frames or leads it in: " (t)", " [t]", ", t".
    static const QRegularExpression zone(QStringLiteral("\\s*(\\(t+\\)|\\[t+\\]|,?\\s*t+)\\s*"));
    QString format = QLocale().timeFormat(QLocale::LongFormat);
    format.replace(zone, QStringLiteral(" "));
    // The locale's own words for the morning and afternoon, and its digits, as in the date.
    return QLocale().toString(time, format.trimmed());
}

}  // namespace vq::platform

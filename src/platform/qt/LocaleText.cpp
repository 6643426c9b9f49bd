#include "platform/qt/LocaleText.h"

#include <QLocale>

namespace vq::platform {

QString ShortDateText(const QDate& date) {
    return QLocale().toString(date, QLocale::ShortFormat);
}

QString LongTimeText(const QTime& time) {
    QString format = QLocale().timeFormat(QLocale::LongFormat);
    format.remove(QLatin1Char('t'));
    return time.toString(format.trimmed());
}

}  // namespace vq::platform

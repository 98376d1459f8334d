#include "date_text.h"

namespace {
const QString kPattern = QStringLiteral("yyyy-MM-dd HH:mm:ss");
}  // namespace

bool holdsWallClock(const QDateTime& date)
{
    return date.timeSpec() == Qt::LocalTime && date.date().isValid() && date.time().isValid();
}

QString dateText(const QDateTime& date)
{
    // Digits only in this pattern, so Qt's formatter gives the same text as the POSIX locale.
    if (holdsWallClock(date))
        return date.date().toString(QStringLiteral("yyyy-MM-dd ")) + date.time().toString(QStringLiteral("HH:mm:ss"));
    return date.toLocalTime().toString(kPattern);
}

bool sameDate(const QDateTime& a, const QDateTime& b)
{
    if (a.timeSpec() == Qt::LocalTime && b.timeSpec() == Qt::LocalTime)
        return a.date() == b.date() && a.time() == b.time();
    return a == b;
}

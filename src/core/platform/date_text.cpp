#include "date_text.h"

QString dateText(const QDateTime& date)
{
    // Digits only in this pattern, so Qt's formatter gives the same text as the POSIX locale.
    return date.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

#pragma once
// The one date text of bin cells and interchange files.
#include <QDateTime>
#include <QString>

// "yyyy-MM-dd HH:mm:ss" in local time, digits only, the same in every locale.
QString dateText(const QDateTime& date);

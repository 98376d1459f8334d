#pragma once
// The one date text of bin cells and interchange files.
#include <QDateTime>
#include <QString>

// "yyyy-MM-dd HH:mm:ss", digits only, the same in every locale. A date without a zone of its own
// (local time) reads as the file holds it, also a time the local zone skips at a change to summer
// time; a date with a zone reads in local time.
QString dateText(const QDateTime& date);

// The date and time of day a date without a zone holds: Qt calls one the local zone skips
// invalid, but keeps both parts as they were given.
bool holdsWallClock(const QDateTime& date);

// Two dates the same: as wall clocks where both are without a zone (every date a zone skips is
// invalid to Qt, and so equal to every other), as instants otherwise.
bool sameDate(const QDateTime& a, const QDateTime& b);

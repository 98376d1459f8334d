#pragma once
// Path helpers on clean absolute paths: plain text work, nothing is read from the disk.
#include <QString>

namespace PathText {
QString lastComponent(const QString& path);
QString parent(const QString& path);
QString extension(const QString& name);         // text after the last ".", "" when none
QString withoutExtension(const QString& name);  // name less ".ext"
// Absolute, with no empty, "." or ".." component and no trailing "/": a path standardized() keeps.
bool isCleanAbsolute(QStringView path);
QString standardized(const QString& path);  // absolute and clean; a clean path comes back as it is
// The length of the folder part ("/" included) that `from` and `to` share when both lie directly
// in one folder under names of their own (a rename within the folder); 0 for any other pair.
qsizetype sharedFolder(const QString& from, const QString& to);
}  // namespace PathText

#pragma once
#include <QString>
#include <optional>

// Why a proposed file name can't be used.
enum class NameProblem : quint8 { empty, slash, invalidCharacter, tooLong, hidden };

// Nothing when the proposed name can be used.
std::optional<NameProblem> nameProblem(const QString& proposed, const QString& current);
// The problem said in the current interface language.
QString nameProblemText(NameProblem problem);
// Why a proposed file name can't be used, in the current interface language; nothing when it can.
std::optional<QString> validateNewName(const QString& proposed, const QString& current);
// True when both paths denote the same file system object: the same device and inode, or two
// spellings of one entry on a volume that ignores case (SafeMove::sameItem).
bool isSameFile(const QString& a, const QString& b);

/*
 * Checks a proposed file name against the current name and reports the first problem found, either
 * as a NameProblem or as text in the current interface language. The checks run in a fixed order,
 * so a name with several problems reports only the earliest. The byte limit is counted in UTF-8.
 */
#include "model/name_validation.h"

#include "platform/lang.h"
#include "platform/safe_move.h"

namespace {

// Counts the UTF-8 bytes the text would take without converting it. For example, "é" counts 2
// bytes and an emoji written as a surrogate pair counts 4.
qsizetype utf8Length(const QString& s)
{
    qsizetype bytes = 0;
    for (qsizetype i = 0; i < s.size(); ++i) {
        const char16_t c = s.at(i).unicode();
        if (c < 0x80)
            bytes += 1;
        else if (c < 0x800)
            bytes += 2;
        else if (QChar::isHighSurrogate(c) && i + 1 < s.size() && QChar::isLowSurrogate(s.at(i + 1).unicode()))
            bytes += 4, ++i;
        else
            bytes += 3;  // a lone surrogate is written as the replacement character
    }
    return bytes;
}

}  // namespace

std::optional<NameProblem> nameProblem(const QString& proposed, const QString& current)
{
    // "." and ".." count as empty because both name existing directory entries rather than a new
    // name.
    if (proposed.isEmpty() || proposed == QLatin1String(".") || proposed == QLatin1String(".."))
        return NameProblem::empty;
    if (proposed.contains(u'/'))
        return NameProblem::slash;
    if (proposed.contains(QChar(0)))
        return NameProblem::invalidCharacter;
    // A limit of under 256 bytes means 255 bytes pass and 256 fail, whatever the number of
    // characters.
    if (utf8Length(proposed) >= 256)
        return NameProblem::tooLong;
    // A leading dot is allowed only when the current name already starts with one, so an already
    // hidden file may stay hidden.
    if (proposed.startsWith(u'.') && !current.startsWith(u'.'))
        return NameProblem::hidden;
    return std::nullopt;
}

QString nameProblemText(NameProblem problem)
{
    switch (problem) {
    case NameProblem::empty: return L("the new name is empty", "新名称为空");
    case NameProblem::slash: return L("“/” isn't allowed in a file name", "文件名不能包含“/”");
    case NameProblem::invalidCharacter: return L("the new name contains an invalid character", "新名称含有无效字符");
    case NameProblem::tooLong: return L("the new name is too long", "新名称过长");
    case NameProblem::hidden: return L("a name starting with “.” would hide the file", "以“.”开头的名称会让文件被隐藏");
    }
    // Every case returns inside the switch, so this is reached only for a value outside the enum.
    return {};
}

std::optional<QString> validateNewName(const QString& proposed, const QString& current)
{
    if (const std::optional<NameProblem> problem = nameProblem(proposed, current))
        return nameProblemText(*problem);
    return std::nullopt;
}

bool isSameFile(const QString& a, const QString& b)
{
    // Comparing the two strings would miss two spellings of one entry; this comparison goes to the
    // file system.
    return SafeMove::sameItem(a, b);
}

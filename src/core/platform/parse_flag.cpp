/*
 * Reads a cell's text as a flag by trimming it by hand and matching the lower-cased rest against
 * the false words.
 */
#include "parse_flag.h"

namespace {
bool isTrimmed(QChar c)
{
    // A line break is neither, so "0\n" keeps it and reads true.
    return c == QLatin1Char('\t') || c.category() == QChar::Separator_Space;
}
}  // namespace

bool parseFlag(const QString& text)
{
    qsizetype begin = 0, end = text.size();
    while (begin < end && isTrimmed(text[begin]))
        ++begin;
    while (end > begin && isTrimmed(text[end - 1]))
        --end;
    const QString t = text.mid(begin, end - begin).toLower();
    return !(t.isEmpty() || t == QLatin1String("0") || t == QLatin1String("false") || t == QLatin1String("no")
             || t == QLatin1String("off"));
}

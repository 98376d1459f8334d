/*
 * Counts user-perceived characters and finds where the n-th one starts, skipping
 * QTextBoundaryFinder for ASCII text without CR, where each UTF-16 unit is one cluster.
 */
#include "graphemes.h"

#include <QTextBoundaryFinder>
#include <algorithm>

namespace {

bool plainAscii(const QString& s)
{
    // Without CR every ASCII character is a cluster of its own.
    for (QChar c : s)
        if (c.unicode() >= 0x80 || c == u'\r')
            return false;
    return true;
}

}  // namespace

qsizetype graphemeCount(const QString& s)
{
    if (plainAscii(s))
        return s.size();
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, s);
    qsizetype count = 0;
    // Each boundary after the start closes one cluster, so an empty text counts 0.
    while (finder.toNextBoundary() >= 0)
        ++count;
    return count;
}

qsizetype graphemeOffset(const QString& s, qsizetype n)
{
    if (n <= 0)
        return 0;
    if (plainAscii(s))
        return std::min(n, s.size());
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, s);
    qsizetype offset = 0;
    for (qsizetype i = 0; i < n; ++i) {
        const qsizetype next = finder.toNextBoundary();
        // When n exceeds the clusters, offset stays at the last boundary, the text's end.
        if (next < 0)
            break;
        offset = next;
    }
    return offset;
}

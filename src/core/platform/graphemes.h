#pragma once
// Lengths of texts in user-perceived characters (grapheme clusters), as a name's length is
// counted for the user.
#include <QString>

// Number of user-perceived characters.
qsizetype graphemeCount(const QString& s);
// UTF-16 offset where the n-th user-perceived character starts (clamped to 0 … size).
qsizetype graphemeOffset(const QString& s, qsizetype n);

#pragma once
// The names Apply carries out, and where it asks for them when its caller hands none. They are
// worked out above the renamer, which takes them as they come and never asks how.
#include <QList>
#include <QSet>
#include <QString>
#include <QUuid>

// The new names a check worked out, row for row in the list's order, and the rows it gave up on
// because the find rule's regular expression ran out of time on them or on the list (those keep
// their names).
struct PreviewNames {
    QList<QString> names;
    QList<qsizetype> tooSlow;
};

class NameSource {
public:
    virtual ~NameSource() = default;

    // The new names of the listed items as the rules give them now, for `selection`.
    virtual PreviewNames namesNow(const QSet<QUuid>& selection) const = 0;
};

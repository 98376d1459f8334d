#include "model/move.h"

#include "platform/path_text.h"

#include <QDir>
#include <QHash>
#include <QSet>
#include <QVarLengthArray>

namespace {

// Where each listed path sits in the URL array, and every folder above a listed path.
class RemapIndex {
public:
    explicit RemapIndex(const QStringList& urls) { rebuild(urls); }

    void rebuild(const QStringList& urls)
    {
        m_first.clear();
        m_first.reserve(urls.size());
        m_next = QList<int>(urls.size(), -1);
        m_ancestors.clear();
        m_lastFolder.clear();
        for (int i = 0; i < urls.size(); ++i)
            add(urls[i], i);
    }
    bool isAncestor(const QString& path) const { return m_ancestors.contains(path); }
    // The positions listed at `path`, which from now on hold nothing.
    QVarLengthArray<int, 4> take(const QString& path)
    {
        QVarLengthArray<int, 4> out;
        const auto it = m_first.constFind(path);
        if (it == m_first.cend())
            return out;
        for (int i = *it; i >= 0; i = m_next[i])
            out << i;
        m_first.erase(it);
        return out;
    }
    void add(const QString& path, int position)
    {
        const auto it = m_first.find(path);
        m_next[position] = it == m_first.end() ? -1 : *it;
        m_first[path] = position;
        addAncestors(path);
    }

private:
    void addAncestors(const QString& path)
    {
        // Listed paths come folder by folder: the folder just seen has its ancestors in already.
        const qsizetype slash = path.lastIndexOf('/');
        if (slash > 0 && !path.endsWith('/') && QStringView(path).first(slash) == m_lastFolder)
            return;
        QString folder = PathText::parent(path);
        m_lastFolder = folder;
        while (folder != QLatin1String("/") && folder != QLatin1String(".") && !m_ancestors.contains(folder)) {
            m_ancestors.insert(folder);
            folder = PathText::parent(folder);
        }
    }

    QHash<QString, int> m_first;  // path -> a position holding it
    QList<int> m_next;            // position -> the next position holding the same path, or -1
    QSet<QString> m_ancestors;
    QString m_lastFolder;
};

}  // namespace

namespace PathRemap {

namespace {
// An absolute path with no empty, "." or ".." component and no trailing "/": what cleaning gives.
bool isClean(QStringView path)
{
    const qsizetype n = path.size();
    if (n == 1)
        return true;
    if (path.back() == u'/')
        return false;
    // One pass: every "/" must start a component that is neither empty, "." nor "..". The last
    // character is no "/", so one always follows.
    const char16_t* c = path.utf16();
    for (qsizetype i = qsizetype(path.indexOf(u'/')); i >= 0 && i + 1 < n; ++i) {
        if (c[i] != u'/')
            continue;
        if (c[i + 1] == u'/')
            return false;
        if (c[i + 1] != u'.')
            continue;
        qsizetype end = i + 2;  // past "." or, with a second dot, past ".."
        if (end < n && c[end] == u'.')
            ++end;
        if (end == n || c[end] == u'/')
            return false;
    }
    return true;
}
}  // namespace

QString clean(const QString& path)
{
    // Listed paths are clean already; they are handed back as they are, without a copy.
    if (path.startsWith('/'))
        return isClean(path) ? path : QDir::cleanPath(path);
    return PathText::standardized(path);
}

namespace {
bool isStrictlyInside(const QString& path, const QString& folder)
{
    if (folder == QLatin1String("/"))
        return path.size() > 1 && path.startsWith('/');
    return path.size() > folder.size() && path.startsWith(folder) && path.at(folder.size()) == '/';
}
}  // namespace

QString remapUnderRenamedFolder(const QString& path, const MoveBatch& moves)
{
    QString r = clean(path);
    for (const Move& m : moves) {
        const QString f = clean(m.from);
        const QString t = clean(m.to);
        if (r == f)
            r = t;
        else if (isStrictlyInside(r, f))
            r = clean(t + '/' + r.mid(f == QLatin1String("/") ? 1 : f.size() + 1));
    }
    return r;
}

}  // namespace PathRemap

QStringList remapMovedURLs(const QStringList& urls, const MoveBatch& moves)
{
    // Every view of files hears of every batch; most hold no path at all.
    if (urls.isEmpty())
        return {};
    QStringList out;
    out.reserve(urls.size());
    for (const QString& u : urls)
        out << PathRemap::clean(u);
    RemapIndex index(out);
    for (const Move& m : moves) {
        const QString from = PathRemap::clean(m.from);
        if (index.isAncestor(from)) {
            for (QString& u : out)
                u = PathRemap::remapUnderRenamedFolder(u, {m});
            index.rebuild(out);
            continue;
        }
        const QVarLengthArray<int, 4> moved = index.take(from);
        if (moved.isEmpty())
            continue;
        const QString to = PathRemap::clean(m.to);
        for (int i : moved) {
            out[i] = to;
            index.add(to, i);
        }
    }
    return out;
}

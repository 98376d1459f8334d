#include "model/move.h"

#include "model/path_remap.h"
#include "platform/path_text.h"

#include <QHash>
#include <QSet>
#include <QVarLengthArray>

#include <algorithm>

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

QStringList remapMovedURLs(const QStringList& urls, const MoveBatch& moves)
{
    // Every view of files hears of every batch; most hold no path at all.
    if (urls.isEmpty())
        return {};
    QStringList out;
    out.reserve(urls.size());
    for (const QString& u : urls)
        out << PathText::standardized(u);
    RemapIndex index(out);
    for (const Move& m : moves) {
        const QString from = PathText::standardized(m.from);
        if (index.isAncestor(from)) {
            for (QString& u : out)
                u = PathRemap::remapUnderRenamedFolder(u, {m});
            index.rebuild(out);
            continue;
        }
        const QVarLengthArray<int, 4> moved = index.take(from);
        if (moved.isEmpty())
            continue;
        const QString to = PathText::standardized(m.to);
        for (int i : moved) {
            out[i] = to;
            index.add(to, i);
        }
    }
    return out;
}

MoveBatch movesOfFiles(const MoveBatch& moves)
{
    struct Chain {
        Move move;
        qsizetype last = 0;  // the chain's last move in `moves`
    };
    QList<Chain> chains;
    chains.reserve(moves.size());
    QHash<QString, qsizetype> endingAt;  // where a file is now -> its chain
    endingAt.reserve(moves.size());
    for (qsizetype i = 0; i < moves.size(); ++i) {
        const Move& m = moves[i];
        const auto it = endingAt.constFind(m.from);
        if (it == endingAt.cend()) {
            endingAt.insert(m.to, chains.size());
            chains.append({m, i});
            continue;
        }
        const qsizetype c = *it;
        endingAt.erase(it);
        chains[c].move.to = m.to;
        chains[c].last = i;
        endingAt.insert(m.to, c);
    }
    std::stable_sort(chains.begin(), chains.end(), [](const Chain& a, const Chain& b) { return a.last < b.last; });
    MoveBatch out;
    out.reserve(chains.size());
    for (const Chain& c : std::as_const(chains))
        out << c.move;
    return out;
}

MoveBatch renamedFiles(const MoveBatch& moves)
{
    MoveBatch out = movesOfFiles(moves);
    out.removeIf([](const Move& m) { return m.from == m.to; });
    return out;
}

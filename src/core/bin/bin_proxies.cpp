/*
 * Pairs bin rows with proxy files by base name. It builds a map from lower-cased
 * name-less-extension to proxy path out of the chosen files and folders, then looks up each row's
 * name in it. All matches are written into the two proxy columns in a single editRows call after
 * one tool snapshot, and the status reports how many paired.
 */
#include "bin_proxies.h"

#include "bin/bin_controller.h"
#include "model/file_item.h"
#include "model/path_remap.h"
#include "model/status_line.h"
#include "platform/lang.h"

#include <QDir>
#include <QFileInfo>

QString proxyMatchKey(const QString& fileName)
{
    return PathText::withoutExtension(fileName).toLower();
}

QHash<QString, QString> proxyMap(const QStringList& chosen)
{
    QHash<QString, QString> map;
    for (const QString& path : chosen) {
        // A chosen path that is not a folder, including one that does not exist, is taken as a
        // proxy itself.
        if (!QFileInfo(path).isDir()) {
            map.insert(proxyMatchKey(PathText::lastComponent(path)), path);
            continue;
        }
        const QDir dir(path);
        // Sorted, so that which of two same-named proxies wins does not depend on the disk.
        for (const QString& entry : dir.entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot, QDir::Name))
            if (!entry.startsWith(u'.'))
                map.insert(proxyMatchKey(entry), dir.filePath(entry));
    }
    return map;
}

void BinProxies::pairProxies(const QStringList& chosen)
{
    if (chosen.isEmpty())
        return;
    const QHash<QString, QString> map = proxyMap(chosen);
    // Both columns are added before any matching, so they appear in the table even when nothing
    // pairs.
    QStringList cols = m_bin.customCols();
    for (const QString& name : {QStringLiteral("Proxy"), QStringLiteral("Proxy Path")})
        if (!cols.contains(name))
            cols.append(name);
    if (cols != m_bin.customCols())
        m_bin.setCustomCols(cols);

    QList<QPair<int, QString>> pairs;
    const QList<BinRow>& rows = m_bin.rows();
    for (int i = 0; i < rows.size(); ++i) {
        const auto proxy = map.constFind(proxyMatchKey(rows[i].name));
        if (proxy == map.cend())
            continue;
        // Both paths are compared after PathText::standardized, so a row whose own file is the
        // matched path is skipped.
        if (rows[i].url && PathText::standardized(*rows[i].url) == PathText::standardized(*proxy))
            continue;
        pairs.append({i, *proxy});
    }
    if (!pairs.isEmpty()) {
        // The snapshot is taken before the edit so the whole pairing undoes as one step; no
        // snapshot is taken when nothing pairs.
        m_bin.pushToolSnapshot();
        m_bin.editRows([&](QList<BinRow>& all) {
            QList<int> changed;
            for (const auto& [i, proxy] : pairs) {
                all[i].setValue(PathText::lastComponent(proxy), QStringLiteral("custom:Proxy"));
                all[i].setValue(proxy, QStringLiteral("custom:Proxy Path"));
                changed.append(i);
            }
            // Returns the indices written so the bin knows which rows changed.
            return changed;
        });
    }
    // The count is reported even when it is zero.
    m_status.sayStatus([n = QString::number(pairs.size())] {
        return L("Paired ", "已配对 ") + n + L(" proxy file(s).", " 个代理文件。");
    });
}

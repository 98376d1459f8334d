#include "platform/path_text.h"

#include <QDir>
#include <QFileInfo>

QString PathText::lastComponent(const QString& path)
{
    QString p = path;
    while (p.size() > 1 && p.endsWith('/'))
        p.chop(1);
    const qsizetype slash = p.lastIndexOf('/');
    return slash < 0 ? p : p.mid(slash + 1);
}

QString PathText::parent(const QString& path)
{
    QString p = path;
    while (p.size() > 1 && p.endsWith('/'))
        p.chop(1);
    const qsizetype slash = p.lastIndexOf('/');
    if (slash < 0)
        return QStringLiteral(".");
    return slash == 0 ? QStringLiteral("/") : p.left(slash);
}

qsizetype PathText::sharedFolder(const QString& from, const QString& to)
{
    const qsizetype slash = from.lastIndexOf(u'/');
    if (slash < 0 || from.size() == slash + 1 || to.size() <= slash + 1 || to.at(slash) != u'/'
        || QStringView(to).first(slash) != QStringView(from).first(slash) || to.indexOf(u'/', slash + 1) >= 0)
        return 0;
    return slash + 1;
}

QString PathText::extension(const QString& name)
{
    const qsizetype dot = name.lastIndexOf('.');
    // A leading dot (".profile") is a hidden name, not an extension.
    if (dot <= 0)
        return {};
    return name.mid(dot + 1);  // "" for a trailing dot
}

QString PathText::withoutExtension(const QString& name)
{
    const qsizetype dot = name.lastIndexOf('.');
    // A trailing dot is no extension and stays with the stem: stem + "." + ext must give the
    // name back, or "clip." would be renamed "clip" with no rule on.
    if (dot <= 0 || dot == name.size() - 1)
        return name;
    return name.left(dot);
}

namespace {

// Absolute, no empty, "." or ".." component and no trailing "/": what cleaning would give back.
bool isCleanAbsolute(QStringView path)
{
    if (path.isEmpty() || path[0] != u'/')
        return false;
    if (path.size() == 1)
        return true;
    if (path.back() == u'/')
        return false;
    qsizetype start = 1;  // of the current component
    for (qsizetype i = 1; i <= path.size(); ++i) {
        if (i < path.size() && path[i] != u'/')
            continue;
        const qsizetype length = i - start;
        if (length == 0 || (length == 1 && path[start] == u'.')
            || (length == 2 && path[start] == u'.' && path[start + 1] == u'.'))
            return false;
        start = i + 1;
    }
    return true;
}

}  // namespace

QString PathText::standardized(const QString& path)
{
    // Listing a folder standardizes every path in it: a clean one is kept as it is (and shared).
    if (isCleanAbsolute(path))
        return path;
    return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

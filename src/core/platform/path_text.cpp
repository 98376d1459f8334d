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

bool PathText::isCleanAbsolute(QStringView path)
{
    const qsizetype n = path.size();
    if (n == 0 || path.front() != u'/')
        return false;
    if (n == 1)
        return true;
    if (path.back() == u'/')
        return false;
    // One pass: every "/" must start a component that is neither empty, "." nor "..". The last
    // character is no "/", so one always follows.
    const char16_t* c = path.utf16();
    for (qsizetype i = 0; i + 1 < n; ++i) {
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

QString PathText::standardized(const QString& path)
{
    // Listed paths are clean already: they are handed back as they are (and shared), without a copy.
    if (isCleanAbsolute(path))
        return path;
    if (path.startsWith(u'/'))
        return QDir::cleanPath(path);
    return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

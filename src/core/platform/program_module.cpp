/*
 * Finds a module beside the running program's file and resolves one symbol from it; the header's
 * table() builds on entry() to check the build's version.
 */
#include "program_module.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLibrary>

namespace ProgramModule {

QString pathOf(const QString& fileName)
{
    // /proc/self/exe names the executable itself, so the working folder plays no part.
    const QString programDir = QFileInfo(QFile::symLinkTarget(QStringLiteral("/proc/self/exe"))).absolutePath();
    for (const QString& dir : {programDir, QDir::cleanPath(programDir + QStringLiteral("/.."))})
        if (QFileInfo::exists(dir + u'/' + fileName))
            return dir + u'/' + fileName;
    return {};
}

void* entry(const QString& fileName, const char* symbol, QString* error)
{
    const QString path = pathOf(fileName);
    if (path.isEmpty()) {
        *error = fileName + QStringLiteral(" is not beside the program");
        return nullptr;
    }
    QLibrary library(path);
    library.setLoadHints(QLibrary::ResolveAllSymbolsHint);
    // A QLibrary object leaves its library loaded when destroyed, so the pointer outlives
    // `library`.
    void* found = reinterpret_cast<void*>(library.resolve(symbol));
    if (!found)
        *error = library.errorString();
    return found;
}

}  // namespace ProgramModule

#include "single_instance.h"

#include <QDir>
#include <QFileInfo>
#include <unistd.h>

SingleInstance::SingleInstance(QObject* parent, const QString& path) : QObject(parent), m_path(path) {}

QString SingleInstance::socketPath()
{
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && QDir(runtime).exists())
        return QDir(runtime).filePath(QStringLiteral("brindlecove.sock"));
    return QDir(QDir::tempPath()).filePath(QStringLiteral("brindlecove-%1.sock").arg(getuid()));
}

SingleInstance::HandOff SingleInstance::handOff(const QStringList& paths, int waitMs, const QString& path)
{
    // Most launches find no socket; a look at the folder is cheaper than a socket that fails.
    if (!QFileInfo::exists(path))
        return HandOff::nobodyListening;
    const NetworkModule::Table* network = NetworkModule::table();
    if (!network)
        return HandOff::nobodyListening;  // this launch opens its own window
    return network->handOff(paths, waitMs, path);
}

bool SingleInstance::listen()
{
    const NetworkModule::Table* network = NetworkModule::table();
    return network && network->listen(m_path, this, [this](const QStringList& paths) { emit pathsReceived(paths); });
}

// Part of the core, not of the module: finds and loads the module once per process.
#include "network_module.h"

#include "platform/program_module.h"

#include <atomic>

namespace NetworkModule {

namespace {

const QString kFileName = QStringLiteral("libbrindlecove_network.so");

std::atomic<const Table*> loadedTable{nullptr};

const Table* load()
{
    QString error;
    const Table* found = ProgramModule::table<Table>(kFileName, "brindlecove_network_module", version, &error);
    if (!found)
        qWarning("network support could not be loaded: %s", qPrintable(error));
    return found;
}

}  // namespace

const Table* table()
{
    // The first caller loads it while any other thread waits.
    static const Table* once = [] {
        const Table* t = load();
        loadedTable.store(t);
        return t;
    }();
    return once;
}

const Table* tableIfLoaded()
{
    return loadedTable.load();
}

}  // namespace NetworkModule

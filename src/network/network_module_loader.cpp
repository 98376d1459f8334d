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
    using Entry = const Table* (*)();
    const auto entry = reinterpret_cast<Entry>(ProgramModule::entry(kFileName, "brindlecove_network_module", &error));
    const Table* found = entry ? entry() : nullptr;
    if (found && found->version != version) {
        error = ProgramModule::pathOf(kFileName) + QStringLiteral(" belongs to another build");
        found = nullptr;
    }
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

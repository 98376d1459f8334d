// Part of the core, not of the module: finds and loads the module once per process.
#include "media_module.h"

#include "platform/lang.h"
#include "platform/program_module.h"

namespace MediaModule {

namespace {

const QString kFileName = QStringLiteral("libbrindlecove_media.so");

struct Loaded {
    const Table* table = nullptr;
    QString error;
};

Loaded load()
{
    QString error;
    const Table* table = ProgramModule::table<Table>(kFileName, "brindlecove_media_module", version, &error);
    return {table, table ? QString() : error};
}

const Loaded& loaded()
{
    // The first caller loads it while any other thread waits.
    static const Loaded once = [] {
        Loaded l = load();
        if (!l.table)
            qWarning("media support could not be loaded: %s", qPrintable(l.error));
        return l;
    }();
    return once;
}

}  // namespace

const Table* table()
{
    return loaded().table;
}

QString unavailableReason()
{
    return L("media support could not be loaded (%1)", "无法加载媒体支持（%1）").arg(loaded().error);
}

}  // namespace MediaModule

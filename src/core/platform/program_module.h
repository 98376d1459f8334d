#pragma once
// The module the program loads on first use from beside itself (the media module):
// finding the file and reaching its one exported entry.
#include <QString>

namespace ProgramModule {

// The module's path beside the program, or, in the build tree, one folder above it (where the
// tests and benchmarks run); empty when neither holds it.
QString pathOf(const QString& fileName);

// Loads the module with every symbol bound at once (so a module the program can't serve fails
// here, not part-way through a call) and returns its entry; nullptr with `error` set when the
// module is missing or lacks the entry. The module stays loaded until the process ends.
void* entry(const QString& fileName, const char* symbol, QString* error);

// The table the module's entry gives, when it is the `version` this build expects; else nullptr
// with `error` set. `Table` begins with its `int version`.
template <typename Table> const Table* table(const QString& fileName, const char* symbol, int version, QString* error)
{
    using Entry = const Table* (*)();
    const auto found = reinterpret_cast<Entry>(entry(fileName, symbol, error));
    if (!found)
        return nullptr;
    const Table* table = found();
    if (table->version != version) {
        *error = pathOf(fileName) + QStringLiteral(" belongs to another build");
        return nullptr;
    }
    return table;
}

}  // namespace ProgramModule

#pragma once
// What the folder watch watches, and how many files it has renamed.
#include <QString>
#include <optional>

struct FolderWatchState {
    std::optional<QString> watchFolder;
    int watchCount = 0;
    bool watchRecursive = false;
};

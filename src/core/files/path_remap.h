#pragma once
// Bringing a moved item's names in line with its new path (clean() and
// remapUnderRenamedFolder() live beside Move, in model/move.h).
#include "model/file_item.h"
#include "model/move.h"

namespace PathRemap {
// Brings an item's name, stem and extension in line with its path.
void refreshNames(FileItem& item);
// The same for the usual file (a name with an extension the item already has), written over the
// name's and stem's own characters: nothing is allocated, so any thread may do it for its own
// items. False when that can't be done; refreshNames() then brings the item in line.
bool refreshNamesInPlace(FileItem& item);
}  // namespace PathRemap

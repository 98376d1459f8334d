#pragma once
// The new stem the batch rules give a watched file. Numbering counts up from the watch's own
// count whatever the list's direction setting: the watch has no list to count down from.
#include <QString>
#include <optional>

class FileDates;
class Store;
struct FileItem;

// Nothing when the find rule's regular expression ran out of time on the file's name: the file is
// then left as it is, as Apply leaves it.
std::optional<QString> watchStem(const Store& store, const FileDates& dates, const FileItem& item, int index);

#pragma once
// The new stem the batch rules give a watched file. Numbering counts up from the watch's own
// count whatever the list's direction setting: the watch has no list to count down from.
#include <QString>
#include <optional>

class FileDates;
struct FileItem;
struct RuleSettings;

// Nothing when the find rule's regular expression ran out of time on the file's name: the file is
// then left as it is, as Apply leaves it.
// `listed`: how many files the list holds (the rules' count of files).
std::optional<QString> watchStem(const RuleSettings& rules, int listed, const FileDates& dates, const FileItem& item,
                                 int index);

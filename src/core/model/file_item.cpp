/*
 * Builds the FileItem for a listed file or folder: a fresh random id, the standardized path, and
 * the name, stem and extension taken from that path. Only files record a dropped folder and an
 * extension; a folder's stem is its whole name.
 */
#include "file_item.h"

#include "platform/random_ids.h"

#include <array>

namespace {

// A long list holds few different extensions: equal ones share one text instead of each
// holding a copy.
QString sharedExtension(const QString& ext)
{
    thread_local std::array<QString, 8> recent;
    thread_local size_t next = 0;
    if (ext.isEmpty())
        return ext;
    for (const QString& r : recent)
        if (r == ext)
            return r;
    // A new extension overwrites the slots in turn, so the ninth different one replaces the first.
    recent[next++ % recent.size()] = ext;
    return ext;
}

}  // namespace

FileItem FileItem::file(const QString& path, const std::optional<QString>& fromFolder)
{
    FileItem f;
    f.id = randomId();
    f.url = PathText::standardized(path);
    f.isDir = false;
    if (fromFolder)
        f.fromFolder = PathText::standardized(*fromFolder);
    f.name = PathText::lastComponent(f.url);
    f.stem = PathText::withoutExtension(f.name);
    f.ext = sharedExtension(PathText::extension(f.name));
    return f;
}

FileItem FileItem::folder(const QString& path)
{
    FileItem f;
    f.id = randomId();
    f.url = PathText::standardized(path);
    f.isDir = true;
    f.name = PathText::lastComponent(f.url);
    f.stem = f.name;
    return f;
}

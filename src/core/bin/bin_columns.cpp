/*
 * Hands out the fixed column name lists as function-local statics, built once on first use and
 * shared by every caller; the technical list is whatever MediaInfo defines.
 */
#include "bin_columns.h"

#include "metadata/media_info.h"

namespace BinColumns {

const QStringList& technical()
{
    return MediaInfo::technicalColumnNames();
}

const QStringList& logging()
{
    static const QStringList names = {"Tape",        "Reel",        "Scene",    "Shot",  "Take",
                                      "Camera Roll", "Sound Roll",  "Lab Roll", "Slate", "Log Note",
                                      "Comments",    "Description", "Circle",   "Good",  "Color"};
    return names;
}

const QSet<QString>& hiddenByDefault()
{
    static const QSet<QString> keys = {"city", "country", "gps", "keywords", "online"};
    return keys;
}

}  // namespace BinColumns

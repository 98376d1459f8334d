#pragma once
// HEIC and HEIF images, which exiv2 reads but cannot write, are written by exiftool into a new
// file beside the image that is then swapped in.
#include "metadata/meta_fields.h"

#include <QString>

class FileSwap;

bool writeHeifMetadata(const MetaFields& fields, const QString& path, FileSwap& swap, bool zh, QString* reason);

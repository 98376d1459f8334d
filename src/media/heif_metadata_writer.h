#pragma once
// HEIC and HEIF images, which exiv2 reads but cannot write, are written by exiftool into a new
// file beside the image that is then swapped in.
#include "metadata/media_problem.h"
#include "metadata/meta_fields.h"

#include <QList>
#include <QString>

class FileSwap;

// Only the `changes` fields are given to exiftool; it leaves every other tag as it is.
bool writeHeifMetadata(const MetaFields& fields, const QList<EditedField>& changes, const QString& path, FileSwap& swap,
                       MediaProblem* problem);

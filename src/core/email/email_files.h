#pragma once
// How a listed file yields the named parts an e-mail is written about, and how they follow it.
#include "model/email_file_context.h"
#include "model/enums.h"
#include "smartrename/smart_rename_handoff.h"
#include "smartrename/smart_rename_types.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

struct FileItem;

namespace EmailFiles {

// The file is now at `to`. A context that named the file, or whose file now bears the name it
// was to get, names it as it is, with the name before it kept as the original. Otherwise the
// file's new name is the original one, and a corrected name ending in the old extension takes
// the new one.
void followFile(EmailFileContext& context, const QString& to);

// Whether an e-mail may name the context's file as delivered, asked of the disk now: the file is
// there under the name the context lists (shown with its extension or without). A name that came
// without a file is listed as it is.
SmartRename::LeftOutBecause whyLeftOut(const EmailFileContext& context);

// Files listed by one name shown without its extension (a .pdf and a .wav of one stem) are
// listed by their whole names on disk, so that no two lines of an e-mail read the same.
void spellApart(QList<EmailFileContext>& contexts);

// The parts of a recognised name; the extension (without dot) is appended when not empty.
EmailFileContext fromResult(const QString& originalName, const QString& ext, const SmartRename::Result& result);
// Recognises a listed file's name with the given Smart Rename settings. Names the first reading
// finds no version in are read again: with the naming layout's separator as "_", then, when they
// look like an e-mail style name, in a file-safe form without a code.
EmailFileContext fromFile(const FileItem& item, SmartRenameStyle style, const QList<SmartRename::CutType>& cutTypes,
                          const SmartRename::CustomNamingConfig& config,
                          const QMap<QString, QStringList>& learnedSplits);

}  // namespace EmailFiles

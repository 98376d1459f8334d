/*
 * Builds and keeps up the e-mail file contexts. fromFile recognises a listed file's stem through
 * SmartRename::correct with up to two retries, and fromResult turns a result into a context.
 * followFile updates a context after its file moved, and spellApart replaces clashing corrected
 * names with the names on disk. whyLeftOut tells why a file was not delivered under its corrected
 * name. namesFile is their shared test of whether a name is a file's, with or without its
 * extension.
 */
#include "email/email_files.h"

#include "model/file_item.h"
#include "platform/path_text.h"
#include "platform/safe_move.h"
#include "smartrename/smart_rename_clean.h"
#include "smartrename/smart_rename_recognize.h"
#include "smartrename/smart_rename_row.h"

#include <QHash>

namespace {

bool isBlankOrTab(QChar c)
{
    return c == QLatin1Char(' ') || c == QLatin1Char('\t');
}

QString trimmed(QString s, bool (*strip)(QChar))
{
    // Strips only the characters `strip` accepts, from both ends.
    qsizetype from = 0, to = s.size();
    while (from < to && strip(s[from]))
        ++from;
    while (to > from && strip(s[to - 1]))
        --to;
    return s.mid(from, to - from);
}

// An e-mail style name (quoted spot name, "0:30" timing, "V.2" version) written the way a file
// name would be.
QString fileSafeForm(QString s)
{
    // E.g. `"Spot" 0:30 V.2` becomes `Spot 0_30 V2`, then `Spot_0_30_V2`.
    s.remove(QLatin1Char('"'));
    s.replace(QLatin1Char(':'), QLatin1Char('_'));
    s.replace(QLatin1String("V."), QLatin1String("V"));
    s = trimmed(s, isBlankOrTab);
    s.replace(QLatin1Char(' '), QLatin1Char('_'));
    // Collapses runs of underscores, e.g. from a space next to a replaced colon.
    while (s.contains(QLatin1String("__")))
        s.replace(QLatin1String("__"), QLatin1String("_"));
    return trimmed(s, [](QChar c) { return c == QLatin1Char('_'); });
}

// The name is the file's, shown with its extension or without.
bool namesFile(const QString& name, const QString& fileName)
{
    const QString ext = PathText::extension(fileName);
    // E.g. "clip" and "clip.mov" both name "clip.mov"; a file without an extension is named only
    // by its exact name.
    return name == fileName || (!ext.isEmpty() && name + u'.' + ext == fileName);
}

}  // namespace

namespace EmailFiles {

SmartRename::LeftOutBecause whyLeftOut(const EmailFileContext& c)
{
    // A context without a file has nothing to report.
    if (c.path.isEmpty())
        return SmartRename::LeftOutBecause::nothing;
    if (!SafeMove::exists(c.path))
        return SmartRename::LeftOutBecause::gone;
    return namesFile(c.correctedName, PathText::lastComponent(c.path)) ? SmartRename::LeftOutBecause::nothing
                                                                       : SmartRename::LeftOutBecause::otherName;
}

void spellApart(QList<EmailFileContext>& contexts)
{
    QHash<QString, int> uses;
    // Counts corrected names case-insensitively.
    for (const EmailFileContext& c : std::as_const(contexts))
        ++uses[c.correctedName.toLower()];
    for (EmailFileContext& c : contexts) {
        // Only clashing contexts with a file change, and only to an on-disk name that already
        // matches their corrected name.
        if (c.path.isEmpty() || uses.value(c.correctedName.toLower()) < 2)
            continue;
        const QString onDisk = PathText::lastComponent(c.path);
        if (namesFile(c.correctedName, onDisk))
            c.correctedName = onDisk;
    }
}

void followFile(EmailFileContext& c, const QString& to)
{
    const QString name = PathText::lastComponent(to);
    const QString was = PathText::lastComponent(c.path);
    // The order matters: a match with the new name is tested before a match with the old one.
    if (namesFile(c.correctedName, name)) {
        // Renamed to the name it was to get: delivered, and the name before stays.
        c.correctedName = name;
    } else if (namesFile(c.correctedName, was)) {
        // The file had its corrected name and was renamed away: the corrected name follows the new
        // name.
        c.correctedName = name;
    } else {
        // Neither name matches: the corrected name takes the new extension, and the new name
        // becomes the original one.
        c.correctedName = SmartRename::followExtension(c.correctedName, PathText::extension(was),
                                                       PathText::extension(name), false);
        c.originalName = name;
    }
    c.path = to;
}

EmailFileContext fromResult(const QString& originalName, const QString& ext, const SmartRename::Result& r)
{
    EmailFileContext c;
    c.originalName = originalName;
    // The extension is appended with a dot only when not empty.
    c.correctedName = ext.isEmpty() ? r.corrected : r.corrected + QLatin1Char('.') + ext;
    c.code = r.productionCode.value_or(QString());
    c.spotName = r.spotName.value_or(QString());
    c.cutType = r.cutType.value_or(QString());
    c.timing = r.timing.value_or(QString());
    c.version = r.version.value_or(QString());
    return c;
}

EmailFileContext fromFile(const FileItem& item, SmartRenameStyle style, const QList<SmartRename::CutType>& cutTypes,
                          const SmartRename::CustomNamingConfig& config,
                          const QMap<QString, QStringList>& learnedSplits)
{
    const QString cleaned = SmartRename::cleanInput(item.stem);
    auto parse = [&](const QString& name, bool noProductionCode) {
        return SmartRename::correct(name, style, cutTypes, config, learnedSplits, noProductionCode);
    };
    SmartRename::Result result = parse(cleaned, false);
    if (result.missingVersion) {
        bool found = false;
        const QString sep = trimmed(config.separator, isBlankOrTab);
        // The retry needs a trimmed separator that is not empty, not "_" and present in the name.
        if (!sep.isEmpty() && sep != QLatin1String("_") && cleaned.contains(sep)) {
            const QString changed = QString(cleaned).replace(sep, QLatin1String("_"));
            if (changed != cleaned) {
                SmartRename::Result retry = parse(changed, false);
                if (!retry.missingVersion) {
                    result = retry;
                    found = true;
                }
            }
        }
        // Quotes, colons or "V." mark a name written as in an e-mail.
        const bool emailShaped = cleaned.contains(QLatin1Char('"')) || cleaned.contains(QLatin1Char(':'))
                              || cleaned.contains(QLatin1String("V."));
        if (!found && emailShaped) {
            const QString safe = fileSafeForm(cleaned);
            if (safe != cleaned) {
                // The file-safe form is read without a production code.
                SmartRename::Result retry = parse(safe, true);
                if (!retry.missingVersion)
                    result = retry;
            }
        }
    }
    // The original name is the item's full name, and the path is its url.
    EmailFileContext c = fromResult(item.name, item.ext, result);
    c.path = item.url;
    return c;
}

}  // namespace EmailFiles

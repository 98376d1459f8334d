/*
 * Turns pasted lines or the loaded files into Smart Rename result rows and keeps rows that came
 * from files pointing at those files after moves. Each entry point takes its recognition settings
 * once through makeCorrector, then hands run a row count and a builder that makes the row at an
 * index. run builds a short list at once; a longer one it leaves to step, which builds a block of
 * rows per pass of the event loop. Rows reach the settings only through the writer, and a run in
 * progress, shown by m_progress, blocks clear and another run.
 */
#include "smartrename/smart_rename_run.h"

#include "model/file_list.h"
#include "model/path_remap.h"
#include "platform/random_ids.h"
#include "smartrename/smart_fix.h"
#include "smartrename/smart_rename_clean.h"

#include <QRegularExpression>
#include <QTimer>

SmartRename::Result SmartCorrector::correctName(const QString& name) const
{
    // The corrector's fields are passed through unchanged, so every row built with the same
    // corrector is recognised under the same settings.
    return SmartRename::smartFix(name, style, cutTypes, config, learnedSplits);
}

namespace {

// Drops every character of the control or format categories and keeps all others in order, so a
// pasted line cannot carry invisible characters into the name.
QString withoutControlCharacters(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        const QChar::Category cat = c.category();
        if (cat != QChar::Other_Control && cat != QChar::Other_Format)
            out.append(c);
    }
    return out;
}

// Each row gets a fresh id. Recognised parts that came back empty are stored as empty strings.
SmartRenameRow rowFrom(const QString& original, const SmartRename::Result& r, const QString& ext, bool keepExt)
{
    SmartRenameRow row;
    row.id = randomId();
    row.original = original;
    row.corrected = r.corrected;
    if (keepExt && !ext.isEmpty())
        row.corrected += u'.' + ext;
    row.missingVersion = r.missingVersion;
    row.code = r.productionCode.value_or(QString());
    row.spotName = r.spotName.value_or(QString());
    row.cutType = r.cutType.value_or(QString());
    row.timing = r.timing.value_or(QString());
    row.version = r.version.value_or(QString());
    return row;
}

}  // namespace

SmartRenameRun::SmartRenameRun(SmartRenameDeps deps, const NameSections& sections) : m_deps(deps), m_sections(sections)
{}

// A row from a file shows the file's name as it is on disk now, whoever moved it: after an undo
// the old name again, with the recognised name still to apply. Edits and variants stay; a name
// shown with the file's extension takes the new one, so that no rename doubles it.
void SmartRenameRun::followMoves(const MoveBatch& moves)
{
    // Works on a copy and writes it back only if some row's file moved.
    QList<SmartRenameRow> rows = m_deps.smart.smartRenameRows;
    QList<qsizetype> fromFiles;
    QStringList paths;
    for (qsizetype i = 0; i < rows.size(); ++i)
        if (rows[i].sourceItem) {
            fromFiles << i;
            paths << rows[i].sourceItem->url;
        }
    if (paths.isEmpty())
        return;
    // The loop below reads now[k] beside paths[k], so it needs one returned path for each path
    // given, in the same order.
    const QStringList now = remapMovedURLs(paths, moves);
    const bool showExt = m_deps.smart.smartRenameKeepExt;
    bool changed = false;
    for (qsizetype k = 0; k < fromFiles.size(); ++k) {
        // A path the batch did not touch leaves its row exactly as it was.
        if (now[k] == paths[k])
            continue;
        SmartRenameRow& row = rows[fromFiles[k]];
        // The row's item is copied and given the new path, so its names are refreshed from where
        // the file is now.
        FileItem item = *row.sourceItem;
        item.url = now[k];
        PathRemap::refreshNames(item);
        SmartRename::followFile(row, item, showExt);
        changed = true;
    }
    if (changed)
        m_deps.write.setSmartRenameRows(std::move(rows));
}

SmartCorrector SmartRenameRun::makeCorrector() const
{
    const SmartSettings& s = m_deps.smart;
    // ignoreTags is parsed once here rather than for each row.
    return {m_sections.smartRenameStyle, s.customCutTypes, s.customNamingConfig, s.learnedWordSplits,
            SmartRename::parseIgnoreTags(s.smartRenameIgnoreText)};
}

QStringList SmartRenameRun::pastedLines(const QString& text)
{
    // Splits at LF, VT, FF, CR, NEL and the Unicode line and paragraph separators, so Windows CRLF
    // text gives an empty piece between CR and LF, which the blank check drops.
    static const QRegularExpression breaks(QStringLiteral("[\\x{000A}-\\x{000D}\\x{0085}\\x{2028}\\x{2029}]"));
    QStringList lines;
    for (const QString& piece : text.split(breaks)) {
        const QString line = piece.trimmed();
        if (!line.isEmpty())
            lines << line;
    }
    return lines;
}

SmartRenameRow SmartRenameRun::makeRow(const QString& line, const SmartCorrector& corrector, bool keepExt)
{
    // The extension is split off after control characters are removed, and ignored tags are
    // removed from the stem only, so a tag never eats into the extension.
    const QString original = withoutControlCharacters(line);
    const auto [stem, ext] = SmartRename::splitExtension(original);
    const QString name = SmartRename::removeIgnoredTags(stem, corrector.ignoreTags);
    return rowFrom(original, corrector.correctName(name), ext, keepExt);
}

SmartRenameRow SmartRenameRun::makeRowFromItem(const FileItem& item, const SmartCorrector& corrector, bool keepExt)
{
    const QString name = SmartRename::removeIgnoredTags(item.stem, corrector.ignoreTags);
    // The row's original is the file's full name, and the extension comes from the item, not from
    // splitting its name.
    SmartRenameRow row = rowFrom(item.name, corrector.correctName(name), SmartRename::ownExtension(item), keepExt);
    row.sourceItem = item;
    return row;
}

void SmartRenameRun::recognize()
{
    const QStringList lines = pastedLines(m_deps.smart.smartRenameInputText);
    const SmartCorrector corrector = makeCorrector();
    // The lines and the corrector are captured by value, so a paced run keeps working on them even
    // if the input text changes meanwhile. keepExt, however, is read when each row is built.
    run(int(lines.size()),
        [this, lines, corrector](int i) { return makeRow(lines.at(i), corrector, m_deps.smart.smartRenameKeepExt); });
}

void SmartRenameRun::useLoadedFilesKeeping(const QHash<QUuid, SmartRenameRow>& kept)
{
    const SmartCorrector corrector = makeCorrector();
    const QList<FileItem> items = m_deps.files.items();
    // A kept row is reused only when its id matches a loaded item's id; kept rows for files no
    // longer loaded are dropped, since rows are built only from items.
    run(int(items.size()), [this, items, corrector, kept](int i) {
        const FileItem& item = items.at(i);
        const bool showExt = m_deps.smart.smartRenameKeepExt;
        const auto it = kept.constFind(item.id);
        if (it == kept.cend())
            return makeRowFromItem(item, corrector, showExt);
        SmartRenameRow row = *it;
        SmartRename::settleRow(row, item, showExt);
        return row;
    });
}

void SmartRenameRun::clear()
{
    // Clearing during a paced run is ignored, so the rows it writes at the end cannot refill a
    // cleared tab.
    if (isRunning())
        return;
    m_deps.write.setSmartRenameInputText(QString());
    m_deps.write.setSmartRenameRows({});
}

void SmartRenameRun::run(int total, RowBuilder build)
{
    // A second run while one is paced is dropped, not queued.
    if (isRunning())
        return;
    // kStepRows is 20, so 20 names build at once with no progress shown; 21 take the paced path.
    if (total <= kStepRows) {
        QList<SmartRenameRow> rows;
        rows.reserve(total);
        for (int i = 0; i < total; ++i)
            rows << build(i);
        m_deps.write.setSmartRenameRows(std::move(rows));
        return;
    }
    m_build = std::move(build);
    m_total = total;
    m_built.clear();
    m_built.reserve(total);
    // Progress is set before the first step, so isRunning is already true while step builds its
    // first block.
    setProgress(Progress{0, total});
    step();
}

void SmartRenameRun::step()
{
    while (m_built.size() < m_total) {
        // The next index is always the count already built, so each pass continues where the last
        // one stopped.
        m_built << m_build(int(m_built.size()));
        // With 45 rows, step yields after 20 and 40, and the third pass builds the last 5 and
        // stores all 45. With exactly 40, the pass after the yield finds nothing left and only
        // stores.
        if (m_built.size() % kStepRows == 0) {
            setProgress(Progress{int(m_built.size()), m_total});
            QTimer::singleShot(m_pauseMs, this, &SmartRenameRun::step);
            return;
        }
    }
    // Drops the builder and, with it, the lists it captured.
    m_build = {};
    // std::exchange hands the rows over and leaves m_built empty for the next run.
    m_deps.write.setSmartRenameRows(std::exchange(m_built, {}));
    // Clearing progress is what ends the run and lets clear or a new run proceed.
    setProgress(std::nullopt);
}

void SmartRenameRun::setProgress(std::optional<Progress> progress)
{
    m_progress = progress;
    emit progressChanged();
}

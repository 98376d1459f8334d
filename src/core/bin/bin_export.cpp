/*
 * Turns bin rows into the text of one interchange file and writes it. exportText first takes rows
 * whose file is gone offline. render then builds an item per row with exportItem and sends the
 * items to the Exporter writer for the format id. It also records the rows the format drops and,
 * for ALE and EDL, the file's rate and how many clips differ from it. writeFile writes the bytes
 * atomically and reports in the status line, adding the sentences notesOf builds from those
 * counts.
 */
#include "bin_export.h"

#include "bin/bin_controller.h"
#include "interchange/ale_format.h"
#include "interchange/csv_format.h"
#include "interchange/edl_format.h"
#include "interchange/fcp7_xml_format.h"
#include "interchange/fcpxml_format.h"
#include "metadata/metadata_reader.h"
#include "model/status_line.h"
#include "platform/atomic_write.h"
#include "platform/lang.h"

namespace BinExport {
namespace {
// "ale", "fcpxml" and "edl" are their own extensions. "xml7" gives "xml", and any other id gives
// "csv", matching render's fall-back to CSV.
QString extensionOf(const QString& formatId)
{
    if (formatId == u"ale" || formatId == u"fcpxml" || formatId == u"edl")
        return formatId;
    return formatId == u"xml7" ? QStringLiteral("xml") : QStringLiteral("csv");
}
// What the file leaves unsaid: rows whose file was gone, clips at a rate the file cannot hold,
// rows the format has no place for. A dash after the file's name, then one sentence each (no
// blank between Chinese sentences).
QString notesOf(const FileText& file)
{
    // English and Chinese sentences are built side by side, and L picks one when the status is
    // shown.
    QStringList en, zh;
    if (file.wentOffline > 0) {
        const QString n = QString::number(file.wentOffline);
        en << QStringLiteral("%1 row(s) whose file is gone were taken offline.").arg(n);
        zh << QString::fromUtf8("%1 行的文件已不在，已转为离线行。").arg(n);
    }
    if (file.otherRate > 0) {
        const QString n = QString::number(file.otherRate);
        const QString fps = Exporter::rateText(file.fileFps);
        en << QStringLiteral("%1 clip(s) at another frame rate than the file's %2 fps.").arg(n, fps);
        zh << QString::fromUtf8("%1 个片段的帧率与文件的 %2 fps 不同。").arg(n, fps);
    }
    if (!file.leftOut.isEmpty()) {
        // At most five names are listed, with an ellipsis when there are more; seven names show
        // the first five and then "…".
        constexpr int kShown = 5;
        const QString n = QString::number(file.leftOut.size());
        const QString more = file.leftOut.size() > kShown ? QString::fromUtf8("…") : QString();
        const QStringList shown = file.leftOut.mid(0, kShown);
        en << QStringLiteral("%1 row(s) left out, as the file holds movies only: %2.")
                  .arg(n, shown.join(QLatin1String(", ")) + more);
        zh << QString::fromUtf8("%1 行未写入，该文件只收影片：%2。").arg(n, shown.join(QString::fromUtf8("、")) + more);
    }
    // An empty result makes writeFile end its sentence with a plain full stop.
    if (en.isEmpty())
        return {};
    return L(QString::fromUtf8(" — ") + en.join(QLatin1Char(' ')), QString::fromUtf8(" —— ") + zh.join(QString()));
}
}  // namespace

ExportItem exportItem(const BinRow& row, const MetaFields& resolved)
{
    if (row.url)
        return {row.name, *row.url, resolved};
    // An offline row's path must not depend on the folder the program was started in.
    const QString source = row.value(QStringLiteral("custom:Source Path"));
    // A Source Path that does not start with "/" is replaced by "/" and the row name; a row
    // "A001.mov" with no Source Path exports as "/A001.mov".
    return {row.name, source.startsWith(u'/') ? source : QLatin1Char('/') + row.name, resolved};
}

FileText render(const QList<BinRow>& rows, const QString& formatId,
                const std::optional<QList<Exporter::CSVFieldMap>>& csvFields)
{
    QList<ExportItem> items;
    items.reserve(rows.size());
    for (const BinRow& row : rows)
        items.append(exportItem(row, row.resolvedFields()));
    QString text;
    if (formatId == u"ale")
        text = Exporter::ale(items);
    else if (formatId == u"fcpxml")
        text = Exporter::fcpxml(items);
    else if (formatId == u"xml7")
        text = Exporter::fcp7XML(items);
    else if (formatId == u"edl")
        text = Exporter::edl(items);
    else
        text = Exporter::csv(items, csvFields);
    FileText file{text, extensionOf(formatId)};
    // CSV keeps every row. For every other format, each non-video item is named in leftOut.
    if (extensionOf(formatId) != u"csv")
        for (const ExportItem& item : items)
            if (item.f.kind != MetaKind::video)
                file.leftOut << item.name;
    if (formatId == u"ale" || formatId == u"edl") {
        // The file's rate and the count of clips at another rate are both taken from the video
        // items only.
        file.fileFps = Exporter::listFps(Exporter::videos(items));
        file.otherRate = Exporter::otherRateCount(Exporter::videos(items), file.fileFps);
    }
    return file;
}

FileText exportText(BinController& bin, const QString& formatId)
{
    // Rows are taken offline before rendering so they are rendered as offline rows, and their
    // count is kept for the status.
    const QSet<QUuid> gone = bin.goneRowIds();
    bin.takeOffline(gone);
    FileText file = render(bin.rows(), formatId, bin.csvFields());
    file.wentOffline = int(gone.size());
    return file;
}

QString proposedFileName(const QString& formatId)
{
    return QStringLiteral("metadata.") + extensionOf(formatId);
}

bool writeFile(StatusLine& status, const QString& path, const QString& text)
{
    // The extension is empty and every count is zero, so the status names only the file.
    return writeFile(status, path, FileText{text, {}});
}

bool writeFile(StatusLine& status, const QString& path, const FileText& file)
{
    const bool ok = writeAtomically(path, file.text.toUtf8()).isEmpty();
    FileText counts = file;
    counts.text.clear();  // only the counts are said
    // Only the last path component is named, and the captured copy carries no file text.
    status.sayStatus([ok, name = path.mid(path.lastIndexOf(u'/') + 1), counts] {
        if (!ok)
            return L("Export failed.", "导出失败。");
        const QString notes = notesOf(counts);  // each ends the sentence
        return L("Exported ", "已导出 ") + name + (notes.isEmpty() ? L(".", "。") : notes);
    });
    return ok;
}

}  // namespace BinExport

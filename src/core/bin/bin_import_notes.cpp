/*
 * Builds the sentences the bin import puts in the status line, each given to L in English and in
 * Chinese. Every function stands alone and shares no state. The refusal and failure texts are
 * whole sentences. The notes from clipsNote onward begin with a blank so that each can follow
 * another sentence directly, and most return an empty string when there is nothing to say.
 */
#include "bin_import_notes.h"

#include "platform/lang.h"

#include <QStringList>
#include <algorithm>

using BinImportSettle::Repeated;
using BinImportSettle::Unsettled;

namespace BinImportNotes {

QString unreadableText()
{
    return L("Couldn't read the file.", "无法读取该文件。");
}

QString unparsedText(const QString& name)
{
    return L(name + QString::fromUtf8(": couldn't parse this file — check it's a valid ") + name
                 + QStringLiteral(" export."),
             name + QString::fromUtf8("：无法解析该文件 —— 请确认它是有效的 ") + name
                 + QString::fromUtf8(" 导出文件。"));
}

QString noFileColumnText(const QString& name)
{
    return L(name + QStringLiteral(": no \"File Name\" column found."),
             name + QString::fromUtf8("：未找到「File Name」列。"));
}

QString refusalText(const ImportNotes& notes, const QString& name)
{
    // Only expected documents yield an empty refusal. FCPXML and FCP7 XML documents name the menu
    // entry that reads them, and any other XML falls through to a line chosen by the reader's
    // name.
    switch (notes.kind) {
    case ImportNotes::Kind::expected: return {};
    case ImportNotes::Kind::fcpxml:
        return L("This is an FCPXML file — use Import ▸ FCPXML.", "这是 FCPXML 文件 —— 请用「导入 ▸ FCPXML」。");
    case ImportNotes::Kind::xmeml:
        return L("This is an FCP7 XML file — use Import ▸ XML (FCP 7).",
                 "这是 FCP7 XML 文件 —— 请用「导入 ▸ XML（FCP 7）」。");
    case ImportNotes::Kind::otherXml: break;
    }
    // Any name other than "FCPXML" gets the FCP7 line, since only the two XML readers are expected
    // to pass an otherXml kind.
    if (name == QLatin1String("FCPXML"))
        return L("Not an FCPXML file.", "不是 FCPXML 文件。");
    return L("Not an FCP7 XML (xmeml) file.", "不是 FCP7 XML（xmeml）文件。");
}

QString clipsNote(const ImportNotes& notes, qsizetype rows)
{
    // A negative clip count means the reader gave none, so there is no note. There is also no note
    // when nothing was passed over and every clip made a row, for example 5 clips and 5 rows.
    const int passed = notes.noMedia + notes.notLocal + notes.generators;
    if (notes.clips < 0 || (passed == 0 && notes.clips == rows))
        return {};
    const QString clips = QString::number(notes.clips);
    // Nothing was passed over but the clips and rows differ in number, so only the clip count is
    // given.
    if (passed == 0)
        return L(QStringLiteral(" Read %1 clip(s).").arg(clips), QString::fromUtf8("读取 %1 个片段。").arg(clips));
    // Only reasons with a nonzero count are listed. For example, 7 clips with noMedia 1 and
    // generators 2 gives " Read 7 clip(s); passed over 3: 1 with no media file, 2 generator(s) or
    // title(s)."
    QStringList en, zh;  // the reasons that occurred
    if (notes.noMedia > 0) {
        en << QStringLiteral("%1 with no media file").arg(notes.noMedia);
        zh << QString::fromUtf8("%1 个没有媒体文件").arg(notes.noMedia);
    }
    if (notes.notLocal > 0) {
        en << QStringLiteral("%1 whose URL is not a local file").arg(notes.notLocal);
        zh << QString::fromUtf8("%1 个的 URL 不是本地文件").arg(notes.notLocal);
    }
    if (notes.generators > 0) {
        en << QStringLiteral("%1 generator(s) or title(s)").arg(notes.generators);
        zh << QString::fromUtf8("%1 个生成器或字幕").arg(notes.generators);
    }
    const QString all = QString::number(passed);
    return L(QStringLiteral(" Read %1 clip(s); passed over %2: %3.").arg(clips, all, en.join(QLatin1String(", "))),
             QString::fromUtf8("读取 %1 个片段；跳过 %2 个：%3。").arg(clips, all, zh.join(QString::fromUtf8("，"))));
}

QString mergedNote(const QString& name, int filled, int added)
{
    const QString filledText = QString::number(filled);
    const QString addedText = QString::number(added);
    const QString counts =
        L(QString::fromUtf8("Imported %1 — filled %2, added %3 offline row(s).").arg(name, filledText, addedText),
          QString::fromUtf8("已导入 %1 —— 填充 %2 个，新增 %3 个离线行。").arg(name, filledText, addedText));
    // Relink is advised only when offline rows were added.
    if (added == 0)
        return counts;
    return counts + L(" Use Relink to link files.", "用「关联文件」关联文件。");
}

QString onlineNote(int online, const QString& name)
{
    if (online == 0)
        return {};
    const QString n = QString::number(online);
    return L(QStringLiteral(" %1 row(s) online: their files are where the %2 file says.").arg(n, name),
             QString::fromUtf8("%1 行已在线：文件位于 %2 文件所写的位置。").arg(n, name));
}

QString unnamedNote(const QList<int>& rows)
{
    if (rows.isEmpty())
        return {};
    // At most ten row numbers are shown, followed by "…" when there are more. For example, 12 rows
    // show their first ten numbers while the count still says 12.
    constexpr int kShown = 10;
    QStringList numbers;
    for (int i = 0; i < std::min<int>(int(rows.size()), kShown); ++i)
        numbers << QString::number(rows[i]);
    const QString more = rows.size() > kShown ? QString::fromUtf8("…") : QString();
    const QString count = QString::number(rows.size());
    return L(QStringLiteral(" Passed over %1 row(s) with no file name: row(s) %2.")
                 .arg(count, numbers.join(QLatin1String(", ")) + more),
             QString::fromUtf8("跳过 %1 个没有文件名的行：第 %2 行。")
                 .arg(count, numbers.join(QString::fromUtf8("、")) + more));
}
QString unsettledNote(const QList<Unsettled>& names)
{
    QString out;
    for (const Unsettled& u : names) {
        QStringList en, zh;
        // A rival row is named by its location, or by its bin row number (index plus one) when it
        // has none.
        for (const auto& [path, number] : u.rows) {
            en << (path.isEmpty() ? QStringLiteral("row %1").arg(number) : path);
            zh << (path.isEmpty() ? QString::fromUtf8("第 %1 行").arg(number) : path);
        }
        const QString n = QString::number(u.rows.size());
        // The numbered placeholders are filled by number, so the Chinese text can put the name
        // (%2) before the count (%1).
        out += L(QStringLiteral(" Filled none of the %1 rows named %2 (%3): no path in the file tells them apart.")
                     .arg(n, u.name, en.join(QLatin1String(", "))),
                 QString::fromUtf8("未填充名为 %2 的 %1 行（%3）：文件中没有能区分它们的路径。")
                     .arg(n, u.name, zh.join(QString::fromUtf8("、"))));
    }
    return out;
}

QString repeatedNote(const QList<Repeated>& names)
{
    QString out;
    // There is one sentence per name, with the number of clips that claimed its rows alike.
    for (const Repeated& r : names) {
        const QString n = QString::number(r.clips);
        out += L(QStringLiteral(" Kept the %1 clips named %2 in offline rows of their own: no path in the file "
                                "tells which of them is the file the bin holds.")
                     .arg(n, r.name),
                 QString::fromUtf8(
                     "名为 %2 的 %1 个片段各自放入新的离线行：文件中没有能说明哪一个是表中已有文件的路径。")
                     .arg(n, r.name));
    }
    return out;
}

}  // namespace BinImportNotes

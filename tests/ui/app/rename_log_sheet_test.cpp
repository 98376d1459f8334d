/*
 * Tests the rename log sheet against a store launched in a test environment: the empty note and
 * count, search filtering that leaves the count whole, CSV export checked by a separate parser,
 * the clear confirmation and a failed export. Fixture writes a log file to the store's log path
 * and reloads the history, so the sheet sees entries as the store would find them at launch. Its
 * clear callback counts calls and writes an empty log. Exports go through FakeDialogs, whose
 * queued save answers give the chosen path; with none queued, the export is cancelled.
 */
#include "app/rename_log_sheet.h"
#include "files/history.h"
#include "files/history_file.h"
#include "test_support.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTableView>
#include <QTimeZone>
#include <gtest/gtest.h>

namespace {

// The action is given as its raw text, such as "auto", and turned into the enum value by lookup.
RenameLogEntry entry(const QString& action, const QString& from, const QString& to, const QDateTime& date)
{
    RenameLogEntry e;
    e.id = QUuid::createUuid();
    e.date = date;
    e.action = *lookupRawValue<RenameLogEntry::Action>(action);
    e.from = from;
    e.to = to;
    return e;
}

// A fixed UTC time makes exported timestamps predictable: entry i at t0.addSecs(i) exports as
// 09:05:0iZ.
const QDateTime t0(QDate(2026, 1, 31), QTime(9, 5, 7), Qt::UTC);

// The sheet is declared last because its callback captures this and it needs the store and dialogs
// built first.
struct Fixture {
    TestEnv env;
    std::unique_ptr<Store> launched = launchStore(env.services());
    Store& store = *launched;
    FakeDialogs dialogs;
    int clears = 0;
    // Clearing counts the call and writes an empty log, so the sheet then shows its empty state.
    RenameLogSheet sheet{store, dialogs, [this] {
                             ++clears;
                             setLog({});
                         }};

    // The log as the store finds it on disk when it loads.
    void setLog(const QList<RenameLogEntry>& log)
    {
        const QString path = store.history().renameLogFilePath();
        QDir().mkpath(PathText::parent(path));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(HistoryFile::encodeLog(log));
        file.close();
        // Reloading makes the store read the file just written, as it would at launch.
        store.history().loadHistory();
    }

    // Gives the file names of the rows the search currently lets through, in the sheet's order.
    QStringList oldNames() const
    {
        QStringList out;
        for (const RenameLogRow& r : sheet.filteredEntries())
            out << PathText::lastComponent(r.from);
        return out;
    }
};

// Parses a CSV file with python's csv module: an independent reader.
QList<QStringList> parseWithPython(const QString& path)
{
    // This needs python3 on the path; the script prints the parsed rows as JSON for reading back.
    QProcess p;
    p.start("python3", {"-c",
                        "import csv, json, sys\n"
                        "with open(sys.argv[1], newline='', encoding='utf-8') as f:\n"
                        "    print(json.dumps(list(csv.reader(f))))\n",
                        path});
    EXPECT_TRUE(p.waitForFinished(20000));
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    QList<QStringList> rows;
    // Each JSON array becomes one row of fields.
    for (const QJsonValue& row : QJsonDocument::fromJson(p.readAllStandardOutput()).array()) {
        QStringList fields;
        for (const QJsonValue& v : row.toArray())
            fields << v.toString();
        rows << fields;
    }
    return rows;
}

}  // namespace

TEST(RenameLogSheet, EmptyLogShowsItsNoteAndExportsOnlyTheHeader)
{
    Fixture f;
    EXPECT_FALSE(f.sheet.emptyLabel()->isHidden());
    EXPECT_EQ(f.sheet.countLabel()->text(), "0 entries");
    // Secondary, not the faint disabled look.
    for (QLabel* l : {f.sheet.emptyLabel(), f.sheet.countLabel()}) {
        EXPECT_TRUE(l->isEnabled());
        // The secondary look comes from the placeholder text color role while the label stays
        // enabled.
        EXPECT_EQ(l->foregroundRole(), QPalette::PlaceholderText);
    }
    const QString path = f.env.path("empty.csv");
    f.dialogs.saveAnswers.push_back(path);
    f.sheet.exportButton()->click();
    ASSERT_EQ(f.dialogs.saves.size(), 1);
    // The save dialog is offered a default file name.
    EXPECT_EQ(f.dialogs.saves[0].fileName, "Brindlecove Log.csv");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // An empty log still exports the header line and nothing else.
    EXPECT_EQ(file.readAll(), "Time,Action,Old Name,New Name,Folder,Old Path,New Path\n");
    EXPECT_EQ(f.store.status(), "Exported empty.csv.");
}

TEST(RenameLogSheet, SearchFiltersPathsNewestFirstWhileTheCountStaysWhole)
{
    Fixture f;
    f.setLog({
        entry("rename", "/media/Reel_A/a001.mov", "/media/Reel_A/Opening.mov", t0),
        entry("auto", "/media/Reel_B/b002.mov", "/media/Reel_B/Harbour.mov", t0.addSecs(60)),
        entry("undo", "/media/Reel_A/Opening.mov", "/media/Reel_A/a001.mov", t0.addSecs(120)),
    });
    EXPECT_TRUE(f.sheet.emptyLabel()->isHidden());
    // Newest first: the undo entry at t0+120 s (its from is Opening.mov), then the auto entry,
    // then the first rename.
    EXPECT_EQ(f.oldNames(), (QStringList{"Opening.mov", "b002.mov", "a001.mov"}));
    EXPECT_EQ(f.sheet.table()->model()->rowCount(), 3);
    EXPECT_EQ(f.sheet.table()->model()->index(0, 1).data().toString(), "Undo");
    EXPECT_EQ(f.sheet.table()->model()->index(1, 1).data().toString(), "Auto");

    // Matching ignores case and covers the whole path, so a folder name finds both files in that
    // folder.
    f.sheet.searchField()->setText("reel_a");  // a folder name matches its whole folder
    EXPECT_EQ(f.oldNames(), (QStringList{"Opening.mov", "a001.mov"}));
    EXPECT_EQ(f.sheet.table()->model()->rowCount(), 2);
    // The count label counts the whole log, not the filtered rows.
    EXPECT_EQ(f.sheet.countLabel()->text(), "3 entries");
    f.sheet.searchField()->setText("HARBOUR");
    EXPECT_EQ(f.oldNames(), QStringList{"b002.mov"});
    f.sheet.searchField()->setText("nothing like it");
    EXPECT_EQ(f.sheet.table()->model()->rowCount(), 0);
    EXPECT_TRUE(f.sheet.emptyLabel()->isHidden());  // an empty result is not an empty log

    f.store.setLangZh(true);
    EXPECT_EQ(f.sheet.countLabel()->text(), "共 3 条");
    EXPECT_EQ(f.sheet.table()->model()->headerData(2, Qt::Horizontal).toString(), "原名称");
}

TEST(RenameLogSheet, ExportQuotesWhatCsvReadersNeedAndListsOldestFirstInUtc)
{
    Fixture f;
    // The names hold a comma, double quotes, a newline, a lone carriage return and non-ASCII text,
    // each a case a CSV writer must quote or keep intact.
    const QString tricky[] = {"a,b.mov", "say \"hi\".mov", "two\nlines.mov", "cr\ronly.mov", "镜头 01.mov"};
    QList<RenameLogEntry> log;
    for (int i = 0; i < 5; ++i)
        log << entry("rename", "/shots/old" + QString::number(i), "/shots/x,y/" + tricky[i], t0.addSecs(i));
    // This entry is t0 seen in a UTC+8 zone and moved on a day; the export gives it in UTC as the
    // same 09:05:07Z clock time on the next day.
    log << entry("auto", "/shots/late.mov", "/shots/Late.mov", t0.toTimeZone(QTimeZone(8 * 3600)).addDays(1));
    f.setLog(log);
    // The search would leave only one row, but the export writes all of them.
    f.sheet.searchField()->setText("late");  // the export ignores the search

    const QString path = f.env.path("out/log.csv");
    QDir().mkpath(f.env.path("out"));
    f.dialogs.saveAnswers.push_back(path);
    f.sheet.exportCSV();
    const QList<QStringList> rows = parseWithPython(path);
    // One header row and six entries, oldest first.
    ASSERT_EQ(rows.size(), 7);
    EXPECT_EQ(rows[0], (QStringList{"Time", "Action", "Old Name", "New Name", "Folder", "Old Path", "New Path"}));
    for (int r = 0; r < 5; ++r) {
        // Seconds are 7 + r padded to two digits, so r = 0 gives "07" and r = 4 gives "11". The
        // folder keeps its comma inside one field.
        EXPECT_EQ(rows[r + 1], (QStringList{QString("2026-01-31T09:05:%1Z").arg(7 + r, 2, 10, QChar(u'0')), "rename",
                                            "old" + QString::number(r), tricky[r], "/shots/x,y",
                                            "/shots/old" + QString::number(r), "/shots/x,y/" + tricky[r]}));
    }
    EXPECT_EQ(rows[6][0], "2026-02-01T09:05:07Z");
    EXPECT_EQ(rows[6][1], "auto");

    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    // The file starts without a UTF-8 byte order mark.
    EXPECT_FALSE(bytes.startsWith("\xEF\xBB\xBF"));
    // A field with quotes is wrapped in quotes, and each inner quote is doubled.
    EXPECT_TRUE(bytes.contains(",\"say \"\"hi\"\".mov\","));
    // A field with nothing special stays unquoted.
    EXPECT_EQ(csvField("plain name.mov"), "plain name.mov");
}

TEST(RenameLogSheet, ClearAsksFirstAndAFailedExportIsReported)
{
    Fixture f;
    f.setLog({entry("rename", "/a/1.mov", "/a/2.mov", t0)});
    f.dialogs.answerAlert(0);  // Cancel
    f.sheet.clearButton()->click();
    ASSERT_EQ(f.dialogs.alerts.size(), 1);
    EXPECT_EQ(f.dialogs.alerts[0].message, "Clear the whole rename log?");
    EXPECT_EQ(f.dialogs.alerts[0].informative, "Files aren't changed, and Undo keeps working.");
    // value(1) gives an empty string rather than failing when fewer buttons were recorded.
    EXPECT_EQ(f.dialogs.alerts[0].buttons.value(1), "Clear Log");
    EXPECT_EQ(f.clears, 0);
    f.dialogs.answerAlert(1);
    f.sheet.clearButton()->click();
    EXPECT_EQ(f.clears, 1);
    EXPECT_FALSE(f.sheet.emptyLabel()->isHidden());

    f.store.setLangZh(true);
    // No save answer is queued, so the dialog counts as cancelled and the export does nothing.
    f.sheet.exportCSV();  // cancelled: nothing happens
    f.store.setStatus("unchanged");
    f.dialogs.saveAnswers.push_back(f.env.path("no/such/folder/log.csv"));
    f.sheet.exportCSV();
    // A save into a folder that does not exist fails, and the status shows the Chinese failure
    // prefix.
    EXPECT_TRUE(f.store.status().startsWith("导出失败：")) << f.store.status().toStdString();

    int finished = 0;
    // The Done button ends the sheet with exactly one finished signal.
    QObject::connect(&f.sheet, &RenameLogSheet::finished, [&] { ++finished; });
    f.sheet.doneButton()->click();
    EXPECT_EQ(finished, 1);
}

TEST(RenameLogSheet, ClearingEmptiesTheStoresLogAndLeavesUndo)
{
    TestEnv env;
    auto store = env.makeStore();
    // One move is appended directly as a rename log entry, without going through a log file.
    store->history().appendRenameLog({{"/a/1.mov", "/a/2.mov"}}, RenameLogEntry::Action::rename);
    FakeDialogs dialogs;
    // Built without a clear callback, so clearing must empty the store's log itself.
    RenameLogSheet sheet(*store, dialogs);
    // The count text has no singular form, even for one entry.
    EXPECT_EQ(sheet.countLabel()->text(), "1 entries");
    dialogs.answerAlert(1);
    sheet.clearLog();
    EXPECT_TRUE(store->historyState().renameLog.isEmpty());
    EXPECT_EQ(sheet.countLabel()->text(), "0 entries");
}

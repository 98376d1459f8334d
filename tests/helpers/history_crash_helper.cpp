// Opens the history of a support folder, as a launch does (recovering what a crash left), then
// undoes or moves files, and stops itself (SIGSTOP) at a chosen move, so that a test can kill it
// there exactly.
//   history_crash_helper <action> <support folder> <point> <n> [folder]
//   action: undo        - undo the newest batch
//           restore-all - undo every batch
//           launch      - only open the history: the moves are those of recovery
//           bin-save    - list every file of <folder> in the bin, give each the name "s_" and its
//                         name, and stills the caption "saved", and save
//           categories  - list every file of <folder> in the bin, give the k-th file (by name)
//                         the category "cat" and k % 3, and move them into category folders
//   point:  before   - before the n-th move (counted from 0, failed moves included)
//           after    - right after the n-th move, before the journal marks it
//           parked   - before the move that follows the n-th move into a temporary name (from 1)
//           casepark - between the two renames of the n-th change of letter case (counted from 1)
//                      that goes through a temporary name, on a volume that ignores case and
//                      takes no-replace moves as a bare rename(2) (exFAT through FUSE): stopped
//                      once the file is parked
//           recorded - once the moves are recorded for undo, before the history is saved
// Exit code 3: the point was never reached.
#include "bin/bin_categories.h"
#include "bin/bin_controller.h"
#include "bin/bin_desk.h"
#include "bin/bin_save.h"
#include "files/history.h"
#include "files/rename_journal.h"
#include "metadata/metadata_reader.h"
#include "model/file_item.h"
#include "platform/folder_access.h"
#include "platform/safe_move.h"
#include "platform/settings.h"
#include "root/launch_order.h"
#include "root/store.h"

#include <QCoreApplication>
#include <QDir>

#include <csignal>
#include <cstdio>
#include <fcntl.h>

namespace {

// The path a change of letter case moves from, once it is the one to stop in: its park is the
// next rename of that path to a temporary name.
QByteArray g_parkingFrom;

// Every move asks whether it may be made just before it is: the place to stop.
class StoppingAccess : public FolderAccess {
public:
    StoppingAccess(QString point, int n) : m_point(std::move(point)), m_n(n) {}

    bool mayMove(const QString& from, const QString& to) const override
    {
        const int call = m_calls++;
        if ((m_point == "before" && call == m_n) || m_stopNext)
            stop();
        if (m_point == "after" && call == m_n) {
            SafeMove::move(from, to);
            stop();
        }
        if (SafeMove::isTemporaryName(PathText::lastComponent(to)) && ++m_parks == m_n && m_point == "parked")
            m_stopNext = true;
        if (m_point == "casepark" && SafeMove::isCaseOnlyChange(from, to) && ++m_caseMoves == m_n)
            g_parkingFrom = QFile::encodeName(from);
        return true;
    }

    static void stop()
    {
        std::fflush(nullptr);
        std::raise(SIGSTOP);
    }

private:
    QString m_point;
    int m_n = 0;
    mutable int m_calls = 0;
    mutable int m_parks = 0;
    mutable int m_caseMoves = 0;
    mutable bool m_stopNext = false;
};

// Says yes to renaming on disk; nothing else is asked.
class YesDesk : public BinDesk {
public:
    std::optional<QString> promptText(const QString&, const QString&, const QString&) override { return {}; }
    std::optional<std::pair<QString, bool>> promptCustomColumn() override { return {}; }
    QStringList chooseFolders(const QString&, const QString&) override { return {}; }
    QStringList chooseFilesAndFolders(const QString&) override { return {}; }
    bool confirm(const QString&, const QString&, const QString&, const QString&) override { return true; }
    void setClipboardText(const QString&) override {}
    void openFile(const QString&) override {}
    void preview(const QStringList&) override {}
    void reveal(const QStringList&) override {}
};

// Lists the folder's files in the bin, edits every row with `edit` (the row's place by name)
// and returns once the bin has them.
void fillBin(Store& store, const QString& folder, const std::function<void(BinRow&, int)>& edit)
{
    const QDir dir(folder);
    QList<FileItem> items;
    for (const QString& name : dir.entryList(QDir::Files, QDir::Name))
        items << FileItem::file(dir.filePath(name));
    store.setItems(items);
    BinController& bin = store.bin();
    bin.setDesk(std::make_shared<YesDesk>());
    bin.onAppear();
    while (bin.loading())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    bin.editRows([&edit](QList<BinRow>& rows) {
        QList<int> all;
        for (int i = 0; i < rows.size(); ++i) {
            edit(rows[i], i);
            all << i;
        }
        return all;
    });
}

void binSave(Store& store, const QString& folder)
{
    fillBin(store, folder, [](BinRow& row, int) {
        row.pendingName = "s_" + row.name;
        if (row.kind == MetaKind::image)
            row.fields.caption = "saved";
    });
    BinSave& save = store.bin().saver();
    save.saveAll();
    while (save.running())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

void moveToCategories(Store& store, const QString& folder)
{
    fillBin(store, folder,
            [](BinRow& row, int k) { row.setValue(QStringLiteral("cat%1").arg(k % 3), "custom:Category"); });
    store.bin().categories().moveToCategoryFolders();
}

}  // namespace

// The moves themselves go on inside the application, out of this helper's reach but for the C
// library's rename(), which this one stands in for: the park of a change of letter case is
// made, then the helper stops before the move's second rename.
int rename(const char* from, const char* to) noexcept
{
    const int result = ::renameat(AT_FDCWD, from, AT_FDCWD, to);
    if (result == 0 && !g_parkingFrom.isEmpty() && g_parkingFrom == from
        && SafeMove::isTemporaryName(PathText::lastComponent(QFile::decodeName(to))))
        StoppingAccess::stop();
    return result;
}

int main(int argc, char** argv)
{
    if (argc != 5 && argc != 6) {
        std::fprintf(stderr, "usage: %s action support point n [folder]\n", argv[0]);
        return 2;
    }
    QCoreApplication app(argc, argv);
    // Marks written after every few moves: the test knows what the record holds where it stops.
    RenameJournal::writeMarksEvery(qEnvironmentVariableIntValue("MARKS_EVERY"));
    const QString action = QString::fromLatin1(argv[1]);
    StoreServices s;
    s.settings = std::make_shared<MemorySettings>();
    s.supportFolder = QString::fromLocal8Bit(argv[2]);
    s.runningUnitTests = true;
    s.folderAccess = std::make_shared<StoppingAccess>(QString::fromLatin1(argv[3]), QByteArray(argv[4]).toInt());
    s.metadataReader = std::make_shared<EmptyMetadataReader>();
    Store store(std::move(s));
    LaunchOrder::run(store);
    if (QByteArray(argv[3]) == "recorded")
        QObject::connect(&store, &Store::filesMoved, [] { StoppingAccess::stop(); });
    const QString folder = argc == 6 ? QString::fromLocal8Bit(argv[5]) : QString();
    if (action == "undo")
        store.history().undoLast();
    else if (action == "restore-all")
        store.history().restoreAll();
    else if (action == "bin-save")
        binSave(store, folder);
    else if (action == "categories")
        moveToCategories(store, folder);
    std::fflush(nullptr);
    std::_Exit(3);  // as killed: nothing more saved on the way out
}

// Changes of letter case on drives reached through FUSE: exFAT, which ignores case and gives each
// spelling of a name its own inode number, and NTFS through ntfs-3g, which tells case apart.
#include "files/history.h"
#include "files/renamer.h"
#include "files_fixture.h"
#include "fuse_volume.h"
#include "platform/open_folder.h"
#include "platform/safe_move.h"
#include "preview/conflict_check.h"

#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>

namespace {

constexpr char kTaken[] = "a file with this name already exists in the folder";

// Sorted by their characters' codes.
QStringList sorted(QStringList names)
{
    std::sort(names.begin(), names.end());
    return names;
}

QStringList entriesOf(const QString& folder)
{
    return sorted(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot));
}

void write(const QString& path)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
    f.write(QFile::encodeName(PathText::lastComponent(path)));
}

QString contentOf(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QStringLiteral("<missing>");
}

}  // namespace

class CaseOnDrives : public FilesTest {
protected:
    // The drive, mounted; null (with the test failed) when it could not be made.
    std::unique_ptr<FuseVolume> drive(FuseVolume::Kind kind, const QString& name = "drive")
    {
        QDir().mkpath(env.path(name));
        auto volume = std::make_unique<FuseVolume>(kind, env.path(name));
        EXPECT_TRUE(volume->mounted()) << volume->error().toStdString();
        return volume->mounted() ? std::move(volume) : nullptr;
    }

    // Lists the files of `folder` named in `names` (made there first) and upper-cases their
    // names, "take" becoming "shot" on the way; the preview's reasons by name.
    QHash<QString, QString> listAndPreview(const QString& folder, const QStringList& names,
                                           CaseMode mode = CaseMode::upper)
    {
        QList<FileItem> items;
        for (const QString& name : names) {
            write(folder + '/' + name);
            items << FileItem::file(folder + '/' + name);
        }
        store->setItems(items);
        store->editRules([mode](RuleSettings& r) {
            r.caseMode = mode;
            r.findEnabled = true;
            r.find = QStringLiteral("take");
            r.replace = QStringLiteral("shot");
        });
        m_check = std::make_unique<ConflictCheck>(store->preview(), [] { return QSet<QUuid>(); });
        return checkAgain();
    }
    // The preview's reasons by name, checked now.
    QHash<QString, QString> checkAgain()
    {
        QHash<QUuid, QString> reasons;
        const auto connection = QObject::connect(m_check.get(), &ConflictCheck::checked,
                                                 [&](const QHash<QUuid, QString>& r, int) { reasons = r; });
        m_check->checkNow();
        QObject::disconnect(connection);
        QHash<QString, QString> byName;
        for (const FileItem& f : store->items())
            if (reasons.contains(f.id))
                byName.insert(f.name, reasons.value(f.id));
        return byName;
    }
    void applyShown() { store->renamer().applyInScope({}, m_check->shownNames()); }

    std::unique_ptr<ConflictCheck> m_check;
};

// Every file of an upper-case rule is renamed, in a folder read whole (many files) and looked up
// name by name (a few), then undone (on exFAT after the drive was plugged out and in); a target
// that another, unlisted file holds stays refused: on exFAT, which ignores case, in another
// spelling; on NTFS through ntfs-3g, which tells case apart, as the very name, while the file of
// the other spelling is renamed.
TEST_F(CaseOnDrives, AnUpperCaseRuleRenamesEveryFileAndUndoBringsThemBack)
{
    struct Case {
        FuseVolume::Kind kind;
        int files;
        const char* held;    // not listed: holds the target of `listed`
        const char* listed;  // refused
        bool remount;        // before the undo
    };
    const Case cases[] = {
        {FuseVolume::Kind::exfat, 2000, "shot.mov", "take.mov", true},
        {FuseVolume::Kind::exfat, 5, "shot.mov", "take.mov", true},
        {FuseVolume::Kind::ntfs, 70, "CLIP.mov", "clip.mov", false},
        {FuseVolume::Kind::ntfs, 5, "CLIP.mov", "clip.mov", false},
    };
    QStringList unavailable;
    for (const Case& c : cases) {
        if (const QString why = FuseVolume::unavailableReason(c.kind); !why.isEmpty()) {
            unavailable << why;
            continue;
        }
        SCOPED_TRACE(QStringLiteral("%1 %2").arg(int(c.kind)).arg(c.files).toStdString());
        const auto volume = drive(c.kind, QStringLiteral("drive%1-%2").arg(int(c.kind)).arg(c.files));
        ASSERT_TRUE(volume);
        const QString folder = volume->root() + QStringLiteral("/card%1").arg(c.files);
        ASSERT_TRUE(QDir().mkpath(folder));
        QStringList before, after;
        for (int i = 1; i <= c.files; ++i) {
            before << QStringLiteral("a_%1.mov").arg(i, 4, 10, QChar('0'));
            after << QStringLiteral("A_%1.mov").arg(i, 4, 10, QChar('0'));
        }
        const QStringList untouched{c.held, c.listed};
        write(folder + '/' + c.held);
        const QHash<QString, QString> reasons = listAndPreview(folder, before + QStringList{c.listed});
        EXPECT_EQ(reasons, (QHash<QString, QString>{{c.listed, kTaken}}));

        applyShown();
        EXPECT_EQ(
            store->status(),
            QStringLiteral("Renamed %1, skipped 1: a file with this name already exists in the folder.").arg(c.files));
        EXPECT_EQ(entriesOf(folder), sorted(after + untouched));
        for (const QString& name : untouched)
            EXPECT_EQ(contentOf(folder + '/' + name), name);
        EXPECT_EQ(contentOf(folder + "/" + after.first()), before.first());

        if (c.remount) {
            ASSERT_TRUE(volume->remount()) << volume->error().toStdString();
            EXPECT_EQ(entriesOf(folder), sorted(after + untouched));
        }
        store->history().undoLast();
        EXPECT_EQ(store->status(), QStringLiteral("Undid %1 rename(s).").arg(c.files));
        EXPECT_EQ(entriesOf(folder), sorted(before + untouched));
        EXPECT_EQ(contentOf(folder + "/" + before.last()), before.last());
        m_check.reset();
    }
    if (!unavailable.isEmpty())
        GTEST_SKIP() << unavailable.join("; ").toStdString();
}

// One file renamed to another spelling of its name, as typed, and a bare move to it.
TEST_F(CaseOnDrives, ASingleRenameAndAMoveChangeOnlyTheCaseOnExfat)
{
    if (const QString why = FuseVolume::unavailableReason(FuseVolume::Kind::exfat); !why.isEmpty())
        GTEST_SKIP() << why.toStdString();
    const auto volume = drive(FuseVolume::Kind::exfat);
    ASSERT_TRUE(volume);
    const QString root = volume->root();
    write(root + "/clip.mov");
    write(root + "/other.mov");
    const FileItem clip = FileItem::file(root + "/clip.mov");
    store->setItems({clip});
    EXPECT_TRUE(store->renamer().renameOne(clip.id, "Clip.mov"));
    EXPECT_EQ(entriesOf(root), (QStringList{"Clip.mov", "other.mov"}));
    // The move goes through a temporary name, told before the file goes there.
    QStringList told;
    EXPECT_FALSE(
        SafeMove::move(root + "/Clip.mov", root + "/CLIP.MOV", SafeMove::Method::Auto, [&](const QString& parked) {
            told << parked;
            EXPECT_EQ(entriesOf(root), (QStringList{"Clip.mov", "other.mov"}));
        }));
    ASSERT_EQ(told.size(), 1);
    EXPECT_EQ(PathText::parent(told[0]), root);
    EXPECT_TRUE(SafeMove::isTemporaryName(PathText::lastComponent(told[0])));
    EXPECT_EQ(entriesOf(root), (QStringList{"CLIP.MOV", "other.mov"}));
    // Another file that the new spelling reaches: refused, both as they were.
    const auto err = SafeMove::move(root + "/CLIP.MOV", root + "/Other.mov");
    ASSERT_TRUE(err);
    EXPECT_TRUE(err->exists());
    EXPECT_EQ(entriesOf(root), (QStringList{"CLIP.MOV", "other.mov"}));
    EXPECT_EQ(contentOf(root + "/CLIP.MOV"), "clip.mov");
    EXPECT_EQ(contentOf(root + "/other.mov"), "other.mov");
}

// An upper-case apply on exFAT killed right after a move, before the journal marks it, and between
// the two renames of a change of letter case, the file parked under a temporary name: the launch
// leaves every file under its old or its new spelling, none hidden, recovers the renames made,
// and one Undo gives every file its old name back.
TEST_F(CaseOnDrives, AnUpperCaseApplyKilledPartWayOnExfatIsRecoveredAndUndone)
{
    if (const QString why = FuseVolume::unavailableReason(FuseVolume::Kind::exfat); !why.isEmpty())
        GTEST_SKIP() << why.toStdString();
    const auto volume = drive(FuseVolume::Kind::exfat);
    ASSERT_TRUE(volume);
    const QString folder = volume->root() + "/card";
    const QStringList before{"a.mov", "b.mov", "c.mov"};  // renamed in this order
    struct Case {
        const char* point;
        int n;
        int renamed;  // the first files found under their new name
        bool parked;  // a file was under a temporary name
    };
    const Case cases[] = {
        {"casepark", 1, 0, true},
        {"casepark", 3, 2, true},
        {"after", 0, 1, false},
        {"after", 2, 3, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 %2").arg(c.point).arg(c.n).toStdString());
        store.reset();
        QDir(folder).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(folder));
        for (const QString& name : before)
            write(folder + '/' + name);
        ASSERT_TRUE(runAndKillWhereItStops(APPLY_CRASH_HELPER,
                                           {QFile::encodeName(folder), QFile::encodeName(env.path("support")), c.point,
                                            QByteArray::number(c.n), "upper"}));
        store = newStore();
        QStringList now;
        for (int i = 0; i < before.size(); ++i)
            now << (i < c.renamed ? before[i].toUpper() : before[i]);
        EXPECT_EQ(entriesOf(folder), sorted(now));
        for (const QString& name : now)
            EXPECT_EQ(contentOf(folder + '/' + name), name.toLower());
        const QString lead =
            c.renamed == 0
                ? QStringLiteral("An apply was interrupted; nothing it did is left to undo.")
                : QStringLiteral("An apply was interrupted; %1 completed rename(s) were recovered and can be undone.")
                      .arg(c.renamed);
        EXPECT_EQ(store->status(),
                  lead + (c.parked ? " 1 file(s) left under a temporary name were given a visible name." : ""));
        if (!store->historyState().undoStack.isEmpty())
            store->history().undoLast();
        EXPECT_EQ(entriesOf(folder), before);
        EXPECT_TRUE(store->historyState().undoStack.isEmpty());
    }
}

// The undo of an upper-case apply on exFAT killed between the two renames of its first and of its
// last change of letter case, the file parked under a temporary name: the launch brings the file
// out of hiding and finishes the undo, every file under its old name again.
TEST_F(CaseOnDrives, AnUndoKilledWithAFileParkedOnExfatIsFinishedAtLaunch)
{
    if (const QString why = FuseVolume::unavailableReason(FuseVolume::Kind::exfat); !why.isEmpty())
        GTEST_SKIP() << why.toStdString();
    const auto volume = drive(FuseVolume::Kind::exfat);
    ASSERT_TRUE(volume);
    const QString folder = volume->root() + "/card";
    const QStringList before{"a.mov", "b.mov", "c.mov"};
    for (const int n : {1, 3}) {  // undone last first: c.mov's move, then a.mov's
        SCOPED_TRACE(n);
        QDir(folder).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(folder));
        listAndPreview(folder, before);
        applyShown();
        ASSERT_EQ(entriesOf(folder), (QStringList{"A.mov", "B.mov", "C.mov"}));
        store->history().flushPendingSaves();
        m_check.reset();
        store.reset();
        ASSERT_TRUE(runAndKillWhereItStops(HISTORY_CRASH_HELPER, {"undo", QFile::encodeName(env.path("support")),
                                                                  "casepark", QByteArray::number(n)}));
        ASSERT_TRUE(volume->remount()) << volume->error().toStdString();
        store = newStore();
        EXPECT_EQ(entriesOf(folder), before);
        for (const QString& name : before)
            EXPECT_EQ(contentOf(folder + '/' + name), name);
        EXPECT_EQ(store->status(), "An undo was interrupted; it has been finished: 3 rename(s) undone. 1 file(s) left "
                                   "under a temporary name were given a visible name.");
        EXPECT_TRUE(store->historyState().undoStack.isEmpty());
    }
}

// NTFS and exFAT are one name to the systems they come from whatever the case: where another file
// holds the target in another spelling, the row is refused in the preview and left on Apply, in a
// folder read whole (many files) and one looked up name by name (a few), whichever way the case goes.
TEST_F(CaseOnDrives, ANameHeldInAnotherCaseIsTakenOnNtfsAndExfat)
{
    struct Case {
        CaseMode mode;
        const char* held;  // not listed
        QString (*spell)(const QString&);
    };
    const Case cases[] = {{CaseMode::upper, "shot.mov", [](const QString& s) { return s.toUpper(); }},
                          {CaseMode::lower, "SHOT.mov", [](const QString& s) { return s.toLower(); }}};
    for (const FuseVolume::Kind kind : {FuseVolume::Kind::ntfs, FuseVolume::Kind::exfat}) {
        if (const QString why = FuseVolume::unavailableReason(kind); !why.isEmpty())
            GTEST_SKIP() << why.toStdString();
        for (const Case& c : cases)
            for (const int files : {70, 5}) {
                SCOPED_TRACE(QStringLiteral("%1 %2 %3").arg(int(kind)).arg(c.held).arg(files).toStdString());
                const auto volume = drive(kind, QStringLiteral("drive%1%2").arg(int(kind)).arg(files));
                ASSERT_TRUE(volume);
                const QString folder = volume->root() + "/card";
                ASSERT_TRUE(QDir().mkpath(folder));
                QStringList before, after;
                for (int i = 1; i <= files; ++i) {
                    const QString stem = QStringLiteral("Clip_%1").arg(i, 4, 10, QChar('0'));
                    before << stem + ".mov";
                    after << c.spell(stem) + ".mov";
                }
                write(folder + '/' + c.held);
                const QHash<QString, QString> reasons = listAndPreview(folder, before + QStringList{"take.mov"},
                                                                       c.mode);
                EXPECT_EQ(reasons, (QHash<QString, QString>{{"take.mov", kTaken}}));

                applyShown();
                EXPECT_EQ(entriesOf(folder), sorted(after + QStringList{c.held, "take.mov"}));
                EXPECT_EQ(contentOf(folder + '/' + c.held), c.held);
                EXPECT_EQ(contentOf(folder + "/take.mov"), "take.mov");
                m_check.reset();
                store = newStore();
            }
    }
}

// After our own renames, and after another program's on a drive whose folder times do not follow
// its names (exfat-fuse), the preview reads the folder again instead of answering from what it
// kept: the opposite case rule right after an Apply renames every file, and a name another
// program takes meanwhile is refused.
TEST_F(CaseOnDrives, ThePreviewSeesRenamesMadeSinceItsLastLookOnFuseDrives)
{
    for (const FuseVolume::Kind kind : {FuseVolume::Kind::exfat, FuseVolume::Kind::ntfs}) {
        if (const QString why = FuseVolume::unavailableReason(kind); !why.isEmpty())
            GTEST_SKIP() << why.toStdString();
        SCOPED_TRACE(int(kind));
        const auto volume = drive(kind, QStringLiteral("drive%1").arg(int(kind)));
        ASSERT_TRUE(volume);
        const QString folder = volume->root() + "/card";
        ASSERT_TRUE(QDir().mkpath(folder));
        QStringList names;
        for (int i = 1; i <= 100; ++i) {
            names << QStringLiteral("clip_%1.mov").arg(i, 4, 10, QChar('0'));
            write(folder + '/' + names.last());
        }
        // The folder last changed an hour ago: its listing is worth keeping between checks.
        const timespec anHourAgo{::time(nullptr) - 3600, 0};
        const timespec times[2] = {anHourAgo, anHourAgo};
        ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(folder).constData(), times, 0), 0);
        EXPECT_TRUE(listAndPreview(folder, names, CaseMode::upper).isEmpty());
        applyShown();
        ASSERT_TRUE(store->status().startsWith("Renamed 100")) << store->status().toStdString();

        store->editRules([](RuleSettings& r) { r.caseMode = CaseMode::lower; });
        EXPECT_TRUE(checkAgain().isEmpty());
        write(folder + "/take.mov");
        store->editItems([&](QList<FileItem>& items) { items << FileItem::file(folder + "/take.mov"); });
        EXPECT_TRUE(checkAgain().isEmpty());
        write(folder + "/shot.mov");  // another program's file, not listed
        EXPECT_EQ(checkAgain(), (QHash<QString, QString>{{"take.mov", kTaken}}));
        m_check.reset();
        store = newStore();
    }
}

// Moves through a folder held open on drives without the no-replace call (exFAT, NTFS through
// FUSE), taking turns with a folder of the local disk: each refuses a taken name and moves nothing,
// a change of letter case still goes through, every move made is counted for the listings, and
// what one drive lacks is not held against the other.
TEST_F(CaseOnDrives, MovesThroughAnOpenFolderOnFuseDrivesNeverReplace)
{
    QStringList unavailable;
    for (const FuseVolume::Kind kind : {FuseVolume::Kind::exfat, FuseVolume::Kind::ntfs}) {
        if (const QString why = FuseVolume::unavailableReason(kind); !why.isEmpty()) {
            unavailable << why;
            continue;
        }
        SCOPED_TRACE(int(kind));
        const auto volume = drive(kind, QStringLiteral("drive%1").arg(int(kind)));
        ASSERT_TRUE(volume);
        const QString card = volume->root() + "/card";
        const QString local = env.path(QStringLiteral("local%1").arg(int(kind)));
        ASSERT_TRUE(QDir().mkpath(card) && QDir().mkpath(local));
        for (const QString& folder : {card, local})
            for (const char* name : {"a.mov", "b.mov", "c.mov"})
                write(folder + '/' + name);
        OpenFolder open;
        for (int turn = 0; turn < 2; ++turn) {
            for (const QString& folder : {card, local}) {
                SCOPED_TRACE((folder + QStringLiteral(" turn %1").arg(turn)).toStdString());
                const QString from = folder + (turn == 0 ? "/a.mov" : "/d.mov");
                const QString to = folder + (turn == 0 ? "/d.mov" : "/a.mov");
                const quint64 counted = SafeMove::movesMade();
                EXPECT_FALSE(open.move(from, to));
                EXPECT_GT(SafeMove::movesMade(), counted) << "a listing read before the move would be kept";
                const auto refused = open.move(folder + "/b.mov", folder + "/c.mov");
                ASSERT_TRUE(refused.has_value());
                EXPECT_TRUE(refused->exists());
                EXPECT_EQ(contentOf(folder + "/b.mov"), "b.mov");
                EXPECT_EQ(contentOf(folder + "/c.mov"), "c.mov");
                EXPECT_EQ(contentOf(to), "a.mov");
            }
        }
        EXPECT_FALSE(open.move(card + "/c.mov", card + "/C.MOV"));
        EXPECT_EQ(entriesOf(card), (QStringList{"C.MOV", "a.mov", "b.mov"}));
        EXPECT_EQ(entriesOf(local), (QStringList{"a.mov", "b.mov", "c.mov"}));
    }
    if (!unavailable.isEmpty())
        GTEST_SKIP() << unavailable.join("; ").toStdString();
}

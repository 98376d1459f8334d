#include "bin/bin_export.h"
#include "bin/bin_import.h"
#include "files/history.h"
#include "files/intake.h"
#include "files/renamer.h"
#include "files_fixture.h"
#include "preview/conflict_check.h"
#include "preview/name_preview.h"

#include <functional>

class ApplyRenames : public FilesTest {
protected:
    // Lists each file and proposes a name for it; "" keeps the name.
    RenamePlan plan(const QList<std::pair<QString, QString>>& renames)
    {
        RenamePlan p;
        for (const auto& [from, to] : renames) {
            const QUuid id = add(from);
            ids[from] = id;
            p.insert(id, to.isEmpty() ? PathText::lastComponent(from) : to);
        }
        return p;
    }
    // A new case of a table: no files, no history, a new Store.
    void startOver()
    {
        store.reset();  // one Store at a time holds the support folder, as one process does
        QDir(work()).removeRecursively();
        QDir(env.path("support")).removeRecursively();
        store = newStore();
        ids.clear();
    }
    QHash<QString, QUuid> ids;
};

TEST_F(ApplyRenames, SwapsRotationsAndChainsUseTemporaryNamesAndUndoInReverse)
{
    struct Case {
        const char* what;
        QList<std::pair<QString, QString>> renames;
        int batchMoves;
    };
    const QList<Case> cases = {
        {"swap", {{"a", "b"}, {"b", "a"}}, 3},
        {"rotation", {{"a", "b"}, {"b", "c"}, {"c", "a"}}, 5},
        {"chain, head first", {{"a", "b"}, {"b", "c"}}, 3},
        {"chain, tail first", {{"b", "c"}, {"a", "b"}}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        startOver();
        for (const auto& r : c.renames)
            file(r.first);
        const QStringList before = names();

        store->renamer().applyRenames(plan(c.renames));

        EXPECT_EQ(store->status(), QStringLiteral("Renamed %1.").arg(c.renames.size()));
        for (const auto& [from, to] : c.renames) {
            EXPECT_EQ(content(to), from);
            EXPECT_EQ(item(ids[from]).name, to);
        }
        ASSERT_EQ(store->historyState().undoStack.size(), 1);
        EXPECT_EQ(store->historyState().undoStack[0].size(), c.batchMoves);
        // The log and the undo count files, however often each was parked on the way.
        EXPECT_EQ(store->historyState().renameLog.size(), c.renames.size());

        store->history().undoLast();
        EXPECT_EQ(store->status(), QStringLiteral("Undid %1 rename(s).").arg(c.renames.size()));
        EXPECT_EQ(names(), before);
        for (const auto& r : c.renames) {
            EXPECT_EQ(content(r.first), r.first);
            EXPECT_EQ(item(ids[r.first]).name, r.first);
        }
        EXPECT_TRUE(store->historyState().undoStack.isEmpty());
    }
}

TEST_F(ApplyRenames, TargetHeldOutsideTheBatchIsSkippedWithoutTouchingIt)
{
    file("a");
    file("b");
    file("outside");
    store->renamer().applyRenames(plan({{"a", "outside"}, {"b", "c"}}));
    EXPECT_EQ(store->status(), "Renamed 1, skipped 1: a file with this name already exists in the folder.");
    EXPECT_EQ(names(), (QStringList{"a", "c", "outside"}));
    EXPECT_EQ(content("outside"), "outside");
}

// An occupant whose own rename can't happen must not be parked under a hidden name: its
// target is held outside, so the entry that wants its place is skipped as well.
TEST_F(ApplyRenames, OccupantThatCannotMoveOnIsNeverParked)
{
    file("a");
    file("b");
    file("x");
    store->renamer().applyRenames(plan({{"a", "b"}, {"b", "x"}}));
    EXPECT_EQ(store->status(), "Nothing renamed. 2 skipped: a file with this name already exists in the folder.");
    EXPECT_EQ(names(), (QStringList{"a", "b", "x"}));
    EXPECT_TRUE(store->historyState().undoStack.isEmpty());

    // The same through a longer chain: c waits on a, a on b, b is stuck.
    file("c");
    ids.clear();
    store->setItems({});
    store->renamer().applyRenames(plan({{"c", "a"}, {"a", "b"}, {"b", "x"}}));
    EXPECT_EQ(names(), (QStringList{"a", "b", "c", "x"}));
}

// The occupant's own rename came earlier and failed: its place counts as taken.
TEST_F(ApplyRenames, OccupantWhoseTurnHasPassedIsNotMovedAside)
{
    file("a");
    file("b");
    access->refusedTargets.insert(work("c"));
    store->renamer().applyRenames(plan({{"b", "c"}, {"a", "b"}}));
    // "b" holds the name because the system would not move it: no other file took it.
    EXPECT_EQ(store->status(), "Nothing renamed. 2 skipped: You don't have permission to rename “a”.");
    EXPECT_EQ(names(), (QStringList{"a", "b"}));
    EXPECT_EQ(content("b"), "b");
}

// The occupant was moved aside, then the move into its place failed: it must come back.
TEST_F(ApplyRenames, OccupantReturnsWhenTheMoveIntoItsPlaceFails)
{
    file("a");
    file("b");
    const RenamePlan p = plan({{"a", "b"}, {"b", "a"}});
    access->refused.insert(work("a"));
    store->renamer().applyRenames(p);
    EXPECT_EQ(names(), (QStringList{"a", "b"}));
    EXPECT_EQ(content("a"), "a");
    EXPECT_EQ(content("b"), "b");
    EXPECT_EQ(store->status(), "Nothing renamed. 2 skipped: You don't have permission to rename “b”.");
    for (const FileItem& f : store->items())
        EXPECT_FALSE(f.name.startsWith(".rntmp_")) << f.name.toStdString();
    EXPECT_TRUE(store->historyState().undoStack.isEmpty());
}

// The occupant was moved aside and the file took its name; then the occupant's own rename failed.
// Its old name is taken now, so it lands beside it under a visible name, never a hidden one.
TEST_F(ApplyRenames, ParkedFileWhoseRenameFailsLandsUnderAVisibleName)
{
    file("a");
    file("b");
    access->refusedTargets.insert(work("c"));
    store->renamer().applyRenames(plan({{"a", "b"}, {"b", "c"}}));
    EXPECT_EQ(names(), (QStringList{"b", "b (1)"}));
    EXPECT_EQ(content("b"), "a");
    EXPECT_EQ(content("b (1)"), "b");
    store->history().undoLast();
    EXPECT_EQ(names(), (QStringList{"a", "b"}));
    EXPECT_EQ(content("a"), "a");
    EXPECT_EQ(content("b"), "b");
}

// The batch stops part-way with a file moved aside: every visible name it could go to is
// refused. It keeps its temporary name until undo, and the status line says so.
TEST_F(ApplyRenames, FileLeftUnderATemporaryNameIsReported)
{
    for (const bool zh : {false, true}) {
        SCOPED_TRACE(zh ? "zh" : "en");
        store.reset();  // one Store at a time holds the support folder, as one process does
        QDir(work()).removeRecursively();
        store = newStore();
        store->setLangZh(zh);
        ids.clear();
        file("a");
        file("b");
        access->refusedTargets = {work("c")};
        for (int n = 1; n <= 99; ++n)
            access->refusedTargets << work(QStringLiteral("b (%1)").arg(n));
        store->renamer().applyRenames(plan({{"a", "b"}, {"b", "c"}}));
        const QStringList after = names();
        ASSERT_EQ(after.size(), 2);
        EXPECT_EQ(after[0].left(7), ".rntmp_");
        EXPECT_EQ(content("b"), "a");
        EXPECT_TRUE(store->status().endsWith(zh ? "1 个文件暂时保留临时名称，撤销这次重命名即可恢复。"
                                                : " 1 file(s) stay under a temporary name until you undo this rename."))
            << store->status().toStdString();

        store->history().undoLast();
        EXPECT_EQ(names(), (QStringList{"a", "b"}));
        EXPECT_EQ(content("a"), "a");
        EXPECT_EQ(content("b"), "b");
    }
}

TEST_F(ApplyRenames, FolderAndFilesInsideMoveTogetherDeepestFirst)
{
    dir("Day1");
    file("Day1/A001.mov");
    file("Day1/A002.mov");
    RenamePlan p;
    const QUuid folder = add("Day1", true);
    const QUuid f1 = add("Day1/A001.mov");
    const QUuid f2 = add("Day1/A002.mov");
    p.insert(folder, "Day01");
    p.insert(f1, "Shot_001.mov");
    p.insert(f2, "Shot_002.mov");
    store->renamer().applyRenames(p);
    EXPECT_EQ(store->status(), "Renamed 3.");
    EXPECT_EQ(names("Day01"), (QStringList{"Shot_001.mov", "Shot_002.mov"}));
    EXPECT_EQ(item(f1).url, work("Day01/Shot_001.mov"));
    EXPECT_EQ(item(folder).url, work("Day01"));
    EXPECT_EQ(store->historyState().undoStack[0].last().from, work("Day1"));

    store->history().undoLast();
    EXPECT_EQ(names("Day1"), (QStringList{"A001.mov", "A002.mov"}));
    EXPECT_EQ(item(f2).url, work("Day1/A002.mov"));
}

TEST_F(ApplyRenames, CaseOnlyRenameMoves)
{
    file("clip.mov");
    store->renamer().applyRenames(plan({{"clip.mov", "Clip.mov"}}));
    EXPECT_EQ(store->status(), "Renamed 1.");
    EXPECT_EQ(names(), QStringList{"Clip.mov"});
    store->history().undoLast();
    EXPECT_EQ(names(), QStringList{"clip.mov"});

    // Both spellings are separate files here: the other one is outside the batch and stays.
    file("Clip.mov");
    store->renamer().applyRenames({{ids["clip.mov"], "Clip.mov"}});
    EXPECT_EQ(store->status(), "Nothing renamed. 1 skipped: a file with this name already exists in the folder.");
    EXPECT_EQ(names(), (QStringList{"Clip.mov", "clip.mov"}));
    EXPECT_EQ(content("clip.mov"), "clip.mov");
    EXPECT_EQ(content("Clip.mov"), "Clip.mov");

    // Both listed and swapped: new names that differ only in case collide, so neither moves
    // (a card or share that folds case could not hold both).
    const QUuid upper = add("Clip.mov");
    store->renamer().applyRenames({{ids["clip.mov"], "Clip.mov"}, {upper, "clip.mov"}});
    EXPECT_EQ(store->status(), "Nothing renamed. 2 skipped (conflicts).");
    EXPECT_EQ(content("clip.mov"), "clip.mov");
    EXPECT_EQ(content("Clip.mov"), "Clip.mov");
}

TEST_F(ApplyRenames, RefusedPlansReportWhy)
{
    struct Case {
        const char* what;
        QList<std::pair<QString, QString>> renames;
        QString status;
    };
    const QList<Case> cases = {
        {"nothing changes", {{"a", ""}, {"b", ""}}, "No changes to apply."},
        {"same proposed name", {{"a", "z"}, {"b", "z"}}, "Nothing renamed. 2 skipped (conflicts)."},
        {"name of a listed file that stays",
         {{"a", "b"}, {"b", ""}},
         "Nothing renamed. 1 skipped: a file with this name already exists in the folder."},
        {"slash", {{"a", "x/y"}, {"b", ""}}, "Nothing renamed. 1 skipped: “/” isn't allowed in a file name."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        store.reset();  // one Store at a time holds the support folder, as one process does
        store = newStore();
        file("a");
        file("b");
        store->renamer().applyRenames(plan(c.renames));
        EXPECT_EQ(store->status(), c.status);
        EXPECT_EQ(names(), (QStringList{"a", "b"}));
        EXPECT_TRUE(store->historyState().undoStack.isEmpty());
    }
}

// A status keeps what its reasons are, not the words they were first said in: after a switch of
// language the whole status, the reasons and the tooltip's list of files included, is said again
// in the language shown, and again when switched back. Reasons of several kinds are each counted.
TEST_F(ApplyRenames, StatusesAndTheirReasonsAreSaidInTheLanguageShown)
{
    struct Said {
        QString status, detail;
    };
    struct Case {
        const char* what;
        std::function<void()> run;
        Said en, zh;
    };
    const auto apply = [this](const QList<std::pair<QString, QString>>& renames, const QStringList& refused,
                              const QStringList& outside = {}) {
        return [=, this] {
            for (const auto& r : renames)
                file(r.first);
            for (const QString& o : outside)
                file(o);
            for (const QString& r : refused)
                access->refused.insert(work(r));
            store->renamer().applyRenames(plan(renames));
        };
    };
    const auto undoGone = [this](bool all) {
        return [all, this] {
            file("a");
            store->renamer().applyRenames(plan({{"a", "b"}}));
            QFile::remove(work("b"));
            all ? store->history().restoreAll() : store->history().undoLast();
        };
    };
    const QString dupEn = "another file in the list would get the same name";
    const QString dupZh = "列表里另一个文件会得到同样的名字";
    const QList<Case> cases = {
        {"reasons of several kinds",
         apply({{"a", "z"}, {"b", "z"}, {"c", "t"}, {"d", "d2"}, {"e", "e2"}}, {"d"}, {"t"}),
         {"Renamed 1, skipped 4: 2 names wanted twice, 1 name taken, 1 not permitted.",
          "a: " + dupEn + "\nb: " + dupEn
              + "\nc: a file with this name already exists in the folder\nd: You don't have permission to rename “d”."},
         {"已重命名 1 个，跳过 4 个：2 个名称重复，1 个名称已被占用，1 个无权限。",
          "a：" + dupZh + "\nb：" + dupZh + "\nc：文件夹里已有同名文件\nd：没有权限重命名「d」。"}},
        {"one refused move",
         apply({{"abc_spot_30_v3.mov", "abc_spot_30_v4.mov"}, {"x", "y"}}, {"abc_spot_30_v3.mov"}),
         {"Renamed 1, skipped 1: You don't have permission to rename “abc_spot_30_v3.mov”.",
          "abc_spot_30_v3.mov: You don't have permission to rename “abc_spot_30_v3.mov”."},
         {"已重命名 1 个，跳过 1 个：没有权限重命名「abc_spot_30_v3.mov」。",
          "abc_spot_30_v3.mov：没有权限重命名「abc_spot_30_v3.mov」。"}},
        {"names wanted twice only",
         apply({{"a", "z"}, {"b", "z"}}, {}),
         {"Nothing renamed. 2 skipped (conflicts).", "a: " + dupEn + "\nb: " + dupEn},
         {"未重命名，跳过 2 个（冲突）。", "a：" + dupZh + "\nb：" + dupZh}},
        {"an invalid name",
         apply({{"a", "x/y"}}, {}),
         {"Nothing renamed. 1 skipped: “/” isn't allowed in a file name.", "a: “/” isn't allowed in a file name"},
         {"未重命名，跳过 1 个：文件名不能包含“/”。", "a：文件名不能包含“/”"}},
        {"a typed name",
         [this] {
             file("a");
             store->renamer().renameOne(add("a"), ".a");
         },
         {"Skipped: a name starting with “.” would hide the file.", {}},
         {"已跳过：以“.”开头的名称会让文件被隐藏。", {}}},
        {"a typed name another file has",
         [this] {
             file("a");
             file("b");
             store->renamer().renameOne(add("a"), "b");
         },
         {"Skipped: \"b\" already exists.", {}},
         {"已跳过：「b」已存在。", {}}},
        {"undo of a file gone",
         undoGone(false),
         {"Undid 0 rename(s); 1 couldn't be restored: “b” could not be found.", {}},
         {"已撤销 0 个重命名；1 个无法恢复：找不到「b」。", {}}},
        {"restore all of a file gone",
         undoGone(true),
         {"Restored 0 file(s); 1 couldn't be restored: “b” could not be found.", {}},
         {"已还原 0 个文件；1 个无法还原：找不到「b」。", {}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        startOver();
        access->refused.clear();
        c.run();
        for (const bool zh : {false, true, false}) {
            store->setLangZh(zh);
            const Said& said = zh ? c.zh : c.en;
            EXPECT_EQ(store->status(), said.status) << zh;
            EXPECT_EQ(store->statusDetail(), said.detail) << zh;
        }
    }
}

// A folder with many files to rename is decided from one reading of it, begun before the rows
// are gathered on the guess that the first listed file's folder is the one; the guess may be
// wrong or go unused. Either way a taken target is skipped and the rest are renamed, followed in
// the list and undone.
TEST_F(ApplyRenames, ALargeFolderIsDecidedFromOneReadingWhicheverFolderIsListedFirst)
{
    struct Case {
        const char* what;
        QString first;  // listed ahead of the large folder's files ("" for none)
        QString firstTo;
    };
    const QList<Case> cases = {
        {"the large folder first", {}, {}},
        {"a small folder's file first", "small/a", "b"},
        {"a file that keeps its name first", "small/a", "a"},
    };
    constexpr int kFiles = 100;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        startOver();
        QList<std::pair<QString, QString>> renames;
        if (!c.first.isEmpty())
            renames << std::pair{c.first, c.firstTo};
        for (int i = 0; i < kFiles; ++i)
            renames << std::pair{QStringLiteral("big/f%1").arg(i), QStringLiteral("g%1").arg(i)};
        for (const auto& r : renames)
            file(r.first);
        file("big/g7");  // held outside the batch

        store->renamer().applyRenames(plan(renames));

        const bool firstMoves = !c.first.isEmpty() && c.firstTo != PathText::lastComponent(c.first);
        EXPECT_EQ(store->status(),
                  QStringLiteral("Renamed %1, skipped 1: a file with this name already exists in the folder.")
                      .arg(kFiles - 1 + (firstMoves ? 1 : 0)));
        EXPECT_EQ(content("big/g7"), "big/g7");
        EXPECT_EQ(content("big/f7"), "big/f7");
        EXPECT_EQ(content("big/g8"), "big/f8");
        EXPECT_EQ(item(ids["big/f8"]).url, work("big/g8"));
        EXPECT_EQ(item(ids["big/f7"]).url, work("big/f7"));
        if (firstMoves) {
            EXPECT_EQ(item(ids[c.first]).url, work("small/b"));
        }

        store->history().undoLast();
        EXPECT_EQ(names("big").size(), kFiles + 1);
        EXPECT_EQ(content("big/f8"), "big/f8");
        EXPECT_EQ(item(ids["big/f8"]).url, work("big/f8"));
    }
}

// Long work on every thread of the shared pool (thousands of stills' dates being read) holds up
// neither a large batch nor its undo: deciding, the journal's stamps and the history go on.
TEST_F(ApplyRenames, ALargeBatchGoesOnWhileThePoolIsTaken)
{
    constexpr int kFiles = 5000;  // decided in parts, most of its stamps asked beside the moves
    QDir().mkpath(work("big"));
    QList<FileItem> items;
    RenamePlan p;
    for (int i = 0; i < kFiles; ++i) {
        const QString path = work(QStringLiteral("big/f%1").arg(i));
        QFile(path).open(QIODevice::WriteOnly);
        items << FileItem::file(path);
        p.insert(items.last().id, QStringLiteral("g%1").arg(i));
    }
    store->setItems(items);
    PoolTaken taken;

    store->renamer().applyRenames(p);
    EXPECT_EQ(store->status(), QStringLiteral("Renamed %1.").arg(kFiles));
    EXPECT_TRUE(QFile::exists(work("big/g4999")));
    store->history().undoLast();
    EXPECT_TRUE(QFile::exists(work("big/f4999")));
    EXPECT_EQ(names("big").size(), kFiles);
    EXPECT_TRUE(taken.heldThroughout());
}

TEST_F(ApplyRenames, ScopeWithoutSelectionMovesNothing)
{
    file("a");
    add("a");
    store->editSections([](NameSections& s) { s.scopeAllFiles = false; });
    store->renamer().applyInScope({});
    EXPECT_EQ(store->status(), "No files selected — select files in the list, or switch scope to “All files”.");
    EXPECT_EQ(names(), QStringList{"a"});
}

// A pattern that backtracks for milliseconds on every name: Apply gives it the preview's time for
// the whole list instead of working out every name (about two minutes here). Each selected row is
// renamed or counted as skipped with the reason; rows outside the selection are neither.
TEST_F(ApplyRenames, ASlowPatternRenamesWhatItReachedInTimeAndSkipsTheRestSayingWhy)
{
    constexpr int kFiles = 10000;
    const auto oldName = [](int i) { return QStringLiteral("aaaaaaaaaaaaaaaab%1.mov").arg(i); };
    dir("slow");
    QList<FileItem> items;
    QSet<QUuid> selection;
    for (int i = 0; i < kFiles; ++i) {
        QFile f(work("slow/" + oldName(i)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        items << FileItem::file(work("slow/" + oldName(i)));
        if (i % 10 != 0)
            selection.insert(items.last().id);
    }
    store->setItems(items);
    store->editSections([](NameSections& s) { s.scopeAllFiles = false; });
    store->editRules([](RuleSettings& r) {
        r.findEnabled = true;
        r.useRegex = true;
        r.find = QStringLiteral("(a+)+$");
        r.replace = "x";
        r.prefixEnabled = true;
        r.prefixText = "new_";
    });

    store->renamer().applyInScope(selection);

    int renamed = 0, kept = 0;
    for (int i = 0; i < kFiles; ++i) {
        const QString now = store->items().at(i).name;
        const bool moved = now == "new_" + oldName(i);
        ASSERT_TRUE(moved || now == oldName(i)) << now.toStdString();
        ASSERT_TRUE(QFile::exists(work("slow/" + now))) << now.toStdString();
        if (i % 10 == 0)
            EXPECT_FALSE(moved) << i;
        else
            (moved ? renamed : kept) += 1;
    }
    EXPECT_GT(kept, 0);
    const QString why = QStringLiteral("regular expression too slow.");
    EXPECT_EQ(store->status(), renamed > 0
                                   ? QStringLiteral("Renamed %1, skipped %2: %3").arg(renamed).arg(kept).arg(why)
                                   : QStringLiteral("Nothing renamed. %1 skipped: %2").arg(kept).arg(why));
    EXPECT_EQ(names("slow").size(), kFiles);
}

// The preview gives up on some rows of a slow pattern; Apply must not name those rows itself (a
// second try reaches other rows in the time) but carry out exactly what the preview showed. Once
// the rules change after the check, Apply works the names out itself.
TEST_F(ApplyRenames, ApplyCarriesOutThePreviewsNamesRowForRowAndSkipsTheRowsItGaveUpOn)
{
    constexpr int kFiles = 10000;
    const auto oldName = [](int i) {
        return QStringLiteral("aaaaaaaaaaaaaaaaaaaaaa_%1.txt").arg(i, 5, 10, QChar('0'));
    };
    dir("slow");
    QList<FileItem> items;
    for (int i = 0; i < kFiles; ++i) {
        QFile f(work("slow/" + oldName(i)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        items << FileItem::file(work("slow/" + oldName(i)));
    }
    store->setItems(items);
    store->editRules([](RuleSettings& r) {
        r.findEnabled = true;
        r.useRegex = true;
        r.find = QStringLiteral("a*a*a*a*a*b|_0");
        r.replace = "-";
    });
    const QString why = QStringLiteral("regular expression too slow");
    auto check = std::make_unique<ConflictCheck>(store->preview(), [] { return QSet<QUuid>(); });
    QHash<QUuid, QString> reasons;
    QObject::connect(check.get(), &ConflictCheck::checked, [&](const QHash<QUuid, QString>& r, int) { reasons = r; });
    check->checkNow();
    ASSERT_NE(check->shownNames(), nullptr);
    const PreviewNames shown = *check->shownNames();
    ASSERT_EQ(shown.names.size(), kFiles);
    ASSERT_FALSE(shown.tooSlow.isEmpty()) << "the pattern is not slow enough here to test this";

    store->renamer().applyInScope({}, check->shownNames());

    int skipped = 0;
    for (int i = 0; i < kFiles; ++i) {
        const QString now = store->items().at(i).name;
        if (reasons.value(items[i].id) == why) {
            ++skipped;
            ASSERT_EQ(now, oldName(i)) << i;
        } else {
            ASSERT_EQ(now, shown.names[i]) << i;
        }
        ASSERT_TRUE(QFile::exists(work("slow/" + now))) << now.toStdString();
    }
    EXPECT_EQ(skipped, shown.tooSlow.size());
    EXPECT_EQ(store->status(),
              QStringLiteral("Renamed %1, skipped %2: %3.").arg(kFiles - skipped).arg(skipped).arg(why));

    // Rules changed after the check: its names are out of date, and Apply names the rows itself.
    check.reset();
    startOver();
    file("c_1");
    add("c_1");
    store->editRules([](RuleSettings& r) {
        r.prefixEnabled = true;
        r.prefixText = "old_";
    });
    check = std::make_unique<ConflictCheck>(store->preview(), [] { return QSet<QUuid>(); });
    check->checkNow();
    ASSERT_NE(check->shownNames(), nullptr);
    store->editRules([](RuleSettings& r) { r.prefixText = "new_"; });
    EXPECT_EQ(check->shownNames(), nullptr);
    store->renamer().applyInScope({}, check->shownNames());
    EXPECT_EQ(names(), QStringList{"new_c_1"});
}

// The occupant's own target is held by an entry whose move fails: parking the occupant would
// leave it under a hidden name. Seen in time it is not parked; seen too late it lands under a
// visible name.
TEST_F(ApplyRenames, OccupantWhoseTargetStaysTakenIsNeverLeftHidden)
{
    struct Case {
        const char* what;
        QList<std::pair<QString, QString>> renames;
        QStringList names;
        QString status;
    };
    const QList<Case> cases = {
        {"holder failed before",
         {{"c", "d"}, {"a", "b"}, {"b", "c"}},
         {"a", "b", "c"},
         "Nothing renamed. 3 skipped: You don't have permission to rename “b”."},
        {"holder fails after",
         {{"a", "b"}, {"c", "d"}, {"b", "c"}},
         {"b", "b (1)", "c"},
         "Renamed 1, skipped 2: You don't have permission to rename “b”."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        startOver();
        file("a");
        file("b");
        file("c");
        access->refusedTargets = {work("d")};
        store->renamer().applyRenames(plan(c.renames));
        EXPECT_EQ(names(), c.names);
        for (const FileItem& f : store->items())
            EXPECT_FALSE(f.name.startsWith(".rntmp_")) << f.name.toStdString();
        EXPECT_EQ(content("c"), "c");
        EXPECT_EQ(store->status(), c.status);
    }
}

TEST_F(FilesTest, RenameOneTrimsValidatesAndRecords)
{
    file("clip.mov");
    file("other.mov");
    const QUuid id = add("clip.mov");

    EXPECT_TRUE(store->renamer().renameOne(id, "clip.mov"));  // the current name: nothing happens
    EXPECT_TRUE(store->historyState().undoStack.isEmpty());
    EXPECT_FALSE(store->renamer().renameOne(id, "  \n"));
    EXPECT_FALSE(store->renamer().renameOne(QUuid::createUuid(), "x.mov"));

    EXPECT_FALSE(store->renamer().renameOne(id, "a/b.mov"));
    EXPECT_EQ(store->status(), "Skipped: “/” isn't allowed in a file name.");
    EXPECT_FALSE(store->renamer().renameOne(id, "other.mov"));
    EXPECT_EQ(store->status(), "Skipped: \"other.mov\" already exists.");
    EXPECT_EQ(content("other.mov"), "other.mov");

    store->setLangZh(true);
    EXPECT_EQ(store->status(), "已跳过：「other.mov」已存在。");
    // A rename that works takes the refusal of the name before back, in either language.
    EXPECT_TRUE(store->renamer().renameOne(id, "  Take 1.mov\n"));
    EXPECT_EQ(store->status(), "");
    store->setLangZh(false);
    EXPECT_EQ(item(id).name, "Take 1.mov");
    EXPECT_EQ(item(id).stem, "Take 1");
    EXPECT_EQ(content("Take 1.mov"), "clip.mov");
    ASSERT_EQ(store->historyState().undoStack.size(), 1);
    EXPECT_EQ(store->historyState().undoStack[0], (MoveBatch{{work("clip.mov"), work("Take 1.mov")}}));
    EXPECT_EQ(store->historyState().renameLog.size(), 1);

    EXPECT_TRUE(store->renamer().renameOne(id, "TAKE 1.mov"));  // letter case only
    EXPECT_EQ(names(), (QStringList{"TAKE 1.mov", "other.mov"}));
}

TEST_F(FilesTest, RenameItemByIdBuildsTheNameFromStemAndExtension)
{
    struct Case {
        std::optional<QString> ext;
        const char* result;
    };
    const Case cases[] = {
        {std::nullopt, "B.mov"},
        {QString(" .mp4"), "C.mp4"},
        {QString(""), "D"},
    };
    file("A.mov");
    const QUuid id = add("A.mov");
    const char* stems[] = {"B", "C", "D"};
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(store->renamer().renameItemByID(id, stems[i], cases[i].ext));
        EXPECT_EQ(item(id).name, cases[i].result);
    }
    EXPECT_EQ(names(), QStringList{"D"});
    EXPECT_FALSE(store->renamer().renameItemByID(id, " ", std::nullopt));
}

TEST_F(ApplyRenames, AStatusIsSaidAgainInTheNewLanguage)
{
    struct Case {
        const char* what;
        std::function<void()> act;
        QString en;
        QString zh;
    };
    const QList<Case> cases = {
        {"apply",
         [&] {
             file("a");
             file("b");
             store->renamer().applyRenames(plan({{"a", "a1"}, {"b", "b1"}}));
         },
         "Renamed 2.", QString::fromUtf8("已重命名 2 个。")},
        {"undo",
         [&] {
             file("a");
             store->renamer().applyRenames(plan({{"a", "a1"}}));
             store->history().undoLast();
         },
         "Undid 1 rename(s).", QString::fromUtf8("已撤销 1 个重命名。")},
        {"restore all",
         [&] {
             file("a");
             store->renamer().applyRenames(plan({{"a", "a1"}}));
             store->history().restoreAll();
         },
         "Restored all 1 file(s) to their original names.", QString::fromUtf8("已将全部 1 个文件还原为原始名称。")},
        {"intake",
         [&] {
             file("in/x.mov");
             file("in/y.mov");
             store->intake().addURLs({work("in")});
         },
         "2 file(s).", QString::fromUtf8("共 2 个文件。")},
        {"bin import",
         [&] {
             BinImport::importFile(*store, store->files(), store->bin(), store->intake(), env.makeFile("empty.csv", ""),
                                   "csv");
         },
         QString::fromUtf8("CSV: couldn't parse this file — check it's a valid CSV export."),
         QString::fromUtf8("CSV：无法解析该文件 —— 请确认它是有效的 CSV 导出文件。")},
        {"bin export",
         [&] {
             BinExport::FileText text;
             text.text = "x";
             text.wentOffline = 1;
             BinExport::writeFile(*store, env.path("out.csv"), text);
         },
         QString::fromUtf8("Exported out.csv — 1 row(s) whose file is gone were taken offline."),
         QString::fromUtf8("已导出 out.csv —— 1 行的文件已不在，已转为离线行。")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        startOver();
        c.act();
        EXPECT_EQ(store->status(), c.en);
        store->setLangZh(true);
        EXPECT_EQ(store->status(), c.zh);
        store->setLangZh(false);
        EXPECT_EQ(store->status(), c.en);
    }
}

/*
 * Tests the name preview: how rules, scope, AI names, Smart Rename and templates turn each listed
 * item into its new name, and how the conflict check gives a row a reason or counts it as a
 * rename. NameFixture builds a Store over a test folder and adds items one at a time. nameAt asks
 * the preview for item i's name under a given selection. ConflictFixture adds a regex find/replace
 * helper and reads a row's reason by the row's id. Tests edit rules or sections through the Store
 * and read the preview straight after, with no waiting, except the snapshot tests, which run the
 * check on the test thread.
 */
#include "model/name_validation.h"
#include "model/regex_replace.h"
#include "preview/name_preview.h"
#include "smartrename/smart_rename_recognize.h"
#include "test_support.h"
#include <QElapsedTimer>

#include <QDir>
#include <QFile>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>

namespace {

// Each test gets its own TestEnv and Store, so items and settings don't carry over from one test
// to the next.
struct NameFixture : testing::Test {
    TestEnv env;
    std::unique_ptr<Store> store = env.makeStore();

    // With create false only the path is built, so the item names a file that isn't on disk. The
    // item goes in through editItems so the Store sees the change, and the returned copy keeps its
    // id for later lookups.
    FileItem add(const QString& relative, bool create = true)
    {
        const QString path = create ? env.makeFile(relative) : env.path(relative);
        FileItem item = FileItem::file(path);
        store->editItems([&](QList<FileItem>& items) { items.append(item); });
        return item;
    }
    // Both the item and its place i are passed because numbering reads the place in the whole
    // list. An empty selection is the default.
    QString nameAt(int i, const QSet<QUuid>& selection = {}) const
    {
        return store->preview().newName(store->items().at(i), i, selection);
    }
};

// With the scope limited to the selection and nothing selected, the prefix reaches no row and the
// rename count is 0.
TEST_F(NameFixture, ScopeLimitedToEmptySelectionChangesNothing)
{
    add("a.mov");
    add("b.mov");
    store->editRules([](RuleSettings& r) {
        r.prefixEnabled = true;
        r.prefixText = "x_";
    });
    store->editSections([](NameSections& s) { s.scopeAllFiles = false; });
    EXPECT_EQ(nameAt(0), "a.mov");
    EXPECT_EQ(store->preview().conflictReasons({}).willRename, 0);
    // Selecting row 1 brings the prefix back for that row alone.
    EXPECT_EQ(nameAt(1, {store->items().at(1).id}), "x_b.mov");
}

TEST_F(NameFixture, NumbersFollowPlaceInWholeListWhateverTheScope)
{
    for (int i = 0; i < 6; ++i)
        add(QStringLiteral("f%1.mov").arg(i));
    store->editRules([](RuleSettings& r) {
        r.numberEnabled = true;
        r.numPos = NumberPosition::replace;
        r.numStart = 10;
    });
    store->editSections([](NameSections& s) { s.scopeAllFiles = false; });
    // Rows 2 and 5 are selected, but their numbers come from their places in the whole list
    // counted from numStart 10: 10 + 2 = 12 and 10 + 5 = 15.
    const QSet<QUuid> sel{store->items().at(2).id, store->items().at(5).id};
    EXPECT_EQ(nameAt(2, sel), "12.mov");
    EXPECT_EQ(nameAt(5, sel), "15.mov");
    // Counting down over six rows puts 10 on the last row, so row 2 gets 10 + (5 − 2) = 13.
    store->editRules([](RuleSettings& r) { r.numDir = NumberDir::desc; });
    EXPECT_EQ(nameAt(2, sel), "13.mov");
    EXPECT_EQ(nameAt(5, sel), "10.mov");
}

// Each step turns on a higher-ranking source and checks that it takes over: AI name first, then
// Smart Rename, then the template.
TEST_F(NameFixture, FixedSectionsTemplateBeatsSmartRenameBeatsAIName)
{
    FileItem item = add("A001_C002.mov");
    store->editItems([](QList<FileItem>& items) { items[0].aiName = QStringLiteral("Sunset Beach"); });
    store->editSections([](NameSections& s) { s.useAIName = true; });
    EXPECT_EQ(nameAt(0), "Sunset Beach.mov");
    store->editSections([](NameSections& s) { s.smartRenameEnabled = true; });
    // The expected name comes from smartFixed on the stem, so the test follows whatever Smart
    // Rename makes of it.
    EXPECT_EQ(nameAt(0), store->preview().smartFixed("A001_C002") + ".mov");
    // The clip name is read from the metadata draft keyed by the item's id, which is why add
    // returns the item.
    store->editMeta([&](MetaDrafts& m) { m.metaDraft[item.id].clipName = "Hero"; });
    store->editSections([](NameSections& s) {
        s.templateEnabled = true;
        // %n is the row's number, 1 for the first row, as the expected Hero_1 shows.
        s.templateText = "%clipname_%n_%scene";
    });
    EXPECT_EQ(nameAt(0), "Hero_1_%scene.mov");  // unresolved references stay as typed
    // With useAI off for the item and the other two sources off, the name falls back to the
    // original stem.
    store->editItems([](QList<FileItem>& items) { items[0].useAI = false; });
    store->editSections([](NameSections& s) {
        s.templateEnabled = false;
        s.smartRenameEnabled = false;
    });
    EXPECT_EQ(nameAt(0), "A001_C002.mov");
}

// The extension rule changes files only: the folder at row 1 keeps its name.
TEST_F(NameFixture, ExtensionRule)
{
    add("a.mov");
    const QString dir = env.path("folder");
    QDir().mkpath(dir);
    store->editItems([&](QList<FileItem>& items) { items.append(FileItem::folder(dir)); });
    store->editSections([](NameSections& s) {
        s.extEnabled = true;
        s.extText = ".MP4";
    });
    EXPECT_EQ(nameAt(0), "a.MP4");
    EXPECT_EQ(nameAt(1), "folder");
    // Extension text of only spaces and dots leaves the file with no extension at all.
    store->editSections([](NameSections& s) { s.extText = " .. "; });
    EXPECT_EQ(nameAt(0), "a");
}

// With no rule on, every name must come back as it is, whatever its shape.
TEST_F(NameFixture, NoRulesKeepEveryNameShape)
{
    // Dot edge cases: a trailing dot, two trailing dots, several dots, a leading dot and no dot.
    const QStringList names{"clip.mov", "clip.", "clip..", "a.b.c", ".hidden", "noext"};
    for (const QString& n : names)
        add(n);
    for (int i = 0; i < names.size(); ++i)
        EXPECT_EQ(nameAt(i), names[i]);
    EXPECT_EQ(store->preview().conflictReasons({}).willRename, 0);
    // The trailing dot stays in the stem instead of starting an empty extension, so the name
    // rebuilds unchanged.
    EXPECT_EQ(store->items().at(1).stem, "clip.");
    EXPECT_EQ(store->items().at(1).ext, "");
}

// Each edit is seen by the very next nameAt, with no event loop turn in between.
TEST_F(NameFixture, RuleChangeInSameTurnIsSeen)
{
    add("a.mov");
    store->editRules([](RuleSettings& r) {
        r.suffixEnabled = true;
        r.suffixText = "_1";
    });
    EXPECT_EQ(nameAt(0), "a_1.mov");
    store->editRules([](RuleSettings& r) { r.suffixText = "_2"; });
    EXPECT_EQ(nameAt(0), "a_2.mov");
    // With suffix before case, upper case is applied after _2 is added. The digits and underscore
    // have no case, and the extension stays .mov.
    store->setBatchRuleOrder({BatchRuleKind::suffix, BatchRuleKind::caseRule});
    store->editRules([](RuleSettings& r) { r.caseMode = CaseMode::upper; });
    EXPECT_EQ(nameAt(0), "A_2.mov");
}

// smartFixed stores each stem's answer in smartFixCache. Writing memo into the cache by hand
// proves that a later call reads the cache instead of working the answer out again.
TEST_F(NameFixture, SmartFixedIsMemoisedAndStyleChangeEmptiesCache)
{
    const QString first = store->preview().smartFixed("  x  ");
    EXPECT_EQ(store->preview().smartFixCache().value("  x  "), first);
    store->preview().smartFixCache()["  x  "] = "memo";
    EXPECT_EQ(store->preview().smartFixed("  x  "), "memo");
    store->editSections([](NameSections& s) { s.smartRenameEnabled = true; });
    EXPECT_EQ(store->preview().smartFixCache().size(), 1);  // other settings keep it
    // Changing the style empties the cache, so the next call works the answer out again instead of
    // returning memo.
    store->editSections([](NameSections& s) { s.smartRenameStyle = SmartRenameStyle::posting; });
    EXPECT_TRUE(store->preview().smartFixCache().isEmpty());
    EXPECT_NE(store->preview().smartFixed("  x  "), "memo");
}

// A check that began before the Smart Rename settings changed must not bring back what the old
// settings made of its stems.
TEST_F(NameFixture, ACheckKeepsSmartRenameResultsOnlyWhenTheSettingsStayed)
{
    add("ABC_Spot_30s_V2.mov");
    store->editSections([](NameSections& s) { s.smartRenameEnabled = true; });
    // Clears the cached fixes, takes a snapshot, runs the check on this thread, and changes the
    // Smart Rename inputs or not before handing the result to keepResults.
    const auto checkAndKeep = [&](bool changeMeanwhile) {
        store->preview().dropSmartFixes();
        NameSnapshot snapshot = store->preview().snapshot({});
        auto result = checkConflicts(std::move(snapshot), nullptr);
        if (changeMeanwhile)
            store->setCustomCutTypes(store->smart().customCutTypes);
        store->preview().keepResults(*result);
    };
    checkAndKeep(false);
    // With nothing changed, keepResults copies the check's fixes into the cache. When the settings
    // moved meanwhile, they are dropped and the cache stays empty.
    EXPECT_FALSE(store->preview().smartFixCache().isEmpty());
    checkAndKeep(true);
    EXPECT_TRUE(store->preview().smartFixCache().isEmpty());
}

TEST_F(NameFixture, SmartFixedRetriesWithSeparatorAndCleanUp)
{
    SmartRename::CustomNamingConfig config;
    config.separator = " - ";
    store->setCustomNamingConfig(config);
    // Calls SmartRename::correct with the store's own cut types, word splits and config, so the
    // expected values follow the library. noCode is true only for the clean-up form.
    const auto correct = [&](const QString& cleaned, bool noCode) {
        return SmartRename::correct(cleaned, SmartRenameStyle::finishing, store->smart().customCutTypes, config,
                                    store->smart().learnedWordSplits, noCode);
    };
    // The underscore form finds a version and the hyphen form doesn't, so the hyphen stem must get
    // the retried answer.
    const auto separatorRetry = correct("ABC_Spot_30s_V2", false);
    ASSERT_FALSE(separatorRetry.missingVersion);
    ASSERT_TRUE(correct("ABC-Spot-30s-V2", false).missingVersion);
    EXPECT_EQ(store->preview().smartFixed("ABC-Spot-30s-V2"), separatorRetry.corrected);

    // The raw stem below, with a colon, a double space and V.2, must give the answer of this
    // underscored form corrected with noCode true.
    const auto cleanUpRetry = correct("ABC_Spot_Name_30s_V2", true);
    ASSERT_FALSE(cleanUpRetry.missingVersion);
    EXPECT_EQ(store->preview().smartFixed("ABC: Spot Name  30s V.2"), cleanUpRetry.corrected);
    // Still missing after both retries: the first answer stands.
    EXPECT_EQ(store->preview().smartFixed("ABC_Spot Name_30s"), correct("ABC_Spot Name_30s", false).corrected);
}

// Filling the cache with 50000 entries and adding one more leaves only the new entry, so at its
// bound the cache is emptied whole, not trimmed.
TEST_F(NameFixture, SmartFixCacheIsEmptiedWholeAtItsBound)
{
    for (int i = 0; i < 50000; ++i)
        store->preview().smartFixCache().insert(QString::number(i), {});
    store->preview().smartFixed("new");
    EXPECT_EQ(store->preview().smartFixCache().size(), 1);
}

// A null english means the name should pass. chinese is the same reason when the language is
// Chinese.
struct ValidationCase {
    QString proposed, current;
    const char* english;
    const char* chinese;
};

TEST(ValidateNewName, ReasonsInBothLanguages)
{
    // The two long cases show that length is counted in UTF-8 bytes: 256 ASCII letters are too
    // long while 255 are not, and 100 three-byte characters are 300 bytes, also too long. A colon
    // passes, and a leading dot is accepted when the current name is already hidden.
    const ValidationCase cases[] = {
        {"", "a", "the new name is empty", "新名称为空"},
        {".", "a", "the new name is empty", "新名称为空"},
        {"..", "a", "the new name is empty", "新名称为空"},
        {"a/b", "a", "“/” isn't allowed in a file name", "文件名不能包含“/”"},
        {QString("a") + QChar(0) + "b", "a", "the new name contains an invalid character", "新名称含有无效字符"},
        {QString(256, u'a'), "a", "the new name is too long", "新名称过长"},
        {QString(100, QChar(0x4E2D)), "a", "the new name is too long", "新名称过长"},
        {".a", "a", "a name starting with “.” would hide the file", "以“.”开头的名称会让文件被隐藏"},
        {QString(255, u'a'), "a", nullptr, nullptr},
        {".other", ".hidden", nullptr, nullptr},
        {"a:b", "a", nullptr, nullptr},
    };
    TestEnv env;
    auto store = env.makeStore();
    // validateNewName is not given the Store, yet setLangZh on the Store changes the language of
    // its reasons.
    for (bool zh : {false, true}) {
        store->setLangZh(zh);
        for (const ValidationCase& c : cases) {
            const auto reason = validateNewName(c.proposed, c.current);
            if (!c.english) {
                // left(20) keeps the failure message short for the long names.
                EXPECT_FALSE(reason) << c.proposed.left(20).toStdString();
                continue;
            }
            ASSERT_TRUE(reason) << c.proposed.left(20).toStdString();
            EXPECT_EQ(*reason, QString::fromUtf8(zh ? c.chinese : c.english));
        }
    }
}

// Paths are compared as files on disk: a path through ./ and a hard link both count as the same
// file, while a different file and a missing path do not.
TEST(IsSameFile, ComparesIdentityNotText)
{
    TestEnv env;
    const QString a = env.makeFile("a.txt");
    const QString b = env.makeFile("b.txt");
    // ::link makes a hard link, a second directory entry for the same file.
    ASSERT_EQ(::link(QFile::encodeName(a).constData(), QFile::encodeName(env.path("hard.txt")).constData()), 0);
    EXPECT_TRUE(isSameFile(a, env.path("./a.txt")));
    EXPECT_TRUE(isSameFile(a, env.path("hard.txt")));
    EXPECT_FALSE(isSameFile(a, b));
    EXPECT_FALSE(isSameFile(a, env.path("missing")));
}

struct ConflictFixture : NameFixture {
    // Turns on regex find and replace. A later call replaces the find and replace text and leaves
    // the other rules as they were.
    void replaceRule(const QString& find, const QString& replace)
    {
        store->editRules([&](RuleSettings& r) {
            r.findEnabled = true;
            r.find = find;
            r.replace = replace;
            r.useRegex = true;
        });
    }
    // A row with no reason gives an empty string, since value() returns a default QString for an
    // id not in the map.
    QString reasonOf(int i, const NamePreview::ConflictResult& r) const
    {
        return r.reasons.value(store->items().at(i).id);
    }
};

TEST_F(ConflictFixture, SwapOfTwoListedNamesIsAllowed)
{
    add("a.mov");
    add("b.mov");
    // The find text is set and then turned off below; only the numbering renames here.
    replaceRule("^(a|b)$", "X");
    store->editRules([](RuleSettings& r) {
        r.findEnabled = false;
        r.numberEnabled = true;
        r.numPos = NumberPosition::replace;
        r.numFormat = NumberFormat::lower;
        r.numDir = NumberDir::desc;
        r.numPad = 0;
    });
    // Lower-case letters counting down over two rows replace each stem: row 0 gets b and row 1
    // gets a. Each target is the listed name of a file that moves away, so both renames pass.
    EXPECT_EQ(nameAt(0), "b.mov");
    EXPECT_EQ(nameAt(1), "a.mov");
    const auto result = store->preview().conflictReasons({});
    EXPECT_TRUE(result.reasons.isEmpty());
    EXPECT_EQ(result.willRename, 2);
}

TEST_F(ConflictFixture, CaseOnlyChangePasses)
{
    add("clip.mov");
    // Title case turns clip into Clip. A change of letter case alone doesn't clash with the file's
    // own name.
    store->editRules([](RuleSettings& r) { r.caseMode = CaseMode::title; });
    EXPECT_EQ(nameAt(0), "Clip.mov");
    const auto result = store->preview().conflictReasons({});
    EXPECT_TRUE(result.reasons.isEmpty());
    EXPECT_EQ(result.willRename, 1);
}

TEST_F(ConflictFixture, NamesDifferingOnlyByCaseCollide)
{
    add("one/a1.mov");
    add("one/A2.mov");
    add("two/a3.mov");
    add("Ünï/é4.mov");
    add("Ünï/É5.mov");
    add("ünï/é6.mov");  // another folder: only the folder's letter case differs
    // Removing digits leaves a.mov and A.mov in one, a.mov alone in two, é.mov and É.mov in Ünï,
    // and é.mov in ünï. Names differing only by case clash within a folder, and folders differing
    // only by case count as one folder, so rows 3 to 5 clash too. Only row 2 renames.
    replaceRule("[0-9]", "");
    const auto result = store->preview().conflictReasons({});
    for (int i : {0, 1, 3, 4, 5})
        EXPECT_EQ(reasonOf(i, result), "another file in the list would get the same name") << i;
    EXPECT_TRUE(reasonOf(2, result).isEmpty());
    EXPECT_EQ(result.willRename, 1);
}

TEST_F(ConflictFixture, NameTakenOnDisk)
{
    add("a.mov");
    env.makeFile("b.mov");
    // The link points at a path that doesn't exist, so only the link itself holds the name c.mov.
    ASSERT_EQ(::symlink("nowhere", QFile::encodeName(env.path("c.mov")).constData()), 0);
    add("d.mov");
    // Rows a and d both aim at b, so the clash between listed rows is reported first, even though
    // b.mov is also on disk.
    replaceRule("^(a|d)$", "b");
    store->setLangZh(true);
    auto result = store->preview().conflictReasons({});
    EXPECT_EQ(reasonOf(0, result), "列表里另一个文件会得到同样的名字");
    // Now only a aims at b, an unlisted file on disk.
    replaceRule("^a$", "b");
    result = store->preview().conflictReasons({});
    EXPECT_EQ(reasonOf(0, result), "文件夹里已有同名文件");
    // Replacing the find text leaves a unchanged, so only d is checked, against the link. No row
    // renames.
    replaceRule("^d$", "c");  // a dangling link still takes the name
    result = store->preview().conflictReasons({});
    EXPECT_EQ(reasonOf(1, result), "文件夹里已有同名文件");
    EXPECT_EQ(result.willRename, 0);
}

TEST_F(ConflictFixture, TargetOfListedFileThatStaysIsTaken)
{
    add("a.mov");
    add("b.mov");
    replaceRule("^a$", "b");  // b keeps its name, so a cannot move onto it
    const auto result = store->preview().conflictReasons({});
    EXPECT_EQ(reasonOf(0, result), "a file with this name already exists in the folder");
    EXPECT_EQ(result.willRename, 0);
}

// Row 0 gets a slash from the replacement, row 1 loses its b, and row 2 is unchanged.
TEST_F(ConflictFixture, InvalidNamesKeepTheirReasonAndUnchangedAreNotCounted)
{
    add("a.mov");
    add("b.mov");
    add("c.mov");
    replaceRule("^a$", "x/y");
    store->editRules([](RuleSettings& r) {
        r.removeEnabled = true;
        r.removeStr = "b";
    });
    const auto result = store->preview().conflictReasons({});
    EXPECT_EQ(reasonOf(0, result), "“/” isn't allowed in a file name");
    EXPECT_EQ(reasonOf(1, result), "a name starting with “.” would hide the file");  // ".mov"
    EXPECT_EQ(result.reasons.size(), 2);
    // Invalid rows keep their own validation reason. The unchanged row gets no reason and isn't
    // counted as a rename.
    EXPECT_EQ(result.willRename, 0);
}

}  // namespace

// The check on another thread reads a snapshot; its names must be the ones the list shows and
// Apply renames to, whichever section makes them, and a newer check can stop it between names.
TEST_F(NameFixture, ASnapshotGivesThePreviewsNamesAndStopsWhenCancelled)
{
    // These stems exercise the regex, numbering, date, AI name and Smart Rename paths. notes has
    // no extension.
    for (const char* name : {"A001_C002_take 1.mov", "clip.mp4", "IMG_0001.JPG", "notes"})
        add(name);
    store->editItems([](QList<FileItem>& items) { items[2].aiName = QStringLiteral("Beach"); });
    store->editRules([](RuleSettings& r) {
        r.findEnabled = true;
        r.useRegex = true;
        r.find = "([0-9]+)";
        r.replace = "<$1>";
        r.numberEnabled = true;
        r.dateEnabled = true;
        r.dateSource = DateSource::modified;
    });
    // The selection matters only in the case that limits the scope.
    const QSet<QUuid> selection{store->items().at(1).id, store->items().at(2).id};
    // Each entry sets one section setup on top of the defaults. The first leaves the defaults.
    const QList<std::function<void(NameSections&)>> sections = {
        [](NameSections&) {},
        [](NameSections& s) { s.scopeAllFiles = false; },
        [](NameSections& s) { s.useAIName = true; },
        [](NameSections& s) { s.smartRenameEnabled = true; },
        [](NameSections& s) {
            s.templateEnabled = true;
            s.templateText = "%name-%n";
            s.extEnabled = true;
            s.extText = ".MOV";
        },
    };
    for (qsizetype k = 0; k < sections.size(); ++k) {
        SCOPED_TRACE(k);
        store->editSections([&](NameSections& s) {
            // Sections are reset before each case so that one case's settings don't carry into the
            // next.
            s = NameSections();
            sections[k](s);
        });
        // A busy machine may leave names unworked within the list's time budget, and the run says
        // so: the names are compared from a run that worked them all out.
        std::optional<QList<QString>> names;
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                NameSnapshot snapshot = store->preview().snapshot(selection);
                names = snapshotNames(snapshot);
                return names.has_value() && snapshot.tooSlow.isEmpty();
            },
            60000));
        // The snapshot gives one name per item in list order, so its names compare row by row with
        // nameAt.
        ASSERT_EQ(names->size(), store->items().size());
        for (int i = 0; i < store->items().size(); ++i)
            EXPECT_EQ(names->at(i), nameAt(i, selection));
    }

    // A flag that is already set stops both calls. Each then gives no value instead of a partial
    // result.
    const std::atomic<bool> cancelled{true};
    NameSnapshot snapshot = store->preview().snapshot({});
    EXPECT_FALSE(snapshotNames(snapshot, &cancelled).has_value());
    EXPECT_FALSE(checkConflicts(store->preview().snapshot({}), store->preview().listings(), &cancelled).has_value());
}

// A long list's names are worked out on several threads in parts: each part's names are still
// the preview's, whatever the rules read (place in the list, dates, Smart Rename results).
TEST_F(NameFixture, ALongListsNamesAreThePreviewsWhateverTheParts)
{
    QList<FileItem> items;
    const QDateTime base(QDate(2024, 5, 31), QTime(9, 0));
    // 5000 generated names: the A part cycles through 97 values and the take through 7, and each
    // item whose index is divisible by 3 has no capture date, so dated and undated rows are mixed
    // throughout the list.
    for (int i = 0; i < 5000; ++i) {
        // Paths come from env.path only, so none of these files is on disk.
        FileItem item = FileItem::file(env.path(QStringLiteral("A%1_C%2 take %3.mov").arg(i % 97).arg(i).arg(i % 7)));
        if (i % 3 != 0)
            item.captureDate = base.addSecs(i * 3600);
        items << item;
    }
    store->setItems(items);
    // Setups: a regex replace with an escaped $, a # and $9, a group the pattern lacks, plus
    // underscore spacing; descending renumbering with upper case and dates; Smart Rename with an
    // extension and truncation to 12.
    const QList<std::function<void(RuleSettings&, NameSections&)>> setups = {
        [](RuleSettings& r, NameSections&) {
            r.findEnabled = true;
            r.useRegex = true;
            r.find = "^A([0-9]+)_C([0-9]+)";
            r.replace = "Reel$1\\$_#_$2$9";
            r.spaceMode = SpaceMode::underscore;
        },
        [](RuleSettings& r, NameSections&) {
            r.numberEnabled = true;
            r.numDir = NumberDir::desc;
            r.numPos = NumberPosition::renumber;
            r.caseMode = CaseMode::upper;
            r.dateEnabled = true;
            r.dateFormat = "yyyyMMdd-HH";
        },
        [](RuleSettings& r, NameSections& s) {
            s.smartRenameEnabled = true;
            s.extEnabled = true;
            s.extText = " .MOV";
            r.truncEnabled = true;
            r.keepN = 12;
        },
    };
    for (qsizetype k = 0; k < setups.size(); ++k) {
        SCOPED_TRACE(k);
        RuleSettings rules;
        // The batch rule order is copied from the store so that replacing the rules whole doesn't
        // also reset their order.
        rules.batchRuleOrder = store->rules().batchRuleOrder;
        NameSections sections;
        setups[k](rules, sections);
        store->editRules([&](RuleSettings& r) { r = rules; });
        store->editSections([&](NameSections& s) { s = sections; });
        NameSnapshot snapshot = store->preview().snapshot({});
        const std::optional<QList<QString>> names = snapshotNames(snapshot);
        ASSERT_TRUE(names.has_value());
        ASSERT_EQ(names->size(), items.size());
        // Differences are counted rather than checked row by row, which keeps a mismatch to one
        // line of output.
        int differing = 0;
        for (int i = 0; i < items.size(); ++i)
            differing += names->at(i) != nameAt(i) ? 1 : 0;
        EXPECT_EQ(differing, 0);
        // The last row must differ from its old name, so a setup that changed nothing can't pass
        // by matching unchanged names.
        EXPECT_NE(names->at(4999), items.at(4999).name);
    }
}

// A pattern that backtracks for milliseconds on every name, each time within the engine's limit
// for one name: over a long list the check still ends about when the list's time is up, and the
// names not reached say why instead of being checked.
TEST_F(NameFixture, ASlowPatternOverALongListStopsInTimeAndTheRowsSayWhy)
{
    QList<FileItem> items;
    for (int i = 0; i < 10000; ++i)
        items << FileItem::file(env.path(QStringLiteral("aaaaaaaaaaaaaaaab%1.mov").arg(i)));
    store->setItems(items);
    store->editRules([](RuleSettings& r) {
        r.findEnabled = true;
        r.useRegex = true;
        r.find = QStringLiteral("(a+)+$");
        r.replace = "x";
        r.prefixEnabled = true;
        r.prefixText = "new_";
    });
    // The check runs once per language to test the reason's wording in both.
    for (const bool zh : {false, true}) {
        SCOPED_TRACE(zh);
        store->setLangZh(zh);
        QElapsedTimer clock;
        clock.start();
        // checkConflicts runs on this thread. The 3000 ms bound shows that the list's time limit
        // stops the work before all 10000 names are worked out.
        const auto checked = checkConflicts(store->preview().snapshot({}), nullptr);
        EXPECT_LT(clock.elapsed(), 3000);
        ASSERT_TRUE(checked.has_value());
        const QString why = zh ? QStringLiteral("正则表达式太慢") : QStringLiteral("regular expression too slow");
        EXPECT_GT(checked->reasons.size(), 0);
        EXPECT_EQ(checked->reasons.size(), checked->reasons.values().count(why));
        // Each of the 10000 rows is either counted as a rename or carries the slow-pattern reason.
        EXPECT_EQ(checked->willRename + checked->reasons.size(), items.size());
        EXPECT_TRUE(regexPatternUsable(QStringLiteral("(a+)+$")));  // never given up as a whole
    }
}

#include "files/journal_decisions.h"
#include "fuse_volume.h"
#include "platform/path_text.h"
#include "platform/safe_move.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

class JournalDecisionsTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    const QString park = QStringLiteral(".rntmp_00000000-0000-0000-0000-000000000001");

    QString at(const QString& name) const { return dir.filePath(name); }
    void make(const QString& name, const QByteArray& data)
    {
        QFile f(at(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(data);
    }
    void move(const QString& from, const QString& to) { ASSERT_FALSE(SafeMove::move(at(from), at(to))); }
    // a and b trade names through the park.
    MoveBatch swap() const { return {{at("a"), at(park)}, {at("b"), at("a")}, {at(park), at("b")}}; }
    // Each file's stamp before the swap, with its size and time or, as earlier versions kept it,
    // its id alone.
    QList<FileStamp> stampsOfSwap(bool content) const
    {
        QList<FileStamp> out = {FileStamp::of(at("a")), FileStamp::of(at("b")), {}};
        out[2] = out[0];
        if (!content)
            for (FileStamp& s : out)
                s = {s.id, -1, 0};
        return out;
    }

    QByteArray settle(const MoveBatch& plan, QByteArray marks, const QList<FileStamp>& files, bool whole,
                      bool keepsNumbers = true)
    {
        settleMoves({plan, marks, files, whole}, [keepsNumbers](const QString&) { return keepsNumbers; });
        return marks;
    }
};

}  // namespace

// What the journal marked is what was made: a file's stamp found elsewhere never makes a move
// before the last mark, nor one after it when the volume hands out numbers anew or the file's
// size or time differ; the names then decide where one point of the plan alone matches them.
TEST_F(JournalDecisionsTest, AMarkBeatsAStampAndAStampDecidesOnlyWhereItCanBeTrusted)
{
    struct Case {
        const char* name;
        QByteArray marks;
        int movesMade;  // of the swap, in order
        bool content;   // stamps with size and time
        bool keepsNumbers;
        bool whole;
        QByteArray expected;
    };
    const Case cases[] = {
        // killed: the marks are whole, and a stamp finds the moves past the last one not made
        {"kill, one made", "x..", 1, true, true, true, "x.."},
        {"kill, under way", "xa.", 2, true, true, true, "xx."},
        // power cut, the marks gone: trusted stamps find every move made
        {"power cut, stamps", "...", 3, true, true, false, "xxx"},
        {"power cut, earlier version's ids", "...", 3, false, true, false, "xxx"},
        // a volume that hands out numbers anew: the names can't tell none made from all made
        {"power cut, numbers anew", "...", 3, false, false, false, "???"},
        {"power cut, numbers anew, parked", "...", 1, false, false, false, "x.."},
        {"power cut, numbers anew, two made", "...", 2, false, false, false, "xx."},
        {"kill, numbers anew", "...", 0, false, false, true, "..."},
        // a pending mark before the last one stands, whatever a stamp says
        {"a mark first", ".x.", 3, true, true, false, ".xx"},
        // a mark the files plainly contradict (b never left its name) is not taken as made
        {"kill, a mark first over a park", ".x.", 1, true, true, true, "x.."},
        // b never left its name: its mark ran ahead of the drive
        {"power cut, a park over a mark the files contradict", ".x.", 1, true, true, false, "x.."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QDir(dir.path()).removeRecursively();
        QDir().mkpath(dir.path());
        make("a", "content a");
        make("b", "content of b");
        const QList<FileStamp> stamps = stampsOfSwap(c.content);
        const MoveBatch plan = swap();
        for (int i = 0; i < c.movesMade; ++i)
            move(PathText::lastComponent(plan[i].from), PathText::lastComponent(plan[i].to));
        EXPECT_EQ(settle(plan, c.marks, stamps, c.whole, c.keepsNumbers), c.expected);
    }
}

// A file given the number another had (a volume mounted again) is told apart by its size or time.
TEST_F(JournalDecisionsTest, AStampWhoseSizeOrTimeDiffersDecidesNothing)
{
    for (const char* change : {"", "size", "time"}) {
        SCOPED_TRACE(change);
        QDir(dir.path()).removeRecursively();
        QDir().mkpath(dir.path());
        make("a", "content a");
        make("b", "content of b");
        const QList<FileStamp> stamps = stampsOfSwap(true);
        const MoveBatch plan = swap();
        for (const Move& m : plan)
            move(PathText::lastComponent(m.from), PathText::lastComponent(m.to));
        for (const char* name : {"a", "b"}) {
            if (QByteArray(change) == "size") {
                QFile f(at(name));
                ASSERT_TRUE(f.open(QIODevice::Append));
                f.write("more");
            } else if (QByteArray(change) == "time") {
                struct timespec times[2] = {{0, UTIME_OMIT}, {1000000, 0}};
                ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(at(name)).constData(), times, 0), 0);
            }
        }
        EXPECT_EQ(settle(plan, "...", stamps, false), *change ? "???" : "xxx");
    }
}

// Changes of letter case are told made by the names their folder holds: on exFAT a file is found
// under both spellings of its name. On a volume that tells case apart they are judged alike.
TEST_F(JournalDecisionsTest, AChangeOfLetterCaseIsJudgedByTheNameItsFolderHolds)
{
    struct Case {
        const char* name;
        QByteArray marks;
        int movesMade;
        bool whole;
        QByteArray expected;
    };
    const Case cases[] = {
        {"kill, under way, made", "xa", 2, true, "xx"}, {"kill, under way, not made", "xa", 1, true, "x."},
        {"power cut, both made", "..", 2, false, "xx"}, {"power cut, one made", "..", 1, false, "x."},
        {"power cut, none made", "..", 0, false, ".."},
    };
    const QString why = FuseVolume::unavailableReason(FuseVolume::Kind::exfat);
    std::unique_ptr<FuseVolume> exfat;
    QStringList folders{at("local")};
    if (why.isEmpty()) {
        QDir().mkpath(at("drive"));
        exfat = std::make_unique<FuseVolume>(FuseVolume::Kind::exfat, at("drive"));
        ASSERT_TRUE(exfat->mounted()) << exfat->error().toStdString();
        folders << exfat->root() + "/card";
    }
    for (const QString& folder : folders) {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name + (" in " + folder).toStdString());
            QDir(folder).removeRecursively();
            ASSERT_TRUE(QDir().mkpath(folder));
            const MoveBatch plan{{folder + "/clip.mov", folder + "/CLIP.mov"},
                                 {folder + "/take.mov", folder + "/Take.mov"}};
            for (const Move& m : plan) {
                QFile f(m.from);
                ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            }
            for (int i = 0; i < c.movesMade; ++i)
                ASSERT_FALSE(SafeMove::move(plan[i].from, plan[i].to));
            EXPECT_EQ(settle(plan, c.marks, {}, c.whole), c.expected);
        }
    }
    if (!why.isEmpty())
        GTEST_SKIP() << "exFAT: " << why.toStdString();
}

// Marks the drive never got (a card pulled after a crash): a move marked made whose file is still
// at its old name, the new name free, is not counted as made, told by the file's stamp or, with
// no stamp to trust, by the names where no other move touches them.
TEST_F(JournalDecisionsTest, AMarkTheDiskPlainlyContradictsIsNotCountedAsMade)
{
    const MoveBatch plan = {{at("a"), at("c")}, {at("b"), at("d")}};
    for (const bool trusted : {true, false})
        for (const bool whole : {true, false})
            for (int made = 0; made <= 2; ++made) {
                SCOPED_TRACE(
                    QStringLiteral("trusted %1, whole %2, made %3").arg(trusted).arg(whole).arg(made).toStdString());
                QDir(dir.path()).removeRecursively();
                QDir().mkpath(dir.path());
                make("a", "content a");
                make("b", "content of b");
                QList<FileStamp> stamps = {FileStamp::of(at("a")), FileStamp::of(at("b"))};
                if (!trusted)
                    stamps = {{}, {}};
                for (int i = 0; i < made; ++i)
                    move(PathText::lastComponent(plan[i].from), PathText::lastComponent(plan[i].to));
                const QByteArray expected = QByteArray(made, 'x') + QByteArray(2 - made, '.');
                EXPECT_EQ(settle(plan, "xx", stamps, whole, trusted), expected);
            }
}

// The record's bound: the marks before it were synced after their moves, and at most `lag` moves
// ended past it. Where the marks are whole (the same boot and mount) those past the bound stand;
// else the caller hands them over cleared, and the moves past the bound are the disk's to tell,
// none past the lag made. The cut between the two syncs leaves marks with no bound over them.
TEST_F(JournalDecisionsTest, MovesPastTheBoundAreDecidedByTheDiskUpToTheLag)
{
    struct Case {
        const char* name;
        QByteArray marks;
        qsizetype bound;
        qsizetype lag;
        int movesMade;  // of the plan, in order
        bool stamps;
        bool whole;
        QByteArray expected;
    };
    // The plan: a and b swap through the park, then e and g get new names.
    const Case cases[] = {
        {"kill, same mount: marks past the bound stand", "xxxx.", 0, 1, 4, false, true, "xxxx."},
        {"kill, same mount, under way past the bound", "xxxa.", 3, 1, 4, false, true, "xxxx."},
        {"pulled: a plain rename past the bound told by its names", "xxx..", 3, 2, 4, false, false, "xxxx."},
        {"pulled: the drive lost a rename its cleared mark claimed", "xxx..", 3, 2, 3, false, false, "xxx.."},
        {"pulled: a swap past the bound with no stamp is undecided", ".....", 0, 4, 3, false, false, "???.."},
        {"pulled: a swap past the bound told by its stamps", ".....", 0, 4, 3, true, false, "xxx.."},
        {"pulled: a swap told made by the renames after it", ".....", 0, 4, 5, false, false, "xxxxx"},
        {"pulled: a park past the bound, within the lag", ".....", 0, 1, 1, false, false, "x...."},
        // without the lag the names could be a swap made whole ("???..")
        {"pulled: nothing past the lag was made", ".....", 0, 0, 0, false, false, "....."},
        {"pulled: a move left pending before the bound was not made", "xxx..", 4, 1, 3, false, false, "xxx.."},
        {"cut between the syncs: no bound, the drive tells", ".....", 0, 8, 4, true, false, "xxxx."},
        {"cut between the syncs, nothing reached the drive", ".....", 0, 8, 0, true, false, "....."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QDir(dir.path()).removeRecursively();
        QDir().mkpath(dir.path());
        make("a", "content a");
        make("b", "content of b");
        make("e", "e");
        make("g", "g");
        const MoveBatch plan = swap() + MoveBatch{{at("e"), at("e2")}, {at("g"), at("g2")}};
        QList<FileStamp> stamps;
        if (c.stamps)
            stamps = stampsOfSwap(true) + QList<FileStamp>{FileStamp::of(at("e")), FileStamp::of(at("g"))};
        for (int i = 0; i < c.movesMade; ++i)
            move(PathText::lastComponent(plan[i].from), PathText::lastComponent(plan[i].to));
        QByteArray marks = c.marks;
        settleMoves({plan, marks, stamps, c.whole, {}, {}, c.bound, c.lag}, [](const QString&) { return false; });
        EXPECT_EQ(marks, c.expected);
    }
}

// After a mount on a volume that hands out numbers anew, no stamp can be trusted and the names
// cannot tell a swap made whole from one not begun: the files' looks (size, time, first bytes)
// place each file along its way. Files alike in all of them stay undecided, and so do the moves
// of a record written without looks.
TEST_F(JournalDecisionsTest, AfterAMountTheLooksOfSwappedFilesTellWhereEachIs)
{
    struct Case {
        const char* name;
        int movesMade;  // of the plan, in order
        bool alike;     // a and b hold the same bytes with the same time
        bool looks;
        QByteArray expected;
    };
    // The plan: a and b trade names through a park, then c and d through another.
    const Case cases[] = {
        {"neither swap made", 0, false, true, "......"},
        {"the first swap made, the second not begun", 3, false, true, "xxx..."},
        {"both swaps made", 6, false, true, "xxxxxx"},
        {"the second swap cut off, its file parked", 4, false, true, "xxxx.."},
        {"a record without looks", 3, false, false, "??????"},
        {"two files alike, their swap made", 3, true, true, "???..."},
        {"two files alike, their swap not begun", 0, true, true, "???..."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QDir(dir.path()).removeRecursively();
        QDir().mkpath(dir.path());
        make("a", "content a");
        make("b", c.alike ? "content a" : "content b");
        make("c", "content c");
        make("d", "content of d");
        if (c.alike)
            for (const char* name : {"a", "b"}) {
                struct timespec times[2] = {{0, UTIME_OMIT}, {1000000, 0}};
                ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(at(name)).constData(), times, 0), 0);
            }
        const QString park2 = ".rntmp_00000000-0000-0000-0000-000000000002";
        const MoveBatch plan = swap() + MoveBatch{{at("c"), at(park2)}, {at("d"), at("c")}, {at(park2), at("d")}};
        QList<FileLook> looks;
        if (c.looks)
            for (const char* name : {"a", "b", "a", "c", "d", "c"})
                looks << FileLook::of(at(name));
        for (int i = 0; i < c.movesMade; ++i)
            move(PathText::lastComponent(plan[i].from), PathText::lastComponent(plan[i].to));
        QByteArray marks(plan.size(), '.');
        settleMoves({plan, marks, {}, false, {}, {}, 0, 8, looks}, [](const QString&) { return false; });
        EXPECT_EQ(marks, c.expected);
    }
}

// A plan whose file comes back to a name it left (c's file goes to b, a's to c and on back to a,
// as a Restore all over several batches plans it), killed at every point, with the marks as the
// kill left them and with those bounded by the last synced chunk. Found at a, a's file may be at
// the start of its way or at its end; nothing may be decided made that the disk contradicts.
TEST_F(JournalDecisionsTest, AWayBackToANameItLeftIsNeverTakenAsMadeAhead)
{
    const QString p = park;
    const QList<QStringList> ways = {
        {"c", "b", "a", "c", "c", "a"},
        {"c", "b", "a", p, p, "c", "c", "a"},
    };
    for (const QStringList& names : ways) {
        MoveBatch plan;
        for (qsizetype i = 0; i + 1 < names.size(); i += 2)
            plan << Move{at(names[i]), at(names[i + 1])};
        const qsizetype n = plan.size();
        for (qsizetype made = 0; made <= n; ++made)
            for (const char* kind : {"whole", "under way", "bounded", "nothing synced"}) {
                const bool underWay = QByteArray(kind) == "under way";
                if (underWay && made == 0)
                    continue;
                SCOPED_TRACE(QStringLiteral("%1 moves, %2 made, %3").arg(n).arg(made).arg(kind).toStdString());
                QDir(dir.path()).removeRecursively();
                QDir().mkpath(dir.path());
                make("a", "a's file");
                make("c", "the file c held");
                QList<FileStamp> stamps(n);
                for (qsizetype i = 0; i < n; ++i)
                    stamps[i] = i == 0 ? FileStamp::of(at("c")) : FileStamp::of(at("a"));
                for (qsizetype i = 0; i < made; ++i)
                    move(PathText::lastComponent(plan[i].from), PathText::lastComponent(plan[i].to));
                QByteArray marks = QByteArray(made, 'x') + QByteArray(n - made, '.');
                if (underWay)
                    marks[made - 1] = 'a';
                const bool whole = QByteArray(kind) == "whole" || underWay;
                const qsizetype bound = QByteArray(kind) == "bounded" ? made / 2 : 0;
                if (!whole)
                    marks = QByteArray(bound, 'x') + QByteArray(n - bound, '.');
                settleMoves({plan, marks, stamps, whole, {}, {}, whole ? -1 : bound, n},
                            [](const QString&) { return true; });
                for (qsizetype i = 0; i < n; ++i) {
                    SCOPED_TRACE(i);
                    if (whole)
                        EXPECT_EQ(marks[i], i < made ? 'x' : '.');
                    else
                        EXPECT_NE(marks[i], i < made ? '.' : 'x') << marks.constData();
                }
            }
    }
}

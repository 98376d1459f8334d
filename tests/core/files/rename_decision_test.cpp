// The rows the preview marks are exactly the rows Apply leaves where they are, on a real folder.
#include "files/rename_decision.h"
#include "files/renamer.h"
#include "files_fixture.h"
#include "preview/name_preview.h"

#include <unistd.h>

namespace {

// Expected reason text for rows whose new names coincide; it is compared verbatim with the
// preview's reasons, so it must match that wording exactly.
const char* const kSameName = "another file in the list would get the same name";
// Expected reason text for a row whose target is already held on disk, whether by a file outside
// the list or by a listed file that keeps its name.
const char* const kExists = "a file with this name already exists in the folder";

// One folder's worth of files and the rows the preview should mark. `marked` must follow the order
// of `listed`, because the marked rows are gathered by walking the items in list order and
// compared as a list.
struct AgreeCase {
    const char* what;
    QList<std::pair<QString, QString>> listed;  // file name, new stem ("" keeps the name)
    QStringList others;                         // files outside the list; "h.txt=a.txt": a hard link to a.txt
    QList<std::pair<QString, QString>> marked;  // listed file the preview marks, and why
};

}  // namespace

// Runs each case against a real folder: the preview decides the marks, then an apply decides what
// actually moves.
class PreviewAndApply : public FilesTest {
protected:
    // Lists the case's files in a folder of their own, with `fillers` more renames beside them
    // (enough of them make the preview read the folder whole instead of looking up each name).
    QList<FileItem> setUp(const AgreeCase& c, const QString& folder, int fillers)
    {
        // Each case and filler count gets its own folder, so no run sees another's files.
        dir(folder);
        QList<FileItem> items;
        // Creates the file on disk and its list item. An empty stem leaves aiName unset, so the
        // preview keeps the current name.
        auto list = [&](const QString& name, const QString& stem) {
            file(folder + '/' + name);
            FileItem item = FileItem::file(work(folder + '/' + name));
            if (!stem.isEmpty())
                item.aiName = stem;
            items << item;
        };
        for (const auto& [name, stem] : c.listed)
            list(name, stem);
        // Filler rows f<i>.dat get stems g<i>. No case uses these names, so fillers never collide
        // with a case or with each other.
        for (int i = 0; i < fillers; ++i)
            list(QStringLiteral("f%1.dat").arg(i), QStringLiteral("g%1").arg(i));
        for (const QString& other : c.others) {
            // "h.txt=a.txt" splits into the link name and its target. The listed files already
            // exist at this point, so the target is there to link to.
            const QStringList link = other.split('=');
            if (link.size() == 1)
                file(folder + '/' + other);
            else
                EXPECT_EQ(::link(QFile::encodeName(work(folder + '/' + link[1])).constData(),
                                 QFile::encodeName(work(folder + '/' + link[0])).constData()),
                          0);
        }
        // The AI-name section switch is what turns each aiName stem into the row's new name.
        store->setItems(items);
        store->editSections([](NameSections& s) { s.useAIName = true; });
        return items;
    }
};

TEST_F(PreviewAndApply, ApplySkipsExactlyTheRowsThePreviewMarks)
{
    const QList<AgreeCase> cases = {
        {"a target left only in another letter case",
         {{"X.txt", "Y"}, {"a.txt", "x"}},
         {"x.txt"},
         {{"a.txt", kExists}}},
        {"new names differing only in case",
         {{"a.txt", "N"}, {"b.txt", "n"}, {"c.txt", "d"}},
         {},
         {{"a.txt", kSameName}, {"b.txt", kSameName}}},
        {"a listed name that stays, in another case", {{"a.txt", "B"}, {"b.txt", ""}}, {}, {{"a.txt", kExists}}},
        {"a change of case only", {{"clip.mov", "Clip"}}, {}, {}},
        {"a change of case onto a separate file", {{"clip.mov", "Clip"}}, {"Clip.mov"}, {{"clip.mov", kExists}}},
        {"a hard link to the same file", {{"a.txt", "h"}}, {"h.txt=a.txt"}, {{"a.txt", kExists}}},
        {"a hard link differing only in case", {{"a.txt", "A"}}, {"A.txt=a.txt"}, {{"a.txt", kExists}}},
        {"a swap", {{"a.txt", "b"}, {"b.txt", "a"}}, {}, {}},
        {"a chain ending at an unlisted file",
         {{"a.txt", "b"}, {"b.txt", "x"}},
         {"x.txt"},
         {{"a.txt", kExists}, {"b.txt", kExists}}},
        {"a chain through a duplicate",
         {{"c.txt", "a"}, {"a.txt", "z"}, {"b.txt", "Z"}},
         {},
         {{"c.txt", kExists}, {"a.txt", kSameName}, {"b.txt", kSameName}}},
        {"a chain onto an invalid name",
         {{"c.txt", "a"}, {"a.txt", "x/y"}},
         {},
         {{"c.txt", kExists}, {"a.txt", "“/” isn't allowed in a file name"}}},
    };
    int folders = 0;
    for (const AgreeCase& c : cases) {
        // Each case runs with no fillers and with 70, so the preview is tested both looking up
        // single names and reading the whole folder.
        for (const int fillers : {0, 70}) {
            SCOPED_TRACE(QStringLiteral("%1, %2 more renames").arg(c.what).arg(fillers).toStdString());
            // Folders are numbered case1, case2, and so on across every run, so each of the 22
            // runs starts in an empty folder.
            const QString folder = QStringLiteral("case%1").arg(++folders);
            const QList<FileItem> items = setUp(c, folder, fillers);
            QList<QString> newNames;
            // The new names are taken before the apply, so they are the targets the preview
            // showed.
            for (int i = 0; i < items.size(); ++i)
                newNames << store->preview().newName(items[i], i, {});

            const NamePreview::ConflictResult preview = store->preview().conflictReasons({});
            QList<std::pair<QString, QString>> marked;
            // Walking the items in list order keeps `marked` in the same order as the case's
            // expected list.
            for (const FileItem& f : items)
                if (preview.reasons.contains(f.id))
                    marked << std::pair{f.name, preview.reasons.value(f.id)};
            EXPECT_EQ(marked, c.marked);

            // After the apply, each row that needed a move is classified as moved or left in
            // place.
            store->renamer().applyInScope({});
            QStringList skipped;
            int renamed = 0;
            for (int i = 0; i < items.size(); ++i) {
                // A row whose new name equals its current name is neither renamed nor skipped,
                // like "b.txt" with an empty stem.
                if (newNames[i] == items[i].name)
                    continue;
                // The item the store holds after the apply counts as moved only if it now carries
                // the new name.
                const bool moved = item(items[i].id).name == newNames[i];
                if (moved)
                    ++renamed;
                else
                    skipped << items[i].name;
                // Each file's content is its original folder-relative path. This catches files
                // that ended up under each other's names: after the swap case, b.txt must hold
                // "caseN/a.txt".
                EXPECT_EQ(content(folder + '/' + (moved ? newNames[i] : items[i].name)), folder + '/' + items[i].name);
            }
            QStringList markedNames;
            for (const auto& m : std::as_const(marked))
                markedNames << m.first;
            // The rows the apply left in place must be exactly the rows the preview marked, in the
            // same order.
            EXPECT_EQ(skipped, markedNames);
            // The preview's count of renames must equal the number of files that actually moved,
            // fillers included.
            EXPECT_EQ(renamed, preview.willRename);
        }
    }
}

// A target is the listed file's folder, exactly as the list spells it, joined with the new name.
TEST(Decision, TargetsAreTheFilesFolderWithTheNewName)
{
    // Each path with its expected target. The folder is kept exactly as spelled, including the
    // root folder, capitals and accented letters.
    const QList<std::pair<QString, QString>> cases = {
        {"/t/a.mov", "/t/b.mov"},
        {"/a.mov", "/b.mov"},
        {"/T/Sub/a.mov", "/T/Sub/b.mov"},
        {"/t/Été/a.mov", "/t/Été/b.mov"},
    };
    // 9000 filler rows under /f make the list long. The four cases stay at the front, so their
    // targets are at indices 0 to 3.
    for (const int fillers : {0, 9000}) {
        QList<RenameCandidate> rows;
        for (const auto& [path, target] : cases)
            rows << RenameCandidate{path, PathText::lastComponent(path), QStringLiteral("b.mov")};
        for (int i = 0; i < fillers; ++i)
            rows << RenameCandidate{QStringLiteral("/f/F%1.dat").arg(i), QStringLiteral("F%1.dat").arg(i),
                                    QStringLiteral("g%1.dat").arg(i)};
        // The disk reports every target as free, so only the list decides the targets.
        const RenameDecision d = decideRenames(rows, [](const QString&, const QList<Move>& moves) {
            return QList<bool>(moves.size(), false);
        });
        for (qsizetype i = 0; i < cases.size(); ++i)
            EXPECT_EQ(d.targets.at(i), cases[i].second) << fillers;
    }
}

namespace {

// The verdicts are listed in row order and compared with the decision's first verdicts.
struct VerdictCase {
    const char* what;
    QList<std::pair<QString, QString>> rows;  // listed path, new name ("" keeps the name)
    QStringList onDisk;                       // paths held on the disk by files outside the list
    QList<RenameVerdict> verdicts;
};

}  // namespace

// Collisions are found by folder and name, the folder's and the name's letter case aside, on
// short lists and on lists long enough to be worked out on several threads.
TEST(Decision, CollisionsAreFoundWhateverTheListsLength)
{
    using V = RenameVerdict;
    // In "a swap", both targets are reported as held on disk, yet both rows are renamed because
    // the files holding them move away in the same batch. In "a chain onto a taken name", /t/b.mov
    // stays in place, so a → b is taken as well.
    const QList<VerdictCase> cases = {
        {"folders differing only in case",
         {{"/t/X/a.mov", "b.mov"}, {"/t/x/c.mov", "b.mov"}},
         {},
         {V::duplicate, V::duplicate}},
        {"accented names differing only in case",
         {{"/t/a.mov", "Été.mov"}, {"/t/b.mov", "été.mov"}},
         {},
         {V::duplicate, V::duplicate}},
        {"names of different length", {{"/t/a.mov", "ab"}, {"/t/b.mov", "AbC"}}, {}, {V::rename, V::rename}},
        {"a staying name in another case",
         {{"/t/Keep.mov", ""}, {"/t/z.mov", "keep.mov"}},
         {},
         {V::unchanged, V::heldInList}},
        {"a staying accented name", {{"/t/Ä.mov", ""}, {"/t/q.mov", "ä.mov"}}, {}, {V::unchanged, V::heldInList}},
        {"a staying name in another folder",
         {{"/u/keep.mov", ""}, {"/t/z.mov", "keep.mov"}},
         {},
         {V::unchanged, V::rename}},
        {"a swap", {{"/t/a.mov", "b.mov"}, {"/t/b.mov", "a.mov"}}, {"/t/a.mov", "/t/b.mov"}, {V::rename, V::rename}},
        {"a place left in another case only",
         {{"/t/a.mov", "B.mov"}, {"/t/b.mov", "c.mov"}},
         {"/t/B.mov"},
         {V::taken, V::rename}},
        {"a chain onto a taken name",
         {{"/t/a.mov", "b.mov"}, {"/t/b.mov", "c.mov"}},
         {"/t/b.mov", "/t/c.mov"},
         {V::taken, V::taken}},
        {"the root folder", {{"/a.mov", "b.mov"}, {"/B.mov", ""}}, {}, {V::heldInList, V::unchanged}},
        {"a doubled slash", {{"/t//a.mov", "b.mov"}, {"/t/B.mov", ""}}, {}, {V::heldInList, V::unchanged}},
        {"a path without a folder", {{"a.mov", "b.mov"}, {"./B.mov", ""}}, {}, {V::heldInList, V::unchanged}},
        {"an invalid name", {{"/t/a.mov", "x/y"}, {"/t/b.mov", ".hidden"}}, {}, {V::invalid, V::invalid}},
    };
    for (const VerdictCase& c : cases) {
        for (const int fillers : {0, 9000}) {
            SCOPED_TRACE(QStringLiteral("%1, %2 more rows").arg(c.what).arg(fillers).toStdString());
            QList<RenameCandidate> rows;
            for (const auto& [path, name] : c.rows) {
                // The current name is the text after the last '/'. With no '/', lastIndexOf gives
                // -1, so the whole path is the name: "a.mov" stays "a.mov".
                const QString current = path.mid(path.lastIndexOf('/') + 1);
                // An empty new name proposes the current name, which the cases expect as an
                // unchanged verdict.
                rows << RenameCandidate{path, current, name.isEmpty() ? current : name};
            }
            for (int i = 0; i < fillers; ++i)
                rows << RenameCandidate{QStringLiteral("/f/F%1.dat").arg(i), QStringLiteral("F%1.dat").arg(i),
                                        QStringLiteral("g%1.dat").arg(i)};
            const QSet<QString> disk(c.onDisk.cbegin(), c.onDisk.cend());
            // For each move, the disk answers whether its target is held by a file outside the
            // list. The first argument is ignored.
            const RenameDecision d = decideRenames(rows, [&disk](const QString&, const QList<Move>& moves) {
                QList<bool> held;
                for (const Move& m : moves)
                    held << disk.contains(m.to);
                return held;
            });
            // Only the case's own verdicts are compared; the fillers come after them.
            EXPECT_EQ(d.verdicts.mid(0, c.rows.size()), c.verdicts);
            // Every filler moves F<i>.dat to g<i>.dat inside /f and meets nothing, so each one
            // counts as a rename. For example, the swap case with 9000 fillers expects 2 + 9000 =
            // 9002.
            EXPECT_EQ(d.willRename, int(std::count(c.verdicts.cbegin(), c.verdicts.cend(), V::rename)) + fillers);
            // A step of 997 samples about ten filler targets. Each must be /f/ joined with its
            // proposed name.
            for (qsizetype i = c.rows.size(); i < rows.size(); i += 997)
                EXPECT_EQ(d.targets.at(i), "/f/" + rows.at(i).proposed);
        }
    }
}

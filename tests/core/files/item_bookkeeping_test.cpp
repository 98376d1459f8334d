/*
 * Checks how the file list follows renames. remapMovedURLs maps paths through a MoveBatch,
 * PathRemap rebuilds an item's name, stem and ext from its url, and commitRenamed rewrites the
 * Store's items after a batch, matched either by the items the batch names or by its moves alone.
 * Further tests cover folder mode's one item per folder with files restored from fileBackup,
 * recordMovedFiles collapsing outside moves into one undo entry, and switching AI use for items
 * that have an AI name.
 */
#include "files/item_bookkeeping.h"
#include "files/renamer.h"
#include "files_fixture.h"
#include "model/path_remap.h"

TEST(PathRemapping, FollowsFilesAndFoldersThroughABatch)
{
    struct Case {
        const char* what;
        QString url;
        MoveBatch moves;
        QString expected;
    };
    // Moves apply in order, each to the result of the one before, and a folder's move carries
    // every path beneath it; matching is by whole, case-sensitive components after the path is
    // cleaned. For example, /a/f1 first becomes /a/f2, then /a→/c turns it into /c/f2.
    const QList<Case> cases = {
        {"inside a renamed folder", "/a/x/y.mov", {{"/a", "/b"}}, "/b/x/y.mov"},
        {"file then its folder", "/a/f1", {{"/a/f1", "/a/f2"}, {"/a", "/c"}}, "/c/f2"},
        {"through a temporary name", "/d/x", {{"/d/x", "/d/tmp"}, {"/d/tmp", "/d/y"}}, "/d/y"},
        {"other letter case matches nothing", "/d/Clip.mov", {{"/d/clip.mov", "/d/x.mov"}}, "/d/Clip.mov"},
        {"a sibling with a longer name is not inside", "/a2/f", {{"/a", "/b"}}, "/a2/f"},
        {"unclean paths are cleaned", "/d/./e/../x", {{"/d/x", "/d/y"}}, "/d/y"},
        {"a doubled slash is cleaned", "/d//x", {{"/d/x", "/d/y"}}, "/d/y"},
        {"a last dot is cleaned", "/d/x/.", {{"/d/x", "/d/y"}}, "/d/y"},
        {"a last double dot is cleaned", "/d/e/..", {{"/d", "/f"}}, "/f"},
        {"names that only start with dots are kept", "/d/..x/.y/...", {{"/d/..x/.y/...", "/d/z"}}, "/d/z"},
        {"a name starting with dots is no parent", "/d/..x", {{"/d", "/f"}}, "/f/..x"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case remaps a single url and expects exactly one result.
        EXPECT_EQ(remapMovedURLs({c.url}, c.moves), QStringList{c.expected});
    }
}

// Name, stem and extension follow a new path, whether the extension changed or not, and whether
// they are written over the old ones' characters or made anew; a copy of the item keeps its own.
TEST(PathRemapping, NamesFollowThePath)
{
    struct Case {
        QString from, to, name, stem, ext;
    };
    // Only the last suffix is the ext, so b.tar.gz gives stem b.tar and ext gz; a name that is
    // just a leading dot plus letters (.mov), or one that ends in a dot (clip.), has an empty ext
    // and keeps the whole name as stem.
    const QList<Case> cases = {
        {"/d/a.mov", "/d/Shot_1.mov", "Shot_1.mov", "Shot_1", "mov"},
        {"/d/a.mov", "/d/a.MOV", "a.MOV", "a", "MOV"},
        {"/d/a.mov", "/d/a", "a", "a", ""},
        {"/d/a", "/d/a.mov", "a.mov", "a", "mov"},
        {"/d/a.mov", "/d/.mov", ".mov", ".mov", ""},
        {"/d/a.mov", "/d/clip.", "clip.", "clip.", ""},
        {"/d/a.tar.gz", "/d/b.tar.gz", "b.tar.gz", "b.tar", "gz"},
        {"/d/long_name.mov", "/d/s.mov", "s.mov", "s", "mov"},
        {"/d/s.mov", "/d/long_name.mov", "long_name.mov", "long_name", "mov"},
    };
    for (const Case& c : cases) {
        // Each case runs twice: once rebuilding the names outright, and once trying the in-place
        // refresh first, falling back to refreshNames when that returns false.
        for (const bool inPlace : {false, true}) {
            SCOPED_TRACE(c.to.toStdString() + (inPlace ? " in place" : ""));
            FileItem item = FileItem::file(c.from);
            const FileItem before = item;  // shares every text with the item
            // own is made separately, so it shares no text with before, while item does.
            FileItem own = FileItem::file(c.from);
            item.url = c.to;
            own.url = c.to;
            if (!inPlace || !PathRemap::refreshNamesInPlace(item))
                PathRemap::refreshNames(item);
            if (!inPlace || !PathRemap::refreshNamesInPlace(own))
                PathRemap::refreshNames(own);
            for (const FileItem* f : {&item, &own}) {
                EXPECT_EQ(f->name, c.name);
                EXPECT_EQ(f->stem, c.stem);
                EXPECT_EQ(f->ext, c.ext);
            }
            // before still shows the old name, so refreshing item in place did not write through
            // the text it shares.
            EXPECT_EQ(before.name, PathText::lastComponent(c.from));
        }
    }
}

// The list follows a batch through the items the batch names, through one look-up per item, or
// by matching the moves in order; whichever way, it lands where the files are.
TEST_F(FilesTest, ListFollowsABatchWhicheverWayItIsMatched)
{
    struct Named {
        // Index into listed of the item the batch says it moved.
        int item;      // the listed item the batch says it moved
        // May differ from item, to show that a recorded position alone does not decide the match.
        int position;  // where the batch saw it in the list
        QString to;
    };
    struct Case {
        const char* what;
        QStringList listed;
        MoveBatch moves;
        QList<Named> named;
        QStringList expected;
    };
    // In the shift cases each item follows its own file, even where a move's target is another
    // item's old name: listed c.mov, b.mov with moves b→a, c→b gives b.mov, a.mov. In the swap
    // through .rntmp_1, applying the three moves in order leaves a.mov at b.mov and b.mov at
    // a.mov.
    const QList<Case> cases = {
        {"items the batch names",
         {"/w/a.mov", "/w/b.mov"},
         {{"/w/a.mov", "/w/c.mov"}},
         {{0, 0, "/w/c.mov"}},
         {"/w/c.mov", "/w/b.mov"}},
        {"a place that holds another item now is not trusted",
         {"/w/a.mov", "/w/b.mov"},
         {{"/w/a.mov", "/w/c.mov"}},
         {{0, 1, "/w/c.mov"}},
         {"/w/c.mov", "/w/b.mov"}},
        {"a renamed folder above listed files",
         {"/w/F/in.mov", "/w/x.mov"},
         {{"/w/F", "/w/G"}, {"/w/x.mov", "/w/y.mov"}},
         {{1, 1, "/w/y.mov"}},
         {"/w/G/in.mov", "/w/y.mov"}},
        {"a listed folder the batch names, above listed files",
         {"/w/F/", "/w/F/in.mov"},
         {{"/w/F", "/w/G"}},
         {{0, 0, "/w/G"}},
         {"/w/G", "/w/G/in.mov"}},
        {"moves without items", {"/w/a.mov", "/w/b.mov"}, {{"/w/b.mov", "/w/c.mov"}}, {}, {"/w/a.mov", "/w/c.mov"}},
        {"a swap through a temporary name, without items",
         {"/w/a.mov", "/w/b.mov"},
         {{"/w/b.mov", "/w/.rntmp_1"}, {"/w/a.mov", "/w/b.mov"}, {"/w/.rntmp_1", "/w/a.mov"}},
         {},
         {"/w/b.mov", "/w/a.mov"}},
        {"an undo's moves, the reverse of the list's order",
         {"/w/x1.mov", "/w/keep.mov", "/w/x2.mov", "/w/x3.mov"},
         {{"/w/x3.mov", "/w/a3.mov"}, {"/w/x2.mov", "/w/a2.mov"}, {"/w/x1.mov", "/w/a1.mov"}},
         {},
         {"/w/a1.mov", "/w/keep.mov", "/w/a2.mov", "/w/a3.mov"}},
        {"a shift along a row, listed against its order",
         {"/w/c.mov", "/w/b.mov"},
         {{"/w/b.mov", "/w/a.mov"}, {"/w/c.mov", "/w/b.mov"}},
         {},
         {"/w/b.mov", "/w/a.mov"}},
        {"a shift along a row, listed in its order",
         {"/w/b.mov", "/w/c.mov"},
         {{"/w/b.mov", "/w/a.mov"}, {"/w/c.mov", "/w/b.mov"}},
         {},
         {"/w/a.mov", "/w/b.mov"}},
        {"moves in no order of the list",
         {"/w/a.mov", "/w/b.mov", "/w/c.mov"},
         {{"/w/b.mov", "/w/y.mov"}, {"/w/c.mov", "/w/z.mov"}, {"/w/a.mov", "/w/x.mov"}},
         {},
         {"/w/x.mov", "/w/y.mov", "/w/z.mov"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QList<FileItem> items;
        for (const QString& url : c.listed)  // a "/" at the end lists a folder
            items << (url.endsWith('/') ? FileItem::folder(url) : FileItem::file(url));
        ItemMoves named;
        for (const Named& n : c.named) {
            // named pairs each item's current url with its destination and the position the batch
            // recorded for it.
            named.moves << Move{items[n.item].url, n.to};
            named.positions << n.position;
        }
        if (named.moves == c.moves)  // a batch carried out as planned hands over its moves as its items'
            named.moves = c.moves;
        store->setItems(items);
        // commitRenamed gets the full batch plus the part of it attributed to items; with named
        // empty it must match by the moves alone.
        store->bookkeeping().commitRenamed(c.moves, named);
        QStringList urls, names;
        for (const FileItem& f : store->items()) {
            urls << f.url;
            names << f.name;
        }
        EXPECT_EQ(urls, c.expected);
        QStringList expectedNames;
        // Names must follow the url too, so each expected name is the last component of the
        // expected url; the folder moved to /w/G lists as G.
        for (const QString& url : c.expected)
            expectedNames << PathText::lastComponent(url);
        EXPECT_EQ(names, expectedNames);
    }
}

TEST_F(FilesTest, FolderModeListsOneItemPerFolderAndRestoresFilesAfterRenames)
{
    dir("A");
    dir("B");
    // fromA makes a file item whose fromFolder is A.
    auto fromA = [&](const QString& n) { return FileItem::file(work("A/" + n), work("A")); };
    const FileItem a1 = fromA("1.mov"), a2 = fromA("2.mov"), a3 = fromA("3.mov");
    const FileItem b1 = FileItem::file(work("B/1.mov"), work("B"));
    const FileItem x = FileItem::file(work("x.mov"));
    QStringList listing;
    // folderListing puts one folder item where a folder's first file stood and keeps loose files
    // in place: a1 gives A, x stays, a2 adds nothing, b1 gives B.
    for (const FileItem& f : ItemBookkeeping::folderListing({a1, x, a2, b1}))
        listing << f.name;
    EXPECT_EQ(listing, (QStringList{"A", "x.mov", "B"}));

    store->setItems({a1, a2, a3, x});
    store->bookkeeping().setRenameFolders(true);
    // With folder mode on, the four files collapse to A plus x.mov.
    ASSERT_EQ(store->items().size(), 2);
    EXPECT_TRUE(store->items()[0].isDir);
    // Renaming the folder item renames the folder itself, so the files beneath it move too.
    store->renamer().applyRenames({{store->items()[0].id, "A_renamed"}});
    EXPECT_EQ(store->status(), "Renamed 1.");
    store->bookkeeping().setRenameFolders(false);
    // Leaving folder mode restores all four files, with urls and fromFolder under the new folder
    // name, and empties fileBackup.
    ASSERT_EQ(store->items().size(), 4);
    EXPECT_EQ(store->items()[2].url, work("A_renamed/3.mov"));
    EXPECT_EQ(store->items()[2].fromFolder, work("A_renamed"));
    EXPECT_TRUE(store->fileBackup().isEmpty());
}

TEST_F(FilesTest, RecordedBinMovesFollowFilesOnlyAndBecomeOneBatch)
{
    dir("F");
    const FileItem inside = FileItem::file(work("F/in.mov"));
    const FileItem loose = FileItem::file(work("loose.mov"));
    store->setItems({inside, loose});
    // Two moves recorded as made outside the app: the loose file's and folder F's.
    store->bookkeeping().recordMovedFiles({{work("loose.mov"), work("L.mov")}, {work("F"), work("G")}});
    // F's move leaves in.mov's url alone, since only moves of listed files are followed.
    EXPECT_EQ(store->items()[0].url, work("F/in.mov"));
    EXPECT_EQ(store->items()[1].name, "L.mov");
    // Both moves still enter the rename log, together as a single undo entry.
    EXPECT_EQ(store->historyState().undoStack.size(), 1);
    EXPECT_EQ(store->historyState().renameLog.size(), 2);
}

TEST_F(FilesTest, AiNamedItemsAreCountedAndSwitchedTogether)
{
    FileItem named = FileItem::file(work("a"));
    named.aiName = "Sunset";
    FileItem empty = FileItem::file(work("b"));
    // An empty aiName counts as unnamed, the same as one never set.
    empty.aiName = "";
    FileItem none = FileItem::file(work("c"));
    store->setItems({named, empty, none});
    EXPECT_EQ(store->bookkeeping().aiNamedItemCount(), 1);
    // Turning AI off for named items leaves the useAI of the others as it was.
    store->bookkeeping().setUseAIForNamedItems(false);
    EXPECT_FALSE(store->items()[0].useAI);
    EXPECT_TRUE(store->items()[1].useAI);
}

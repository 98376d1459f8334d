// AI categories through a model server on this machine, and the move into category folders on
// real files.
#include "ai/ai_name.h"
#include "bin/bin_categories.h"
#include "bin_support.h"
#include "fake_model_server.h"
#include "files/history.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <gtest/gtest.h>

namespace {

// Builds a QString from UTF-8 bytes. The tests use it for the Chinese status texts and for the
// ideographic and no-break spaces in the trimming cases.
QString u8(const char* s)
{
    return QString::fromUtf8(s);
}

// The prompt's content: what follows "File content:\n".
QString contentOf(const FakeRequest& r)
{
    // Reads the second chat message in the request body and drops its first 14 characters, which
    // is the length of "File content:\n". Handlers then compare against the file's text alone; for
    // example, a prompt ending "File content:\ninvoice" gives "invoice".
    return QJsonDocument::fromJson(r.body)["messages"][1]["content"].toString().mid(14);
}

// Extends the bin fixture with an optional local model server and an availability check that
// always says the model is ready. The same bin can then run both the AI classification and the
// move into folders.
struct CategoryFixture : BinFixture {
    std::unique_ptr<FakeModelServer> server;

    explicit CategoryFixture(FakeModelServer::Handler handler = {})
    {
        // A server is started and the model server config replaced only when a handler is given.
        // Only tests built with a handler may call chats().
        if (handler) {
            server = std::make_unique<FakeModelServer>(std::move(handler));
            ModelServerConfig c;
            c.address = server->address();
            c.requestTimeoutMs = 3000;
            AIName::setServerConfig(c);
        }
        // Only the availability check is supplied; the other two service members are passed empty.
        bin().categories().setServices({[] { return AIName::Availability::available; }, {}, {}});
    }
    BinCategories& tool() { return bin().categories(); }
    // Real files holding the given text, listed and shown in this order.
    void files(const QList<QPair<QString, QByteArray>>& named)
    {
        QList<FileItem> added;
        // Each name and text pair becomes a real file appended to the store's items in order. The
        // bin is then shown and settled, so the rows appear in the order of the pairs.
        for (const auto& [name, content] : named)
            added.append(FileItem::file(env.makeFile(name, content)));
        store->editItems([&added](QList<FileItem>& items) { items.append(added); });
        bin().onAppear();
        settle();
    }
    bool classify()
    {
        // Starts classifyWithAI through runTool and returns its result. Tests assert this result
        // before reading any categories.
        return runTool(tool(), [this] { tool().classifyWithAI(); });
    }
    QStringList categories()
    {
        QStringList out;
        // Gives one entry per bin row in row order, empty where a row has no Category value.
        for (const BinRow& r : bin().rows())
            out.append(r.value("custom:Category"));
        return out;
    }
    void setCategories(const QStringList& values)
    {
        // The snapshot is pushed before editRows so that all the values become one metadata undo
        // step. The returned indices name every row that changed. There must not be more values
        // than rows.
        bin().pushToolSnapshot();
        bin().editRows([&](QList<BinRow>& rows) {
            QList<int> changed;
            for (int i = 0; i < values.size(); ++i) {
                rows[i].setValue(values[i], "custom:Category");
                changed.append(i);
            }
            return changed;
        });
    }
    // Runs `f` on the main thread while the server holds its answer.
    void onMain(std::function<void()> f)
    {
        // BlockingQueuedConnection makes the server's thread wait until the store's thread has run
        // f. The row removal or the stop request is therefore in place before the answer for that
        // file is sent back.
        QMetaObject::invokeMethod(store.get(), std::move(f), Qt::BlockingQueuedConnection);
    }
    int chats() const
    {
        int n = 0;
        // Only requests to the chat completions path are counted.
        for (const FakeRequest& r : server->requests())
            n += r.path == "/v1/chat/completions";
        return n;
    }
};

// Spaces, tabs, U+3000 and U+00A0 are trimmed at both ends, but a newline is kept. Every slash
// becomes an underscore. Names that are empty, "." or "..", start with a dot, or hold a slash or a
// NUL are refused as folders.
TEST(CategoryFolderName, TrimsBlanksAndTabsOnlyAndReplacesSlashes)
{
    const QList<QPair<QString, QString>> cases = {
        {" Finance / Tax\t", "Finance _ Tax"},
        {u8("\u3000Docs\u00a0"), "Docs"},
        {"Docs\n", "Docs\n"},  // line breaks are not trimmed
        {" \t ", ""},
        {"a/b/c", "a_b_c"},
    };
    for (const auto& [category, folder] : cases)
        EXPECT_EQ(categoryFolderName(category), folder) << category.toStdString();
    for (const char* name : {"", ".", "..", ".hidden", "a/b"})
        EXPECT_FALSE(isUsableCategoryFolder(name)) << name;
    EXPECT_FALSE(isUsableCategoryFolder(QString("a") + QChar(0) + "b"));
    EXPECT_TRUE(isUsableCategoryFolder("Finance _ Tax"));
}

TEST(BinCategories, ClassifiesFilesWithTextAsOneUndoStep)
{
    for (bool zh : {false, true}) {
        // The answer is chosen by the file's text: "invoice" gives "Finance / Tax", "cat" gives
        // "Animals", and anything else gives an empty answer.
        CategoryFixture f(FakeModelServer::answering([](const FakeRequest& r) {
            return contentOf(r) == "invoice" ? QString("Finance / Tax") : contentOf(r) == "cat" ? "Animals" : "";
        }));
        f.store->setLangZh(zh);
        f.files({{"a.txt", "invoice"}, {"b.bin", "no text"}, {"c.txt", "cat"}, {"d.txt", "shrug"}});
        QList<BinRow> rows = f.bin().rows();
        // An offline row after the four files makes five rows; it is expected to stay
        // uncategorised.
        rows.append(offlineRow("e.txt"));
        f.bin().setRows(rows);

        ASSERT_TRUE(f.classify());
        // cleanAnswer made the slash "_"; b has no text and is never sent, d's answer is empty.
        EXPECT_EQ(f.categories(), (QStringList{"Finance _ Tax", "", "Animals", "", ""}));
        // Three chats are expected: a, c and d hold text, while b and the offline row are never
        // sent.
        EXPECT_EQ(f.chats(), 3);
        EXPECT_EQ(f.bin().customCols(), QStringList{"Category"});
        EXPECT_EQ(f.draft(f.row(2).id).custom.value("Category"), "Animals");
        // Only answers that wrote a value are counted, so the count is 2 (a and c) even though
        // three requests were made.
        EXPECT_EQ(f.store->status(), zh ? u8("已分类 2 个文件。查看「Category」列后可移动到文件夹。")
                                        : "Classified 2 file(s). Review the Category column, then Move to folders.");
        EXPECT_FALSE(f.bin().busy());
        ASSERT_EQ(f.bin().metaHistory().size(), 1);
        f.bin().undoMetaEdit();
        EXPECT_EQ(f.categories(), QStringList(5, QString()));
    }
}

TEST(BinCategories, StopKeepsWhatIsWrittenAndRemovedRowsAreNotCounted)
{
    // The handler has to reach the fixture, which does not exist while the handler is being built.
    // It goes through self, which is set right after construction and before any request arrives.
    CategoryFixture* self = nullptr;
    CategoryFixture f(FakeModelServer::answering([&](const FakeRequest& r) {
        const QString text = contentOf(r);
        if (text == "b")  // b's row leaves the table while the model answers
            self->onMain([&] {
                QList<BinRow> rows = self->bin().rows();
                rows.removeAt(1);
                self->bin().setRows(rows);
            });
        if (text == "c")
            self->onMain([&] { self->bin().setStopRequested(true); });
        return text.toUpper();
    }));
    self = &f;
    f.files({{"a.txt", "a"}, {"b.txt", "b"}, {"c.txt", "c"}, {"d.txt", "d"}});
    ASSERT_TRUE(f.classify());
    // b's row is removed while b is being answered, and the stop is set while c is being answered.
    // c's answer is still written, d is never classified, and the three rows left read A, C and
    // empty. The status counts 2 because b's answer reaches no row.
    EXPECT_EQ(f.categories(), (QStringList{"A", "C", ""}));
    EXPECT_EQ(f.store->status(), "Classified 2 file(s). Review the Category column, then Move to folders.");
}

TEST(BinCategories, AnUnavailableModelOnlySaysWhy)
{
    CategoryFixture f;
    f.files({{"a.txt", "a"}});
    // The check is swapped to notReady after setup, so classifyWithAI stops before any work:
    // nothing runs, the bin is not busy, and no Category column is added.
    f.tool().setServices({[] { return AIName::Availability::notReady; }, {}, {}});
    f.tool().classifyWithAI();
    EXPECT_FALSE(f.tool().running());
    EXPECT_FALSE(f.bin().busy());
    EXPECT_TRUE(f.bin().customCols().isEmpty());
    EXPECT_EQ(f.store->status(), "AI model is still downloading. Try again later.");
}

TEST(BinCategories, MovesIntoFoldersBesideTheFileAsOneUndoBatch)
{
    CategoryFixture f;
    // Docs/f.txt already exists, so f's target is taken and f is expected to be skipped.
    f.env.makeFile("Docs/f.txt", "already there");
    f.files({{"a.txt", "a"},
             {"b.txt", "b"},
             {"c.txt", "c"},
             {"d.txt", "d"},
             {"e.txt", "e"},
             {"f.txt", "f"},
             {"g.txt", "g"}});
    QList<BinRow> rows = f.bin().rows();
    rows.append(offlineRow("h.txt"));
    f.bin().setRows(rows);
    // Trace of the expected result: a becomes "Finance _ Tax" and moves. b (blank), c ("."), d
    // (".."), e (".hidden") and f (target taken) are skipped, g moves into Docs, and the offline h
    // is skipped. That gives 2 moved and 6 skipped.
    f.setCategories({" Finance / Tax ", "  ", ".", "..", ".hidden", "Docs", "Docs", "Docs"});
    // The undo stack size is taken here so the move can be shown to add exactly one batch.
    const qsizetype batches = f.store->historyState().undoStack.size();

    f.bin().categories().moveToCategoryFolders();
    EXPECT_EQ(f.store->status(), "Moved 2 file(s) into category folders, 6 skipped.");
    const QString a = f.env.path("Finance _ Tax/a.txt"), g = f.env.path("Docs/g.txt");
    EXPECT_EQ(readFile(a), "a");
    EXPECT_EQ(readFile(g), "g");
    // Unsafe names never move a file out of its folder or hide it; an occupied target is kept.
    for (const char* name : {"b.txt", "c.txt", "d.txt", "e.txt", "f.txt"})
        EXPECT_TRUE(QFileInfo::exists(f.env.path(name))) << name;
    // A ".." category must never carry d into the parent folder.
    EXPECT_FALSE(QFileInfo::exists(QDir(f.env.path("..")).filePath("d.txt")));
    EXPECT_FALSE(QFileInfo::exists(f.env.path(".hidden")));
    EXPECT_EQ(readFile(f.env.path("Docs/f.txt")), "already there");
    // Rows and listed items follow the files; the whole run is one undo batch.
    EXPECT_EQ(f.row(0).url, a);
    EXPECT_EQ(f.store->items().at(6).url, g);
    ASSERT_EQ(f.store->historyState().undoStack.size(), batches + 1);
    EXPECT_EQ(f.store->historyState().undoStack.last(),
              (MoveBatch{{f.env.path("a.txt"), a}, {f.env.path("g.txt"), g}}));

    // Undoing the categories takes back cells, not moves.
    f.bin().undoMetaEdit();
    EXPECT_EQ(f.row(0).value("custom:Category"), "");
    EXPECT_EQ(f.row(0).url, a);

    // Undoing the history batch moves both a and g back to their old paths.
    f.store->history().undoLast();
    EXPECT_EQ(readFile(f.env.path("a.txt")), "a");
    EXPECT_EQ(readFile(f.env.path("g.txt")), "g");
}

// The folders the move made go into the stored history with its batch: an undo after a restart
// removes them once empty, and keeps a folder that was there before or that holds anything else.
TEST(BinCategories, AnUndoAfterARestartRemovesTheFoldersTheMoveMadeOnceEmpty)
{
    CategoryFixture f;
    f.env.makeFile("Old/keep.txt", "k");
    QDir().mkpath(f.env.path("Empty"));
    f.files({{"a.txt", "a"}, {"b.txt", "b"}, {"c.txt", "c"}, {"d.txt", "d"}, {"e.txt", "e"}});
    // Made is created by the move for a and b. Old already holds keep.txt and Empty already
    // exists. Filled is created by the move but is given another file afterwards.
    f.setCategories({"Made", "Made", "Old", "Empty", "Filled"});
    f.bin().categories().moveToCategoryFolders();
    ASSERT_EQ(f.store->status(), "Moved 5 file(s) into category folders.");
    f.env.makeFile("Filled/later.txt", "l");
    // Pending history saves are flushed before the store is dropped, so the new store made from
    // the same environment loads the batch.
    f.store->history().flushPendingSaves();
    f.store.reset();

    const std::unique_ptr<Store> store = f.env.makeStore();
    // The restarted store holds exactly the one batch, and undoing it returns all five files.
    ASSERT_EQ(store->historyState().undoStack.size(), 1);
    store->history().undoLast();
    for (const char* name : {"a", "b", "c", "d", "e"})
        EXPECT_EQ(readFile(f.env.path(QStringLiteral("%1.txt").arg(name))), name);
    EXPECT_FALSE(QFileInfo::exists(f.env.path("Made")));
    EXPECT_EQ(readFile(f.env.path("Old/keep.txt")), "k");
    EXPECT_TRUE(QFileInfo(f.env.path("Empty")).isDir());
    EXPECT_EQ(readFile(f.env.path("Filled/later.txt")), "l");
}

TEST(BinCategories, MoveReportsInBothLanguagesAndNestsOnASecondRun)
{
    for (bool zh : {false, true}) {
        CategoryFixture f;
        f.store->setLangZh(zh);
        f.files({{"a.txt", "a"}});
        f.setCategories({"Docs"});
        f.bin().categories().moveToCategoryFolders();
        EXPECT_EQ(f.store->status(),
                  zh ? u8("已移动 1 个文件到分类文件夹。") : "Moved 1 file(s) into category folders.");
        // The row now points at Docs/a.txt and still has the category Docs, so the second run
        // creates Docs beside the file, giving Docs/Docs/a.txt. The third run moves a again and
        // skips the offline b, for 1 moved and 1 skipped.
        f.bin().categories().moveToCategoryFolders();
        EXPECT_EQ(readFile(f.env.path("Docs/Docs/a.txt")), "a");
        QList<BinRow> rows = f.bin().rows();
        rows.append(offlineRow("b.txt"));
        f.bin().setRows(rows);
        f.bin().categories().moveToCategoryFolders();
        EXPECT_EQ(f.store->status(), zh ? u8("已移动 1 个文件到分类文件夹，跳过 1 个。")
                                        : "Moved 1 file(s) into category folders, 1 skipped.");
    }
}

}  // namespace

namespace {

// The user moves a folder away just as the first file is about to move.
class MovingAwayAccess : public FolderAccess {
public:
    // On a call to mayMove while m_moved is false, renames folder to away, which stands in for the
    // user moving it. It then allows the move. m_moved is mutable because mayMove is const, and it
    // stays false while the rename fails, so the rename is tried again on the next call.
    MovingAwayAccess(QString folder, QString away) : m_folder(std::move(folder)), m_away(std::move(away)) {}
    bool mayMove(const QString&, const QString&) const override
    {
        if (!m_moved)
            m_moved = QDir().rename(m_folder, m_away);
        return true;
    }

private:
    QString m_folder, m_away;
    mutable bool m_moved = false;
};

}  // namespace

// The files' own folder, moved away by the user mid-move, is not made again for the files after
// it: they are skipped.
TEST(BinCategories, AFolderMovedAwayMidMoveIsNotMadeAgain)
{
    CategoryFixture f;
    StoreServices s = f.env.services();
    s.metadataReader = f.reader;
    // The store is rebuilt with these services, so the bin's desk and the availability check must
    // be set again on the new store.
    s.folderAccess = std::make_shared<MovingAwayAccess>(f.env.path("shoot"), f.env.path("away"));
    f.store.reset();
    f.store = launchStore(std::move(s));
    f.bin().setDesk(f.desk);
    f.bin().categories().setServices({[] { return AIName::Availability::available; }, {}, {}});
    f.files({{"shoot/a.txt", "a"}, {"shoot/b.txt", "b"}, {"shoot/c.txt", "c"}});
    f.setCategories({"x", "y", "x"});
    f.bin().categories().moveToCategoryFolders();
    // All three files are skipped: shoot is not created again, and the files stay in away where
    // the rename put them.
    EXPECT_EQ(f.store->status(), "Moved 0 file(s) into category folders, 3 skipped.");
    EXPECT_FALSE(QFileInfo::exists(f.env.path("shoot")));
    for (const char* name : {"a", "b", "c"})
        EXPECT_EQ(readFile(f.env.path(QStringLiteral("away/%1.txt").arg(name))), name);
}

// A folder the move made and the user then renamed, with an empty folder of their own made in its
// place: the undo leaves the user's folder.
TEST(BinCategories, AnUndoKeepsAFolderTheUserPutInPlaceOfAMadeOne)
{
    CategoryFixture f;
    f.files({{"a.txt", "a"}, {"b.txt", "b"}});
    f.setCategories({"Made", "Also"});
    f.bin().categories().moveToCategoryFolders();
    ASSERT_EQ(f.store->status(), "Moved 2 file(s) into category folders.");
    // a is now in Renamed, and a new empty Made stands where the created one was. After the
    // restart the undo returns b and removes Also, which it created and is now empty. It keeps the
    // user's Made, and a stays in Renamed.
    ASSERT_TRUE(QDir().rename(f.env.path("Made"), f.env.path("Renamed")));
    ASSERT_TRUE(QDir().mkdir(f.env.path("Made")));
    f.store->history().flushPendingSaves();
    f.store.reset();

    const std::unique_ptr<Store> store = f.env.makeStore();
    store->history().undoLast();
    EXPECT_EQ(readFile(f.env.path("b.txt")), "b");
    EXPECT_FALSE(QFileInfo::exists(f.env.path("Also")));
    EXPECT_TRUE(QFileInfo(f.env.path("Made")).isDir());
    EXPECT_EQ(readFile(f.env.path("Renamed/a.txt")), "a");
}

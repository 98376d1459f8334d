// The bin's Tools menu: its entries in both languages, and each entry running its tool on the
// table's files.
#include "ai/ai_name.h"
#include "bin/bin_categories.h"
#include "bin/bin_custom_columns.h"
#include "bin/bin_duplicates.h"
#include "bin/bin_presets.h"
#include "bin/bin_translator.h"
#include "bin/dialogs_bin_desk.h"
#include "bin_view_fixture.h"
#include "fake_model_server.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

// Builds a QString from UTF-8 bytes; used for every expected text holding non-ASCII characters,
// such as the Chinese entries or the arrow in the translate entry.
QString u8(const char* s)
{
    return QString::fromUtf8(s);
}

// Adds helpers to the bin screen fixture: files with chosen contents, Tools entries found by text,
// one column read across all rows, and model answers that arrive asynchronously.
struct ToolsFixture : BinViewFixture {
    // Files with their contents, listed in this order.
    void listWith(const QList<QPair<QString, QByteArray>>& files)
    {
        QList<FileItem> items;
        // Each pair becomes a file with that content, so a test can make files equal or different
        // by content alone.
        for (const auto& [name, content] : files)
            items << FileItem::file(env.makeFile(name, content));
        store->editItems([&items](QList<FileItem>& all) { all.append(items); });
        // Unlike list(), this processes events once and does not wait for the bin to finish
        // loading.
        QCoreApplication::processEvents();
    }
    // Matches the displayed text, so the text must be in the current interface language.
    QAction* entry(const QString& text) { return ui::menuAction(toolbar()->toolsMenu(), text); }
    // Takes the translate submenu by position: the fifth action, counting the separator, in the
    // order EntriesInBothLanguagesAllEnabled checks; reordering the Tools entries breaks this
    // helper.
    QMenu* translateMenu() { return toolbar()->toolsMenu()->actions().at(4)->menu(); }
    QStringList column(const QString& key)
    {
        QStringList out;
        // One value per row in table order, so expected lists line up with the files in the order
        // they were listed.
        for (const BinRow& r : bin().rows())
            out << r.value(key);
        return out;
    }
    // The model answers on a later turn of the event loop, as a real one does.
    static void later(QObject* context, const BinCategories::Answer& done, std::optional<QString> answer)
    {
        // A zero delay runs the answer only after the current call has returned, so the tool's
        // waiting state can be checked first; tying it to the context means Qt drops the call if
        // that object is destroyed before then.
        QTimer::singleShot(0, context, [done, answer] { done(answer); });
    }
};

TEST(BinToolsMenu, EntriesInBothLanguagesAllEnabled)
{
    ToolsFixture f;
    f.list({"a.jpg", "b.mov"});
    f.bin().customColumns().addColumns({"Scene"});
    // Each case sets the interface language and the AI naming language; "-" stands for a
    // separator. The translate target follows the AI language: automatic gives English in both
    // interface languages, japanese gives Japanese.
    const struct {
        bool zh;
        NameLang aiLang;
        QStringList entries;
    } cases[] = {
        {false,
         NameLang::automatic,
         {"Find duplicates", "-", "Classify with AI", "Move to category folders", u8("Translate column → English"),
          "Pair proxy files"}},
        {true,
         NameLang::automatic,
         {u8("查找重复"), "-", u8("用 AI 分类"), u8("移动到分类文件夹"), u8("翻译列 → English"), u8("配对代理文件")}},
        {true,
         NameLang::japanese,
         {u8("查找重复"), "-", u8("用 AI 分类"), u8("移动到分类文件夹"), u8("翻译列 → Japanese"), u8("配对代理文件")}},
    };
    // All cases run on one fixture, so the last one leaves Chinese on, which the check on the
    // Tools button after the loop relies on.
    for (const auto& c : cases) {
        f.store->setLangZh(c.zh);
        f.store->setAiLang(c.aiLang);
        QMenu* menu = f.toolbar()->toolsMenu();
        EXPECT_EQ(ui::menuTexts(menu), c.entries);
        for (QAction* a : menu->actions())
            EXPECT_TRUE(a->isEnabled()) << a->text().toStdString();
        // One item per field column, in the table's order, custom columns last.
        QStringList titles;
        for (const auto& col : f.bin().fieldColumns())
            titles << col.title;
        EXPECT_EQ(ui::menuTexts(f.translateMenu()), titles);
        // Scene, added as a custom column, must come last.
        EXPECT_EQ(titles.last(), "Scene");
    }
    EXPECT_EQ(f.toolbar()->toolsButton()->text(), u8("工具"));
}

// Menus are rebuilt at every opening; the submenus of earlier openings must go with them.
TEST(BinToolsMenu, ReopenedMenusKeepOnlyTheirCurrentSubmenus)
{
    ToolsFixture f;
    f.list({"a.jpg", "b.jpg"});
    f.bin().customColumns().addColumns({"Scene"});
    // The dialogs-backed desk lets saveBinPreset ask for its name through FakeDialogs, which
    // answers "Mine".
    f.bin().setDesk(std::make_shared<DialogsBinDesk>(f.dialogs));
    f.dialogs.promptAnswers.push_back(QString("Mine"));
    f.bin().presets().saveBinPreset();  // so that the Columns menu has its preset submenus
    ASSERT_EQ(f.bin().presets().presetNames(), QStringList({"Mine"}));
    BinToolbar* t = f.toolbar();
    const struct {
        const char* name;
        std::function<QMenu*()> open;
    } cases[] = {{"tools", [t] { return t->toolsMenu(); }},
                 {"edit", [t] { return t->editMenu(); }},
                 {"columns", [t] { return t->columnsMenu(); }}};
    for (const auto& c : cases) {
        QMenu* menu = c.open();
        // findChildren searches recursively, so nested submenus count too.
        const qsizetype once = menu->findChildren<QMenu*>().size();
        // Three more openings; if submenus from earlier rebuilds stayed alive they would show up
        // here as extra children.
        for (int i = 0; i < 3; ++i)
            menu = c.open();
        EXPECT_EQ(menu->findChildren<QMenu*>().size(), once) << c.name;
    }
}

TEST(BinToolsMenu, FindDuplicatesMarksAndSelectsEqualFiles)
{
    ToolsFixture f;
    // a, c and d share the content "same" and b differs, so one group of three equal files is
    // expected.
    f.listWith({{"a.mov", "same"}, {"b.mov", "other"}, {"c.mov", "same"}, {"d.mov", "same"}});
    f.entry("Find duplicates")->trigger();
    EXPECT_TRUE(QTest::qWaitFor([&f] { return !f.bin().duplicates().running(); }));
    // The first file of the group is the original; the later equal ones, c and d, are both marked
    // dup #1, and b stays blank.
    EXPECT_EQ(f.column("custom:Duplicate"), QStringList({"original #1", "", "dup #1", "dup #1"}));
    // Only the duplicates, rows 2 and 3, are selected, ready to be deleted.
    EXPECT_EQ(f.bin().selectedRowIndices(), QList<int>({2, 3}));
    // The count of 2 is the duplicates alone, not the three files of the group.
    EXPECT_EQ(f.store->status(), "Found 2 duplicate(s) in 1 group(s). Duplicates selected — press Delete to remove.");
    EXPECT_TRUE(f.toolbar()->toolsButton()->isEnabled());
}

TEST(BinToolsMenu, MoveToCategoryFoldersMovesTheFiles)
{
    ToolsFixture f;
    f.list({"a.jpg", "b.jpg"});
    f.bin().customColumns().addColumns({"Category"});
    QList<BinRow> rows = f.bin().rows();
    // Only a gets a category; b stays blank and is counted as skipped.
    rows[0].setValue("Beach / Sea", "custom:Category");
    f.bin().setRows(rows);
    f.store->setLangZh(true);
    f.entry(u8("移动到分类文件夹"))->trigger();
    // The slash in "Beach / Sea" becomes an underscore in the folder name.
    EXPECT_TRUE(QFileInfo::exists(f.env.path("Beach _ Sea/a.jpg")));
    EXPECT_FALSE(QFileInfo::exists(f.env.path("a.jpg")));
    // The row's url follows the file to its new place.
    EXPECT_EQ(f.row(0).url.value_or(QString()), f.env.path("Beach _ Sea/a.jpg"));
    EXPECT_EQ(f.store->status(), u8("已移动 1 个文件到分类文件夹，跳过 1 个。"));
}

TEST(BinToolsMenu, ClassifyAndTranslateAskTheModelWhileTheToolsWait)
{
    ToolsFixture f;
    f.list({"a.txt", "b.txt"});
    QStringList asked;
    // Three services: availability, a classify call that answers with the file name, and a naming
    // call that records its text and answers "Notes" plus the text's first letter; as asked shows,
    // the file name from the second reaches the third, so a.txt yields "Notes a".
    f.bin().categories().setServices(
        {[] { return AIName::Availability::available; },
         [](const QString& path, QObject* context, BinCategories::Answer done) {
             ToolsFixture::later(context, done, QFileInfo(path).fileName());
         },
         [&asked](const QString& text, bool, QObject* context, BinCategories::Answer done) {
             asked << text;
             ToolsFixture::later(context, done, "Notes " + text.left(1));
         }});
    f.entry("Classify with AI")->trigger();
    // The bin is busy until the model has answered for every file.
    EXPECT_FALSE(f.toolbar()->toolsButton()->isEnabled());
    EXPECT_TRUE(QTest::qWaitFor([&f] { return !f.bin().categories().running(); }));
    EXPECT_TRUE(f.toolbar()->toolsButton()->isEnabled());
    EXPECT_EQ(asked, QStringList({"a.txt", "b.txt"}));
    EXPECT_EQ(f.column("custom:Category"), QStringList({"Notes a", "Notes b"}));
    EXPECT_EQ(f.store->status(), "Classified 2 file(s). Review the Category column, then Move to folders.");

    // A French AI language makes the translator's target French, passed to the service as
    // "French".
    f.store->setAiLang(NameLang::french);
    f.bin().translator().setServices(
        {[] { return AIName::Availability::available; },
         [](const QString& text, const QString& language, QObject* context, BinTranslator::Answer done) {
             // Answering "language:text" lets the result show both the target and the cell it came
             // from.
             ToolsFixture::later(context, done, language + ":" + text);
         }});
    // Translates the Category column that the classification above filled.
    ui::menuAction(f.translateMenu(), "Category")->trigger();
    EXPECT_FALSE(f.toolbar()->toolsButton()->isEnabled());
    EXPECT_TRUE(QTest::qWaitFor([&f] { return !f.bin().translator().running(); }));
    EXPECT_EQ(f.column("custom:Category"), QStringList({"French:Notes a", "French:Notes b"}));
    EXPECT_EQ(f.store->status(), "Translated 2 cell(s) to French.");
}

// Stop ends a model question that never gets an answer at once, for classification and for
// translation alike, and says so on the button until the tool has ended.
TEST(BinToolsMenu, StopEndsAQuestionTheModelNeverAnswers)
{
    ToolsFixture f;
    f.listWith({{"a.txt", "Quarterly budget"}, {"b.txt", "Casting notes"}});
    f.bin().customColumns().addColumns({"Category"});
    // These cells hold text for the later translation; finding them unchanged at the end shows the
    // stopped translation wrote nothing.
    f.bin().commitFieldEdit("Notes", f.row(0).id, "custom:Category");
    f.bin().commitFieldEdit("Draft", f.row(1).id, "custom:Category");
    QStringList stopTexts;
    QElapsedTimer sinceStop;
    // The model list request answers with one model "m"; any other request, the model question
    // itself, clicks Stop before the handler returns its response.
    FakeModelServer server([&](const FakeRequest& r) {
        if (r.path == "/v1/models")
            return FakeModelServer::models({"m"});
        // BlockingQueuedConnection runs the lambda on the view's thread and holds the server's
        // thread until it has run, so the Stop text is read while the tool is still ending.
        QMetaObject::invokeMethod(
            f.view.get(),
            [&] {
                // Restarted at each Stop, so each later elapsed check measures from the latest
                // one.
                sinceStop.start();
                ui::click(f.toolbar()->stopButton());
                stopTexts << f.toolbar()->stopButton()->text();
            },
            Qt::BlockingQueuedConnection);
        return FakeResponse{200, {}, true};
    });
    ModelServerConfig config;
    config.address = server.address();
    AIName::setServerConfig(config);
    const auto available = [] { return AIName::Availability::available; };
    // Only availability is supplied; the other services are left empty, and the stop texts
    // recorded by the server's handler show that the questions reached it.
    f.bin().categories().setServices({available, {}, {}});
    f.bin().translator().setServices({available, {}});

    f.entry("Classify with AI")->trigger();
    EXPECT_TRUE(QTest::qWaitFor([&f] { return !f.bin().busy(); }, 30000));
    // Ended by the Stop, well before the request's own two-minute time-out, however busy the
    // machine.
    EXPECT_LT(sinceStop.elapsed(), 30000);
    // No file was classified: the stop came before any answer.
    EXPECT_EQ(f.store->status(), "Classified 0 file(s). Review the Category column, then Move to folders.");
    EXPECT_EQ(f.toolbar()->stopButton()->text(), "Stop");

    // Chinese for the second run, so its stopping text and the button's final label are Chinese.
    f.store->setLangZh(true);
    ui::menuAction(f.translateMenu(), "Category")->trigger();
    EXPECT_TRUE(QTest::qWaitFor([&f] { return !f.bin().busy(); }, 30000));
    EXPECT_LT(sinceStop.elapsed(), 30000);
    EXPECT_EQ(f.column("custom:Category"), QStringList({"Notes", "Draft"}));
    // One stopping text per run, each in the language current at the time.
    EXPECT_EQ(stopTexts, QStringList({"Stopping…", u8("正在停止…")}));
    EXPECT_EQ(f.toolbar()->stopButton()->text(), u8("停止"));
}

TEST(BinToolsMenu, AIEntriesWithoutTheModelOnlySayWhy)
{
    ToolsFixture f;
    f.list({"a.txt"});
    // Each tool gets a different unavailable state, so each status message can be told apart.
    f.bin().categories().setServices({[] { return AIName::Availability::notReady; }, {}, {}});
    f.bin().translator().setServices({[] { return AIName::Availability::notEnabled; }, {}});
    f.store->setLangZh(true);
    f.entry(u8("用 AI 分类"))->trigger();
    EXPECT_EQ(f.store->status(), AIName::unavailableMessage(AIName::Availability::notReady));
    // Classification did not even add its Category column.
    EXPECT_FALSE(f.bin().customCols().contains("Category"));
    // Any column would do; the first field column is picked by its current title.
    ui::menuAction(f.translateMenu(), f.bin().fieldColumns().first().title)->trigger();
    EXPECT_EQ(f.store->status(), AIName::unavailableMessage(AIName::Availability::notEnabled));
    // Neither refusal left the bin busy or the Tools button disabled.
    EXPECT_FALSE(f.bin().busy());
    EXPECT_TRUE(f.toolbar()->toolsButton()->isEnabled());
}

TEST(BinToolsMenu, PairProxyFilesTakesWhatThePanelChose)
{
    ToolsFixture f;
    f.list({"cam/A001.MOV", "cam/A002.MOV"});
    // Lowercase proxy names, one at the top of the chosen folder and one in a subfolder.
    f.env.makeFile("proxies/a001.mp4");
    f.env.makeFile("proxies/sub/a002.mp4");

    // RecordingDesk treats an empty pick as a cancelled panel.
    f.desk->picked = {};  // cancelled
    f.entry("Pair proxy files")->trigger();
    // The panel is still shown once, but cancelling adds no Proxy column.
    EXPECT_EQ(f.desk->panels, 1);
    EXPECT_FALSE(f.bin().customCols().contains("Proxy"));

    f.desk->picked = {f.env.path("proxies")};
    f.entry("Pair proxy files")->trigger();
    EXPECT_EQ(f.desk->panels, 2);
    // Only A001 is paired, with a001.mp4 despite the different case; the proxy in the subfolder is
    // not paired, so A002 stays blank.
    EXPECT_EQ(f.column("custom:Proxy"), QStringList({"a001.mp4", ""}));
    EXPECT_EQ(f.column("custom:Proxy Path"), QStringList({f.env.path("proxies/a001.mp4"), ""}));
    EXPECT_EQ(f.store->status(), "Paired 1 proxy file(s).");
}

}  // namespace

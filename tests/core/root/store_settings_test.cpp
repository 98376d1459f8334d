/*
 * Tests how the Store reads, repairs and writes its settings: the language taken from the system
 * on first launch, the batch rule order repaired, values of the wrong type replaced by defaults
 * without being rewritten, stored values restored, and the merge of built-in cut types into the
 * user's list. canonicals, builtInNames and cut build cut-type lists and compare them by canonical
 * name. One test holds the launch's writes to show that they run later and leave a list saved in
 * between alone.
 */
#include "dates/file_dates.h"
#include "email/email_builtins.h"
#include "platform/settings.h"
#include "preview/name_preview.h"
#include "test_support.h"

#include <gtest/gtest.h>

namespace {
// Lists are compared by canonical name only, since each cut made here gets a fresh id.
QStringList canonicals(const QList<SmartRename::CutType>& list)
{
    QStringList out;
    for (const auto& c : list)
        out << c.canonical;
    return out;
}

QStringList builtInNames()
{
    return canonicals(SmartRename::defaultCutTypes());
}

// A cut with a new id, the given canonical name, and its upper-case form as the only entry of the
// third field.
SmartRename::CutType cut(const QString& canonical)
{
    return {QUuid::createUuid(), canonical, {canonical.toUpper()}};
}
}  // namespace

TEST(StoreSettings, FirstLaunchTakesLanguageFromSystemWithoutWritingIt)
{
    TestEnv env;
    // The first store takes Chinese from the system languages but writes nothing. Once the user
    // sets the language, the stored false wins over a Chinese system list, and an empty system
    // list gives English.
    auto store = env.makeStore({"zh-Hans-CN", "en-US"});
    EXPECT_TRUE(store->langZh());
    EXPECT_FALSE(env.settings->contains("langZh"));
    store->setLangZh(false);
    EXPECT_EQ(env.settings->boolValue("langZh"), false);
    auto again = env.makeStore({"zh-Hans-CN"});
    EXPECT_FALSE(again->langZh());
    EXPECT_FALSE(TestEnv().makeStore({})->langZh());
}

TEST(StoreSettings, BatchRuleOrderDropsUnknownAndAppendsMissing)
{
    TestEnv env;
    env.settings->setStringList("batchRuleOrder", {"suffix", "bogus", "prefix"});
    auto store = env.makeStore();
    // Stored suffix, bogus, prefix becomes suffix, prefix, followed by each missing kind in its
    // default order. A repeated suffix, as in the second case, is kept once.
    const QList<BatchRuleKind> expected{BatchRuleKind::suffix,      BatchRuleKind::prefix,
                                        BatchRuleKind::findReplace, BatchRuleKind::deleteBefore,
                                        BatchRuleKind::deleteAfter, BatchRuleKind::remove,
                                        BatchRuleKind::caseRule,    BatchRuleKind::truncate,
                                        BatchRuleKind::whitespace,  BatchRuleKind::sequentialNumber,
                                        BatchRuleKind::insertDate};
    EXPECT_EQ(store->rules().batchRuleOrder, expected);

    TestEnv twice;
    twice.settings->setStringList("batchRuleOrder", {"suffix", "bogus", "suffix", "prefix"});
    EXPECT_EQ(twice.makeStore()->rules().batchRuleOrder, expected);
}

// A value of the wrong type or shape under a key restores that key's default and is not rewritten.
TEST(StoreSettings, WrongTypesAndBadDataRestoreDefaults)
{
    TestEnv env;
    // Each key gets a value of the wrong kind: strings for booleans, a bool for text, an unknown
    // language, a plain string for a list, and JSON of the wrong shape or type.
    env.settings->setString("showRestoreAll", "false");
    env.settings->setString("mediaDriveMode", "true");
    env.settings->setBool("quickEditMode", true);
    env.settings->setString("aiLang", "klingon");
    env.settings->setBool("smartRenameIgnoreText", true);
    env.settings->setString("batchRuleOrder", "prefix");
    env.settings->setData("customNamingConfig", "{\"separator\": 5}");
    env.settings->setData("learnedWordSplits", "{\"ABC\": \"A B C\"}");
    env.settings->setData("smartVariants", "not json");
    env.settings->setData("emailTemplates", "[]");
    auto store = env.makeStore();

    // The defaults read here are what the bad values fall back to. showRestoreAll comes back true
    // even though the stored string said false.
    EXPECT_TRUE(store->prefs().showRestoreAll);
    EXPECT_FALSE(store->prefs().mediaDriveMode);
    EXPECT_TRUE(store->prefs().quickEditMode);
    EXPECT_EQ(store->sections().aiLang, NameLang::automatic);
    EXPECT_EQ(store->smart().smartRenameIgnoreText, "");
    EXPECT_EQ(store->rules().batchRuleOrder.first(), BatchRuleKind::findReplace);
    EXPECT_EQ(store->smart().customNamingConfig, SmartRename::CustomNamingConfig{});
    EXPECT_TRUE(store->smart().learnedWordSplits.isEmpty());
    EXPECT_TRUE(store->smart().smartVariants.isEmpty());
    EXPECT_EQ(store->email().emailTemplates, BuiltInEmail::all());
    // The bad values stay in the settings as stored, so a key that fell back to its default isn't
    // written back.
    EXPECT_EQ(env.settings->stringValue("showRestoreAll"), "false");
    EXPECT_EQ(env.settings->dataValue("emailTemplates"), "[]");
}

TEST(StoreSettings, StoredValuesAreRestored)
{
    TestEnv env;
    env.settings->setString("aiLang", "japanese");
    env.settings->setStringList("binCheckboxCols", {"Hero"});
    env.settings->setStringList("smartRenameStyleOrder", {"CUSTOM", "EMAIL"});
    env.settings->setData("customNamingConfig", "{\"separator\":\"-\",\"caseStyle\":\"As-Is\"}");
    env.settings->setData("learnedWordSplits", "{\"NIGHTSHOOT\":[\"Night\",\"Shoot\"]}");
    auto store = env.makeStore();

    EXPECT_EQ(store->sections().aiLang, NameLang::japanese);
    // Good and Circle appear even though only Hero was stored.
    EXPECT_EQ(store->meta().binCheckboxCols, (QSet<QString>{"Hero", "Good", "Circle"}));
    // The stored styles come first, then the missing ones are added.
    EXPECT_EQ(store->smart().smartRenameStyleOrder,
              (QList<SmartRenameStyle>{SmartRenameStyle::custom, SmartRenameStyle::email, SmartRenameStyle::finishing,
                                       SmartRenameStyle::posting}));
    SmartRename::CustomNamingConfig partial;  // absent keys keep their defaults
    partial.separator = "-";
    partial.caseStyle = SmartRename::CustomNamingConfig::CaseStyle::asIs;
    EXPECT_EQ(store->smart().customNamingConfig, partial);
    EXPECT_EQ(store->smart().learnedWordSplits.value("NIGHTSHOOT"), (QStringList{"Night", "Shoot"}));
}

TEST(StoreSettings, CustomNamingConfigWithUnknownRawValueIsDefault)
{
    // An unknown case style, a section order that isn't accepted, a string where a bool goes, or
    // an array instead of an object each throw away the whole config, not just the one key.
    for (const QByteArray& json :
         {QByteArray("{\"caseStyle\":\"Shouty\"}"), QByteArray("{\"sectionOrder\":[\"code\",\"scene\"]}"),
          QByteArray("{\"quoteSpotName\":\"yes\"}"), QByteArray("[]")}) {
        TestEnv env;
        env.settings->setData("customNamingConfig", json);
        EXPECT_EQ(env.makeStore()->smart().customNamingConfig, SmartRename::CustomNamingConfig{}) << json.data();
    }
}

// With no stored list the built-ins are used without being written, but all their names are marked
// seen.
TEST(StoreSettings, CutTypesAbsentGiveBuiltInsAndMarkThemSeen)
{
    TestEnv env;
    auto store = env.makeStore();
    EXPECT_EQ(canonicals(store->smart().customCutTypes), builtInNames());
    EXPECT_FALSE(env.settings->contains("customCutTypes"));
    EXPECT_EQ(env.settings->stringListValue("seenBuiltInCutTypes"), builtInNames());
}

// The application runs a launch's writes after its first frame; until then the settings hold what
// they held, and a list the user saved in between is not overwritten by the launch's merge.
TEST(StoreSettings, LaunchWritesWaitForTheirTurnAndLeaveALaterListAlone)
{
    TestEnv env;
    const QByteArray stored = SmartRename::encodeCutTypes({cut("Trlr")});
    // The stored list holds only Trlr and only Trlr is marked seen, so the launch's merge has
    // built-ins to add.
    env.settings->setData("customCutTypes", stored);
    env.settings->setStringList("seenBuiltInCutTypes", {"Trlr"});
    QList<std::function<void()>> held;
    StoreServices services = env.services();
    // Each launch write is kept in held instead of being run, so the test chooses when they run.
    services.launchWrites = [&held](std::function<void()> write) { held << std::move(write); };
    Store store(std::move(services));
    LaunchOrder::run(store);
    // In memory the merge has already happened while the settings are untouched.
    EXPECT_EQ(canonicals(store.smart().customCutTypes).size(), builtInNames().size());
    EXPECT_EQ(env.settings->stringListValue("seenBuiltInCutTypes"), QStringList{"Trlr"});
    EXPECT_EQ(env.settings->dataValue("customCutTypes"), stored);
    ASSERT_FALSE(held.isEmpty());

    // The user saves before the held writes run. Afterwards the seen list is updated, but
    // customCutTypes still holds what the user saved.
    store.setCustomCutTypes({cut("Promo")});
    const auto saved = env.settings->dataValue("customCutTypes");
    for (const auto& write : held)
        write();
    EXPECT_EQ(env.settings->stringListValue("seenBuiltInCutTypes"), builtInNames());
    EXPECT_EQ(env.settings->dataValue("customCutTypes"), saved);
}

TEST(StoreSettings, CutTypeMergeCases)
{
    struct Case {
        const char* what;
        QStringList user;
        std::optional<QStringList> seen;
        QStringList expected;
        bool rewritten;
    };
    // In these cases names match whatever their case, a built-in marked seen isn't added again,
    // and with no seen list only Digital Trlr is added. In each case every built-in ends up marked
    // seen, and the user's entries stay first and unchanged.
    const Case cases[] = {
        {"seen absent: only the built-in outside the fixed set is appended",
         {"Promo"},
         std::nullopt,
         {"Promo", "Digital Trlr"},
         true},
        {"user entry in other case blocks the built-in", {"DIGITAL TRLR"}, std::nullopt, {"DIGITAL TRLR"}, false},
        {"all seen: a deleted built-in stays deleted", {"Promo"}, builtInNames(), {"Promo"}, false},
        {"unseen built-ins are merged once",
         {"Trlr"},
         QStringList{"Trlr", "Tsr", "Sizzle", "Featurette", "Misc", "Radio", "Stringout", "Select", "Graphic"},
         {"Trlr", "Clip", "Digital Trlr"},
         true},
        {"TRLR blocks an unseen Trlr",
         {"TRLR"},
         QStringList{},
         {"TRLR", "Tsr", "Sizzle", "Featurette", "Misc", "Radio", "Stringout", "Select", "Graphic", "Clip",
          "Digital Trlr"},
         true},
    };
    for (const Case& c : cases) {
        TestEnv env;
        QList<SmartRename::CutType> user;
        for (const QString& name : c.user)
            user << cut(name);
        const QByteArray stored = SmartRename::encodeCutTypes(user);
        env.settings->setData("customCutTypes", stored);
        if (c.seen)
            env.settings->setStringList("seenBuiltInCutTypes", *c.seen);
        auto store = env.makeStore();
        EXPECT_EQ(canonicals(store->smart().customCutTypes), c.expected) << c.what;
        EXPECT_EQ(store->smart().customCutTypes.mid(0, user.size()), user) << c.what;
        EXPECT_EQ(env.settings->dataValue("customCutTypes") != stored, c.rewritten) << c.what;
        EXPECT_EQ(env.settings->stringListValue("seenBuiltInCutTypes"), builtInNames()) << c.what;
    }
}

TEST(StoreSettings, SettersWriteTheirKeysEvenWhenUnchanged)
{
    TestEnv env;
    auto store = env.makeStore();
    store->preview().smartFixCache().insert("A", "B");
    const auto list = store->smart().customCutTypes;
    // Setting the same list still empties the Smart Rename cache and writes the key.
    store->setCustomCutTypes(list);
    EXPECT_TRUE(store->preview().smartFixCache().isEmpty());
    EXPECT_EQ(SmartRename::decodeCutTypes(*env.settings->dataValue("customCutTypes")), list);

    store->setShowRestoreAll(true);
    store->setAiLang(NameLang::russian);
    store->setSmartRenameIgnoreText("[tag]");
    store->setBatchRuleOrder({BatchRuleKind::insertDate});
    EXPECT_EQ(env.settings->boolValue("showRestoreAll"), true);
    EXPECT_EQ(env.settings->stringValue("aiLang"), "russian");
    EXPECT_EQ(env.settings->stringValue("smartRenameIgnoreText"), "[tag]");
    EXPECT_EQ(env.settings->stringListValue("batchRuleOrder"), QStringList{"insertDate"});

    // An empty template list comes back as the built-in templates on the next launch.
    store->setEmailTemplates({});
    EXPECT_EQ(env.makeStore()->email().emailTemplates, BuiltInEmail::all());
}

TEST(StoreSettings, DateCachesEmptiedOnlyWhenTheItemCountChanges)
{
    TestEnv env;
    auto store = env.makeStore();
    QList<FileItem> three;
    for (const char* name : {"a.mov", "b.mov", "c.mov"})
        three << FileItem::file(env.path(name));
    store->setItems(three);
    store->dates().dateStringCache().insert("k", "v");
    // Reordering the same three items keeps the date string cache. Adding a fourth item empties
    // it.
    std::reverse(three.begin(), three.end());
    store->setItems(three);
    EXPECT_EQ(store->dates().dateStringCache().size(), 1);
    store->editItems([&](QList<FileItem>& items) { items << FileItem::file(env.path("d.mov")); });
    EXPECT_TRUE(store->dates().dateStringCache().isEmpty());
}

TEST(StoreSettings, DamagedSettingsFileIsReported)
{
    TestEnv env;
    // The damaged file is kept under a name starting settings.json.damaged-, and once the launch
    // runs the status says so.
    const QString path = env.makeFile("settings.json", "not json");
    StoreServices services = env.services();
    services.settings = std::make_shared<FileSettings>(path);
    Store store(services);
    LaunchOrder::run(store);
    EXPECT_TRUE(
        store.status().startsWith("The settings could not be read; the file was kept as “settings.json.damaged-"))
        << store.status().toStdString();
}

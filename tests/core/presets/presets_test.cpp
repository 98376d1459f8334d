/*
 * Tests the preset store reached through store->presets(). Rule settings are saved as files named
 * "<name>.gui.json" under support/presets, with unsafe characters in the name replaced by
 * underscores. The tests cover loading, reading, removing, listing in natural order, exporting
 * everything as one bundle, and importing bundles or single files under names that never replace
 * an existing file. Each action leaves a status message, which the tests check in English and,
 * after setLangZh, in Chinese.
 */
#include "model/preset_bundle.h"
#include "platform/lang.h"
#include "presets/presets.h"
#include "test_support.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <gtest/gtest.h>

namespace {
// Builds the file bytes of a preset that differs from the default only by an enabled prefix. Tests
// can then tell where an imported preset came from by its prefixText.
QByteArray presetData(const QString& prefix)
{
    GUIPreset p;
    p.prefixEnabled = true;
    p.prefixText = prefix;
    return QJsonDocument(p.toJson()).toJson();
}
}  // namespace

TEST(Presets, SaveLoadAndReadRoundTrip)
{
    TestEnv env;
    auto store = env.makeStore();
    store->editRules([](RuleSettings& r) { r.suffixEnabled = true, r.suffixText = "_v2"; });
    // The "/" is replaced, so "Dailies/Selects" is stored and listed as "Dailies_Selects".
    EXPECT_TRUE(store->presets().save("Dailies/Selects"));
    EXPECT_EQ(store->status(), "Preset saved: Dailies_Selects.");
    EXPECT_EQ(store->presetNames(), QStringList{"Dailies_Selects"});
    const auto stored = GUIPreset::fromJsonData(readFile(env.path("support/presets/Dailies_Selects.gui.json")));
    ASSERT_TRUE(stored);
    // The stored JSON object is expected to hold 37 keys, so adding or dropping a field in
    // GUIPreset::toJson shows up here.
    EXPECT_EQ(stored->toJson().size(), 37);

    store->editRules([](RuleSettings& r) { r.suffixText = "changed"; });
    EXPECT_TRUE(store->presets().save("Dailies/Selects"));  // replaces without asking
    store->editRules([](RuleSettings& r) { r.suffixText = "other"; });
    store->presets().load("Dailies_Selects");
    EXPECT_EQ(store->rules().suffixText, "changed");
    EXPECT_EQ(store->status(), "Loaded preset: Dailies_Selects.");
    EXPECT_EQ(store->presets().read("Dailies_Selects")->suffixText, "changed");

    store->setLangZh(true);
    // Loading a missing name changes nothing, not even the status. The status is only redrawn in
    // Chinese from the last message, which was the successful load.
    store->presets().load("missing");
    EXPECT_EQ(store->status(), QString::fromUtf8("已载入预设：Dailies_Selects。"));  // nothing happened since
    EXPECT_FALSE(store->presets().read("missing"));
    EXPECT_FALSE(store->presets().save(""));
    // The NUL and the \x01 each become "_", so "Night", NUL, \x01, "Shoot" is saved as
    // "Night__Shoot".
    EXPECT_TRUE(store->presets().save(QString("Night") + QChar(0) + "\x01Shoot"));
    EXPECT_EQ(store->status(), "已保存预设：Night__Shoot。");
}

TEST(Presets, SaveThatCannotWriteSaysSo)
{
    TestEnv env;
    // A plain file where the presets folder should be keeps any preset from being written, so save
    // returns false and says so.
    env.makeFile("support/presets", "a file where the folder should be");
    auto store = env.makeStore();
    EXPECT_FALSE(store->presets().save("Dailies"));
    EXPECT_EQ(store->status(), "Couldn't save preset: Dailies.");
    store->setLangZh(true);
    EXPECT_FALSE(store->presets().save("Dailies"));
    EXPECT_EQ(store->status(), "无法保存预设：Dailies。");
}

TEST(Presets, DeleteReportsOnlyWhatHappened)
{
    TestEnv env;
    auto store = env.makeStore();
    store->presets().save("Keep");
    EXPECT_TRUE(store->presets().remove("Keep"));
    EXPECT_EQ(store->status(), "Deleted preset: Keep.");
    EXPECT_TRUE(store->presetNames().isEmpty());
    // Removing a preset that is already gone still counts as success and reports the deletion.
    EXPECT_TRUE(store->presets().remove("Keep"));  // already gone
    EXPECT_EQ(store->status(), "Deleted preset: Keep.");

    // A folder named like a preset file is listed as the preset "Stuck". It cannot be removed, so
    // remove fails and the name stays listed.
    env.makeFile("support/presets/Stuck.gui.json/inside", "x");  // a folder that can't be removed as a file
    store->presets().refreshNames();
    store->setLangZh(true);
    EXPECT_FALSE(store->presets().remove("Stuck"));
    EXPECT_EQ(store->status(), "无法删除预设：Stuck。");
    EXPECT_EQ(store->presetNames(), QStringList{"Stuck"});
}

TEST(Presets, ListingOrderAndFilter)
{
    TestEnv env;
    // Only names ending in lower-case ".gui.json" are listed, so "notes.json" and "LOUD.GUI.JSON"
    // are skipped. Hidden files are kept, and contents are not checked at this point.
    for (const char* name : {"preset10.gui.json", "Preset2.gui.json", "preset1.gui.json", ".hidden.gui.json",
                             "notes.json", "LOUD.GUI.JSON", "b.gui.json", "B.gui.json"})
        env.makeFile(QString("support/presets/") + name, "{}");
    auto store = env.makeStore();
    EXPECT_TRUE(store->presetNames().isEmpty());  // until the first refresh
    store->presets().refreshNames();
    // Natural order ignores case and compares digit runs as numbers: preset1, Preset2, preset10.
    EXPECT_EQ(store->presetNames(), (QStringList{".hidden", "B", "b", "preset1", "Preset2", "preset10"}));
    TestEnv fresh;
    auto none = fresh.makeStore();
    none->presets().refreshNames();  // a missing folder lists nothing
    EXPECT_TRUE(none->presetNames().isEmpty());
}

TEST(Presets, ExportWritesSortedPrettyBundleOfReadablePresets)
{
    TestEnv env;
    auto store = env.makeStore();
    const QString dest = env.path("Brindlecove Presets.json");
    // exportAll returns an empty string on success and error text otherwise. With no presets it
    // still writes a bundle with its format, version 1 and an empty presets object.
    EXPECT_EQ(store->presets().exportAll(dest), "");
    const auto empty = QJsonDocument::fromJson(readFile(dest)).object();
    EXPECT_EQ(empty.value("format"), "BrindlecovePresets");
    EXPECT_EQ(empty.value("version"), 1);
    EXPECT_EQ(empty.value("presets").toObject(), QJsonObject());

    store->presets().save("Zeta");
    store->presets().save("Alpha");
    // The value 1 for find makes this file unreadable as a preset, so it is left out of the bundle
    // while Alpha and Zeta go in.
    env.makeFile("support/presets/Broken.gui.json", "{\"find\": 1}");
    store->presets().refreshNames();
    EXPECT_EQ(store->presets().exportAll(dest), "");
    const QByteArray text = readFile(dest);
    const auto bundle = PresetBundle::decode(text);
    ASSERT_TRUE(bundle);
    EXPECT_EQ(bundle->presets.keys(), (QStringList{"Alpha", "Zeta"}));
    EXPECT_EQ(bundle->presets.value("Alpha"), store->presets().current());
    // The bundle is indented JSON with keys sorted at every level, as the order of format,
    // presets, caseMode and dateCustomAt shows.
    EXPECT_TRUE(text.startsWith("{\n  \"format\" : \"BrindlecovePresets\",\n  \"presets\" : {\n    \"Alpha\" : {\n"));
    EXPECT_LT(text.indexOf("\"caseMode\""), text.indexOf("\"dateCustomAt\""));

    EXPECT_NE(store->presets().exportAll(env.path("no/such/folder/out.json")), "");
}

TEST(Presets, ImportNamesClashesInTheInterfaceLanguage)
{
    // Run once per interface language, because the names given to clashing imports depend on it.
    for (const bool zh : {false, true}) {
        TestEnv env;
        auto store = env.makeStore();
        store->setLangZh(zh);
        store->presets().save("Dailies");
        PresetBundle bundle;
        bundle.presets.insert("Dailies", *GUIPreset::fromJsonData(presetData("A")));
        bundle.presets.insert("", *GUIPreset::fromJsonData(presetData("B")));
        bundle.presets.insert("a/b", *GUIPreset::fromJsonData(presetData("C")));
        bundle.presets.insert("a_b", *GUIPreset::fromJsonData(presetData("D")));
        const QString source = env.makeFile("bundle.json", bundle.encode());
        const PresetImport result = store->presets().importFrom(source);
        EXPECT_EQ(result.failure, PresetImport::Failure::none);
        EXPECT_EQ(result.imported, 4);
        // The English suffix starts with a space, while the Chinese one in full-width brackets
        // does not. A preset whose bundle name is empty is named "Imported" or "导入".
        const QString imported = zh ? "(导入)" : " (imported)";
        const QString empty = zh ? "导入" : "Imported";
        EXPECT_EQ(QSet<QString>(store->presetNames().begin(), store->presetNames().end()),
                  (QSet<QString>{"Dailies", "Dailies" + imported, empty, "a_b", "a_b" + imported}));
        EXPECT_EQ(store->presets().read("Dailies" + imported)->prefixText, "A");
        // "a/b" is stored as "a_b". Because it sorts before "a_b" in the bundle it takes the plain
        // name, and the real "a_b" gets the suffix.
        EXPECT_EQ(store->presets().read("a_b")->prefixText, "C");  // "a/b" sorts first
        EXPECT_EQ(store->presets().read("a_b" + imported)->prefixText, "D");
        EXPECT_EQ(store->presets().read("Dailies")->prefixText, "");

        // Importing the same bundle again appends a second suffix, because "Dailies (imported)" is
        // taken as well.
        EXPECT_EQ(store->presets().importFrom(source).failure, PresetImport::Failure::none);
        EXPECT_TRUE(store->presetNames().contains("Dailies" + imported + imported));
    }
}

TEST(Presets, ImportNeverReplacesAFileTheListMissed)
{
    TestEnv env;
    auto store = env.makeStore();
    // The names are listed before the file appears, so only the file system shows the clash.
    // Import must still pick "Night (imported)" and leave "mine" untouched.
    store->presets().refreshNames();
    const QString existing = env.makeFile("support/presets/Night.gui.json", presetData("mine"));
    const QString source = env.makeFile("in/Night.gui.json", presetData("theirs"));
    EXPECT_EQ(store->presets().importFrom(source).imported, 1);
    EXPECT_EQ(readFile(existing), presetData("mine"));
    EXPECT_EQ(store->presets().read("Night (imported)")->prefixText, "theirs");
}

TEST(Presets, ImportSingleFilesAndFailures)
{
    TestEnv env;
    auto store = env.makeStore();
    // A single file is imported under its file name, with ".gui.json" or ".json" removed.
    EXPECT_EQ(store->presets().importFrom(env.makeFile("Night.gui.json", presetData("n"))).imported, 1);
    EXPECT_EQ(store->presets().importFrom(env.makeFile("Dailies.json", presetData("d"))).imported, 1);
    EXPECT_EQ(store->presetNames(), (QStringList{"Dailies", "Night"}));

    QJsonObject other = QJsonDocument::fromJson(PresetBundle().encode()).object();
    other.insert("format", "SomethingElse");
    const struct {
        const char* file;
        QByteArray data;
    } bad[] = {
        {"other.json", QJsonDocument(other).toJson()},
        {"text.json", "just some text"},
        {"partial.json", "{\"format\":\"BrindlecovePresets\",\"presets\":{}}"},
        {"huge-version.json", "{\"format\":\"BrindlecovePresets\",\"version\":1e300,\"presets\":{}}"},
        {"broken.json", "{\"format\":\"BrindlecovePresets\",\"version\":1,\"presets\":{\"x\":{\"find\":1}}}"},
    };
    // A wrong format, plain text, a missing or oversized version, and a preset with a wrong field
    // type are all rejected as notPresets, and none of them adds a name.
    for (const auto& b : bad)
        EXPECT_EQ(store->presets().importFrom(env.makeFile(b.file, b.data)).failure, PresetImport::Failure::notPresets)
            << b.file;
    EXPECT_EQ(store->presets().importFrom(env.path("missing.json")).failure, PresetImport::Failure::unreadable);
    EXPECT_EQ(store->presetNames(), (QStringList{"Dailies", "Night"}));

    const QString empty = env.makeFile("empty.json", PresetBundle().encode());
    const PresetImport none = store->presets().importFrom(empty);
    EXPECT_EQ(none.failure, PresetImport::Failure::none);
    EXPECT_EQ(none.imported, 0);
}

TEST(Presets, ImportStoppedByAFailedWriteKeepsAndListsWhatWasWritten)
{
    TestEnv env;
    auto store = env.makeStore();
    PresetBundle bundle;
    bundle.presets.insert("A", *GUIPreset::fromJsonData(presetData("a")));
    // Bundle keys are written in order A, the 300-character name, then C. The long name fails to
    // write, so the import stops there: A stays, C is never written, imported is 1 of total 3.
    bundle.presets.insert(QString(300, u'B'), *GUIPreset::fromJsonData(presetData("b")));  // no file system takes it
    bundle.presets.insert("C", *GUIPreset::fromJsonData(presetData("c")));
    const PresetImport result = store->presets().importFrom(env.makeFile("bundle.json", bundle.encode()));
    EXPECT_EQ(result.failure, PresetImport::Failure::notSaved);
    EXPECT_FALSE(result.error.isEmpty());
    EXPECT_EQ(result.imported, 1);
    EXPECT_EQ(result.total, 3);
    EXPECT_EQ(store->presetNames(), QStringList{"A"});
}

TEST(Presets, LoadingAPresetWhoseFileCannotBeReadSaysSo)
{
    const struct {
        const char* what;
        bool folder;
        QByteArray data;
    } cases[] = {
        {"not JSON", false, "\x01garbage"},
        {"JSON but not a rule set", false, "{\"format\":\"BrindlecovePresets\"}"},
        {"a folder in its place", true, {}},
    };
    // For every kind of unreadable file the name is still listed. Loading it reports the failure
    // and keeps the current rules.
    for (const auto& c : cases) {
        TestEnv env;
        auto store = env.makeStore();
        store->editRules([](RuleSettings& r) { r.suffixText = "kept"; });
        if (c.folder)
            QDir().mkpath(env.path("support/presets/Night.gui.json"));
        else
            env.makeFile("support/presets/Night.gui.json", c.data);
        store->presets().refreshNames();
        ASSERT_EQ(store->presetNames(), QStringList{"Night"}) << c.what;
        store->presets().load("Night");
        EXPECT_EQ(store->status(), "Couldn't load preset: Night (its file could not be read).") << c.what;
        EXPECT_EQ(store->rules().suffixText, "kept") << c.what;
        store->setLangZh(true);
        store->presets().load("Night");
        EXPECT_EQ(store->status(), "无法载入预设：Night（无法读取其文件）。") << c.what;
    }
}

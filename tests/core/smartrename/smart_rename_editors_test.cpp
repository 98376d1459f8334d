// Taught word splits, the cut type table and the naming layout as their editors change them.
#include "platform/settings.h"
#include "preview/name_preview.h"
#include "root/store.h"
#include "smartrename/smart_fix.h"
#include "smartrename/smart_rename_editors.h"
#include "smartrename/smart_rename_run.h"
#include "test_support.h"

#include <gtest/gtest.h>

namespace {

using Kind = SmartRename::CustomNamingConfig::SectionKind;

class SmartEditorsTest : public ::testing::Test {
protected:
    void SetUp() override { store = env.makeStore(); }
    SmartRenameEditors& editors() { return store->smartEditors(); }
    const SmartSettings& smart() { return store->smart(); }
    // Plants a stale entry so that a later cacheEmptied() proves the edit cleared the smart-fix
    // cache, rather than the cache simply never having been filled.
    void poisonCache() { store->preview().smartFixCache().insert("stem", "stale"); }
    bool cacheEmptied() { return store->preview().smartFixCache().isEmpty(); }

    TestEnv env;
    std::unique_ptr<Store> store;
};

// The key is trimmed (the ideographic space included), upper-cased and has ß folded to SS, but
// keeps inner spaces. The split is made on runs of spaces only, so "Stra\tße" stays one word.
TEST(SmartTeachText, KeysAndSplitWords)
{
    const struct {
        QString word, splitAs, key;
        QStringList words;
    } cases[] = {
        {" immortalgame\t", "Immortal  Game", "IMMORTALGAME", {"Immortal", "Game"}},
        {QString("\u3000straße "), "Stra\tße", "STRASSE", {"Stra\tße"}},
        {"IMMORTAL GAME", " Immortalgame ", "IMMORTAL GAME", {"Immortalgame"}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(SmartRename::taughtWordKey(c.word), c.key);
        EXPECT_EQ(SmartRename::taughtSplitWords(c.splitAs), c.words);
        EXPECT_TRUE(SmartRename::canTeach(c.word, c.splitAs));
    }
    // Teaching is refused when either the word or its split is blank after trimming.
    EXPECT_FALSE(SmartRename::canTeach(" \t", "Immortal Game"));
    EXPECT_FALSE(SmartRename::canTeach("IMMORTALGAME", "   "));
}

TEST_F(SmartEditorsTest, TeachingReplacesForgettingRemovesAndRecognitionFollows)
{
    // Recognising first gives a spot name to compare against once the word is taught and then
    // forgotten.
    store->setSmartRenameInputText("ABC_zorblax_V1");
    store->smartRun().recognize();
    const QString before = smart().smartRenameRows.first().spotName;

    poisonCache();
    EXPECT_TRUE(editors().teachWord(" zorblax ", "Zor  Blax"));
    EXPECT_TRUE(cacheEmptied());
    EXPECT_EQ(smart().learnedWordSplits, (QMap<QString, QStringList>{{"ZORBLAX", {"Zor", "Blax"}}}));
    // The recognised spot name joins the taught words, so it changes as soon as the split is
    // stored.
    EXPECT_EQ(smart().smartRenameRows.first().spotName, "ZorBlax");
    EXPECT_NE(before, "ZorBlax");

    // "ZorBlax" folds to the same key ZORBLAX, so this replaces the first split instead of adding
    // a second entry.
    EXPECT_TRUE(editors().teachWord("ZorBlax", "Zorb Lax"));
    EXPECT_EQ(smart().learnedWordSplits, (QMap<QString, QStringList>{{"ZORBLAX", {"Zorb", "Lax"}}}));
    // A second store made from the same env reads the saved settings, so matching it shows the
    // split was persisted.
    EXPECT_EQ(env.makeStore()->smart().learnedWordSplits, smart().learnedWordSplits);
    // A refused teach returns false and leaves the map as it was.
    EXPECT_FALSE(editors().teachWord("other", "  "));
    EXPECT_EQ(smart().learnedWordSplits.size(), 1);

    // Words are forgotten by their folded key, and recognition falls back to the untaught spot
    // name.
    editors().forgetWord("ZORBLAX");
    EXPECT_TRUE(smart().learnedWordSplits.isEmpty());
    EXPECT_EQ(smart().smartRenameRows.first().spotName, before);
    EXPECT_TRUE(env.makeStore()->smart().learnedWordSplits.isEmpty());
}

// Parsing splits on commas, trims each part, drops empty parts, upper-cases and folds ß, and keeps
// duplicates in the order typed.
TEST(SmartCutTypeText, VariantsAreNormalisedWhenStored)
{
    const struct {
        QString typed;
        QStringList stored;
    } cases[] = {
        {"sizzle ,  szl,,", {"SIZZLE", "SZL"}},
        {" , ,\t,", {}},
        {"szl, szl", {"SZL", "SZL"}},
        {"straße", {"STRASSE"}},
        {"SIZZLE, ", {"SIZZLE"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SmartRename::parseCutTypeVariants(c.typed), c.stored) << c.typed.toStdString();
    // Variants are joined with ", ", and a default cut type yields an empty string.
    EXPECT_EQ(SmartRename::cutTypeVariantsText({QUuid(), "Sizzle", {"SIZZLE", "SZL"}}), "SIZZLE, SZL");
    EXPECT_EQ(SmartRename::cutTypeVariantsText({}), "");
}

TEST_F(SmartEditorsTest, CutTypesMatchByVariantHigherRowFirstAndOutliveARestart)
{
    // Runs the custom-style fix with whatever cut types and layout the store holds at the moment
    // of the call.
    const auto cutTypeOf = [&](const QString& name) {
        return SmartRename::smartFix(name, SmartRenameStyle::custom, smart().customCutTypes, smart().customNamingConfig,
                                     {})
            .cutType.value_or(QString());
    };
    // Starts from the built-in table, whose first row is Trlr and which has a Sizzle row listing
    // SZL.
    editors().resetCutTypes();
    editors().addCutType();
    const QUuid added = smart().customCutTypes.last().id;
    editors().setCutTypeName(added, " Lift Spot ");
    EXPECT_EQ(cutTypeOf("ABC_Spot_Lift_V1"), "");  // a name alone matches nothing
    poisonCache();
    editors().setCutTypeVariants(added, "lift, szl");
    EXPECT_TRUE(cacheEmptied());
    // The canonical name is stored untrimmed; only the layout strips its spaces when writing it.
    EXPECT_EQ(smart().customCutTypes.last().canonical, " Lift Spot ");
    EXPECT_EQ(cutTypeOf("ABC_Spot_Lift_V1"), "LiftSpot");  // as the layout writes " Lift Spot "
    EXPECT_EQ(cutTypeOf("ABC_Spot_SZL_V1"), "Sizzle");     // the built-in row stands higher

    const QUuid trailer = smart().customCutTypes.first().id;
    editors().deleteCutType(trailer);
    const QList<SmartRename::CutType> edited = smart().customCutTypes;
    EXPECT_EQ(env.makeStore()->smart().customCutTypes, edited);  // the deleted built-in stays deleted

    poisonCache();
    editors().resetCutTypes();
    EXPECT_TRUE(cacheEmptied());
    // Reset restores all 11 built-in rows, including the one deleted above.
    ASSERT_EQ(smart().customCutTypes.size(), 11);
    EXPECT_EQ(smart().customCutTypes.first().canonical, "Trlr");
    EXPECT_EQ(env.makeStore()->smart().customCutTypes, smart().customCutTypes);
}

TEST_F(SmartEditorsTest, SectionChipsMove)
{
    // Going by the first case, the default order is code, spotName, cutType, timing, version.
    const QList<Kind> def = SmartRename::CustomNamingConfig::allSections();
    // The dropped chips are removed and then inserted, in the order given, at the index the target
    // held. Example: dropping code onto cutType (index 2) leaves spotName, cutType, timing,
    // version, and inserting at 2 gives spotName, cutType, code.
    const struct {
        QStringList dropped;
        Kind target;
        std::optional<QList<Kind>> order;
    } cases[] = {
        {{"cutType"}, Kind::code, QList{Kind::cutType, Kind::code, Kind::spotName, Kind::timing, Kind::version}},
        {{"code"}, Kind::cutType, QList{Kind::spotName, Kind::cutType, Kind::code, Kind::timing, Kind::version}},
        {{"version", "code"},
         Kind::code,
         QList{Kind::version, Kind::code, Kind::spotName, Kind::cutType, Kind::timing}},
        {{"code"}, Kind::code, std::nullopt},
        {{}, Kind::code, std::nullopt},
        {{"Code"}, Kind::timing, std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SmartRename::movedSection(def, c.dropped, c.target), c.order) << c.dropped.join(',').toStdString();
    // A dropped kind that is absent from the order also yields no move.
    EXPECT_FALSE(SmartRename::movedSection({Kind::code, Kind::version}, {"timing"}, Kind::code));

    SmartRename::CustomNamingConfig config;
    config.separator = " - ";
    config.versionPrefix = "";
    editors().setNamingConfig(config);
    EXPECT_FALSE(editors().moveSection({"code"}, Kind::code));
    // A successful move returns true and is saved at once.
    EXPECT_TRUE(editors().moveSection({"version"}, Kind::code));
    EXPECT_EQ(env.makeStore()->smart().customNamingConfig.sectionOrder.first(), Kind::version);
    poisonCache();
    // Resetting the section order restores only the order; the separator and the empty version
    // prefix set above survive, in memory and on disk.
    editors().resetSectionOrder();
    EXPECT_TRUE(cacheEmptied());
    config.sectionOrder = def;
    EXPECT_EQ(smart().customNamingConfig, config);
    EXPECT_EQ(env.makeStore()->smart().customNamingConfig, config);
}

}  // namespace

// Names and settings no screen would produce but a pasted list, a preset file or a broken
// file system can: every entry point must return a name, never crash or hang.
#include "model/name_validation.h"
#include "model/rule_engine.h"
#include "preview/name_preview.h"
#include "smartrename/smart_rename_clean.h"
#include "smartrename/smart_rename_recognize.h"
#include "test_support.h"

#include <climits>
#include <gtest/gtest.h>

namespace {

const QChar kLoneHigh(char16_t(0xD800));
const QChar kLoneLow(char16_t(0xDC00));

QStringList hostileStems()
{
    return {QString(),
            QString(kLoneHigh),
            QString(kLoneLow) + "abc",
            "A001_C002" + QString(kLoneHigh),
            QString(kLoneHigh) + "'quoted" + QString(kLoneLow) + "' name_V2",
            "\u201C\u200B\u201D",
            "%",
            "%%" + QString(kLoneHigh),
            QString(300, u'x') + "_V" + QString(40, u'9'),
            QString(1000, u'_'),
            "V" + QString(kLoneHigh) + "REV" + QString(kLoneLow)};
}

// Every rule is switched on with limits at INT_MAX or INT_MIN, and each hostile stem runs through
// all rule kinds at index 0 and INT_MAX with a count of INT_MAX; this shows the engine neither
// crashes nor overflows.
TEST(HostileInput, EveryRuleOnWithExtremeNumbers)
{
    RuleSettings r;
    r.findEnabled = true;
    r.useRegex = true;
    r.find = "^(.)";
    // The replacement mixes a real group, a group number far past any group in the pattern, a hash
    // and a trailing lone backslash.
    r.replace = "$1$99#\\";
    r.delBeforeEnabled = true;
    r.delBefore = QString(kLoneLow);
    r.caseMode = CaseMode::title;
    r.truncEnabled = true;
    r.keepN = INT_MAX;
    r.keepSide = KeepSide::last;
    r.numberEnabled = true;
    r.numStart = INT_MAX;
    r.numPad = INT_MAX;
    r.numPos = NumberPosition::custom;
    r.numCustomAt = INT_MIN;
    r.numDir = NumberDir::desc;
    r.dateEnabled = true;
    r.datePos = NumberPosition::custom;
    r.dateCustomAt = INT_MAX;
    const auto kinds = allCases<BatchRuleKind>();
    // applyRules takes its order as a QList, so the full list of kinds from allCases is copied
    // into one.
    const QList<BatchRuleKind> order(kinds.begin(), kinds.end());
    for (const QString& stem : hostileStems()) {
        for (int index : {0, INT_MAX}) {
            const QString out = applyRules(r, stem, index, INT_MAX, "2024", order);
            // A null result is accepted only when the stem itself is empty or null.
            EXPECT_FALSE(out.isNull() && !stem.isEmpty());
        }
    }
    r.numFormat = NumberFormat::upper;
    r.numStart = INT_MIN;
    EXPECT_EQ(sequenceNumberText(r, INT_MAX, 0), "A");  // INT_MIN + INT_MAX - 1 is below 1
    r.numDir = NumberDir::asc;
    // Ascending from INT_MIN at index 0 also falls below 1, and it gives the same first letter.
    EXPECT_EQ(sequenceNumberText(r, 0, 0), "A");
}

TEST(HostileInput, SmartRenameAndTemplatesOnBrokenText)
{
    for (const QString& stem : hostileStems()) {
        // Only a return is checked. Each style runs once with the default cut types and once with
        // empty sets and the last flag true.
        const QString cleaned = SmartRename::cleanInput(stem);
        for (SmartRenameStyle style : allCases<SmartRenameStyle>()) {
            SmartRename::correct(cleaned, style, SmartRename::defaultCutTypes(), {}, {}, false);
            SmartRename::correct(cleaned, style, {}, {}, {}, true);
        }
        SmartRename::splitExtension(stem + "." + QString(kLoneHigh));
        SmartRename::removeIgnoredTags(stem, SmartRename::parseIgnoreTags(stem + ",," + QString(kLoneLow)));
        // The map holds an empty key beside "clip". The lone surrogate follows the placeholder
        // name directly.
        const TemplateExpansion t = expandTemplate(stem + "%clip" + QString(kLoneHigh), {{"clip", stem}, {"", "x"}});
        // The stem is literal text at the front of the template, so it must come through whatever
        // happens to the placeholder.
        EXPECT_TRUE(t.text.contains(stem));
        validateNewName(stem, stem);
    }
}

TEST(HostileInput, StorePreviewOfBrokenNames)
{
    TestEnv env;
    auto store = env.makeStore();
    QList<FileItem> items;
    for (const QString& stem : hostileStems())
        items << FileItem::file(env.path(stem.isEmpty() ? QStringLiteral("plain") : stem) + ".mov");
    store->setItems(items);
    store->editRules([](RuleSettings& r) {
        r.findEnabled = true;
        r.useRegex = true;
        r.find = "((a+)+)+$";  // runaway on long runs: given up, the names stay
        r.numberEnabled = true;
        // Descending from INT_MAX gives the first item a value above the int range, so the text
        // must be built in a wider type.
        r.numStart = INT_MAX;
        r.numDir = NumberDir::desc;
    });
    store->editSections([](NameSections& s) {
        s.smartRenameEnabled = true;
        s.extEnabled = true;
        s.extText = QString(kLoneHigh);
    });
    // A name the regex gives up on keeps its old stem, so no preview may come back empty.
    for (int i = 0; i < store->items().size(); ++i)
        EXPECT_FALSE(store->preview().newName(store->items().at(i), i, {}).isEmpty());
    // Only a return is checked, here with no other names to clash against.
    store->preview().conflictReasons({});
    store->editSections([](NameSections& s) {
        s.templateEnabled = true;
        s.templateText = "%";
    });
    // A template of a single "%" opens no placeholder and must come out as literal text at the
    // front.
    EXPECT_EQ(store->preview().newName(store->items().at(0), 0, {}).left(1), "%");
}

}  // namespace

/*
 * Tests GUIPreset, the JSON form of the rename settings. The cases cover strict decoding of
 * required keys and types, and how absent optional fields stay absent. They also cover how a store
 * publishes its rules and sections into current() and applies a preset back, the one-line summary
 * in English and Chinese, and the labels and raw values of the rule enums. LangGuard sets Lang for
 * one scope and always restores English, so a failing check cannot leave later tests in Chinese.
 */
#include "model/gui_preset.h"
#include "platform/lang.h"
#include "presets/presets.h"
#include "preview/name_preview.h"
#include "test_support.h"

#include <QJsonDocument>
#include <gtest/gtest.h>

namespace {
struct LangGuard {
    // The destructor resets to English rather than to the prior setting.
    explicit LangGuard(bool zh) { Lang::setZh(zh); }
    ~LangGuard() { Lang::setZh(false); }
};

// A default-constructed preset serialises to exactly the required keys, the baseline each case
// edits.
QJsonObject minimalPresetJson()
{
    GUIPreset p;
    return p.toJson();  // optionals absent: the 24 required keys only
}
}  // namespace

TEST(GUIPresetDecode, RequiredKeysAndTypesAreStrict)
{
    ASSERT_TRUE(GUIPreset::fromJson(minimalPresetJson()));
    struct Case {
        const char* key;
        QJsonValue value;  // undefined: remove the key
        bool decodes;
    };
    // Numbers must be whole and fit in int: 2.5, 1e300 and 2147483648 (one past the int maximum)
    // are refused, while the int minimum is accepted. Null is refused for the required find but
    // means absent for the optional numFormat, whereas a wrong type there is refused. Unknown keys
    // are ignored.
    const Case cases[] = {
        {"keepN", QJsonValue(QJsonValue::Undefined), false},
        {"keepN", "5", false},
        {"keepN", 2.5, false},
        {"keepN", 1e300, false},  // far outside Int: refused, never converted
        {"keepN", -1e300, false},
        {"keepN", 2147483648.0, false},
        {"numStart", -2147483648.0, true},
        {"find", QJsonValue(QJsonValue::Null), false},
        {"findEnabled", 1, false},
        {"numFormat", QJsonValue(QJsonValue::Null), true},
        {"numFormat", 3, false},
        {"dateEnabled", "yes", false},
        {"dateCustomAt", 4, true},
        {"numPos", "sideways", true},  // raw values are checked where the rule set is used
        {"somethingNew", 1, true},
    };
    for (const Case& c : cases) {
        // A fresh minimal object for each case, so only one key differs from a valid preset.
        QJsonObject o = minimalPresetJson();
        if (c.value.isUndefined())
            o.remove(c.key);
        else
            o.insert(c.key, c.value);
        EXPECT_EQ(GUIPreset::fromJson(o).has_value(), c.decodes) << c.key;
    }
    // Top-level JSON that is not an object is refused, and so is malformed text.
    EXPECT_FALSE(GUIPreset::fromJsonData("[1]"));
    EXPECT_FALSE(GUIPreset::fromJsonData("{"));
}

TEST(GUIPresetDecode, AbsentOptionalsStayAbsentAndAreNotWritten)
{
    const auto p = GUIPreset::fromJson(minimalPresetJson());
    ASSERT_TRUE(p);
    EXPECT_FALSE(p->dateEnabled);
    EXPECT_FALSE(p->extText);
    // Absent optionals are not written back, so the size stays at the required 24.
    EXPECT_EQ(p->toJson().size(), 24);
    EXPECT_FALSE(p->toJson().contains("numFormat"));
}

TEST(GUIPresetStore, CurrentPresetOfDefaultsCarriesAll37Keys)
{
    TestEnv env;
    const QJsonObject o = env.makeStore()->presets().current().toJson();
    // 37 keys, 13 more than the minimal form, because a store's current preset fills every
    // optional field.
    EXPECT_EQ(o.size(), 37);
    const std::pair<const char*, const char*> texts[] = {
        {"caseMode", "none"},         {"keepSide", "first"}, {"spaceMode", "none"},     {"numPos", "suffix"},
        {"numFormat", "digit"},       {"numDir", "asc"},     {"dateSource", "capture"}, {"datePos", "prefix"},
        {"dateFormat", "yyyy-MM-dd"}, {"numSep", "_"},       {"dateSep", "_"},          {"extText", ""}};
    for (const auto& [key, value] : texts)
        EXPECT_EQ(o.value(key).toString(), value) << key;
    EXPECT_EQ(o.value("keepN").toInt(), 5);
    // Compared with QJsonValue(false), so the value must be a JSON boolean, not merely falsy.
    EXPECT_EQ(o.value("delBeforeIncl"), QJsonValue(false));
}

TEST(GUIPresetStore, ApplyRoundTripsEveryField)
{
    TestEnv env;
    auto store = env.makeStore();
    store->editRules([](RuleSettings& r) {
        r.findEnabled = true, r.find = "a", r.replace = "b", r.delAfterIncl = true;
        r.caseMode = CaseMode::title, r.keepSide = KeepSide::last, r.keepN = 9;
        r.spaceMode = SpaceMode::collapse, r.numPos = NumberPosition::custom;
        r.numFormat = NumberFormat::lower, r.numDir = NumberDir::desc, r.numCustomAt = 3;
        r.dateEnabled = true, r.dateSource = DateSource::modified, r.datePos = NumberPosition::renumber;
        r.dateCustomAt = 7;
    });
    store->editSections([](NameSections& s) { s.extEnabled = true, s.extText = "mov"; });
    const GUIPreset saved = store->presets().current();
    // A second store with its own env starts from defaults, so equality shows every field came
    // from the applied preset.
    auto other = TestEnv().makeStore();
    other->presets().apply(saved);
    EXPECT_EQ(other->presets().current(), saved);
    EXPECT_EQ(other->rules().dateSource, DateSource::modified);
    EXPECT_EQ(other->sections().extText, "mov");
}

// Older files lack the date and extension fields: the user's current ones stay. Other later
// fields reset to their defaults; unknown raw values fall back per field.
TEST(GUIPresetStore, ApplyKeepsAbsentDateAndExtensionFields)
{
    TestEnv env;
    auto store = env.makeStore();
    store->editRules([](RuleSettings& r) {
        r.dateEnabled = true, r.dateSource = DateSource::created, r.datePos = NumberPosition::replace;
        r.dateFormat = "yyMMdd", r.delBeforeIncl = true, r.numFormat = NumberFormat::upper;
        r.numDir = NumberDir::desc, r.numCustomAt = 4;
    });
    store->editSections([](NameSections& s) { s.extEnabled = true, s.extText = "mxf"; });

    auto p = GUIPreset::fromJson(minimalPresetJson());
    ASSERT_TRUE(p);
    // Raw values are matched case-sensitively, so "LAST" and "UPPER" are unknown, just like
    // "sideways" and "exif".
    p->keepSide = "LAST";
    p->numPos = "sideways";
    p->caseMode = "UPPER";
    p->datePos = "sideways";
    p->dateSource = "exif";
    store->presets().apply(*p);

    const RuleSettings& r = store->rules();
    EXPECT_TRUE(r.dateEnabled);
    EXPECT_EQ(r.dateSource, DateSource::created);
    EXPECT_EQ(r.datePos, NumberPosition::replace);
    EXPECT_EQ(r.dateFormat, "yyMMdd");
    EXPECT_TRUE(store->sections().extEnabled);
    EXPECT_EQ(store->sections().extText, "mxf");
    // These fields were set to non-defaults above, so these checks show an actual reset.
    EXPECT_FALSE(r.delBeforeIncl);
    EXPECT_EQ(r.numFormat, NumberFormat::digit);
    EXPECT_EQ(r.numDir, NumberDir::asc);
    EXPECT_EQ(r.numCustomAt, 0);
    // Unknown raw values fall back to first, suffix and none.
    EXPECT_EQ(r.keepSide, KeepSide::first);
    EXPECT_EQ(r.numPos, NumberPosition::suffix);
    EXPECT_EQ(r.caseMode, CaseMode::none);
}

// Each edit publishes at once: current() and the preview engine see the new prefix without any
// extra call.
TEST(GUIPresetStore, EngineAndStoredFormFollowEveryPublish)
{
    TestEnv env;
    auto store = env.makeStore();
    EXPECT_EQ(store->presets().current().prefixText, "");
    store->editRules([](RuleSettings& r) { r.prefixEnabled = true, r.prefixText = "A_"; });
    EXPECT_EQ(store->presets().current().prefixText, "A_");
    EXPECT_EQ(store->preview().applyBatchRules("x", 0, {}), "A_x");
    store->editSections([](NameSections& s) { s.extText = "wav"; });
    EXPECT_EQ(store->presets().current().extText, "wav");
}

TEST(GUIPresetSummary, PiecesInBothLanguages)
{
    // Builds a default preset and lets one lambda set the fields under test.
    auto with = [](auto f) {
        GUIPreset p;
        f(p);
        return p;
    };
    struct Case {
        GUIPreset preset;
        const char* en;
        const char* zh;
    };
    // A keep count of 0 and an empty find add no piece. Raw values such as "title" and "hyphen"
    // appear untranslated in both languages. An extension text of only spaces and a dot counts as
    // removal. An unknown caseMode and spaceMode "none" add nothing.
    const Case cases[] = {
        {with([](GUIPreset&) {}), "", ""},
        {with([](GUIPreset& p) { p.findEnabled = true, p.find = "a", p.replace = "b", p.numberEnabled = true; }),
         "a → b · numbering", "a → b · 编号"},
        {with([](GUIPreset& p) { p.truncEnabled = true, p.keepN = 0; }), "", ""},
        {with([](GUIPreset& p) { p.truncEnabled = true, p.keepN = 3, p.keepSide = "last"; }), "keep 3 last",
         "保留 3 个（last）"},
        {with([](GUIPreset& p) { p.caseMode = "title", p.spaceMode = "hyphen"; }), "case: title · spaces: hyphen",
         "大小写：title · 空格：hyphen"},
        {with([](GUIPreset& p) {
             p.delBeforeEnabled = true, p.delBefore = "x", p.delAfterEnabled = true, p.delAfter = "y";
             p.removeEnabled = true, p.removeStr = "z", p.findEnabled = true;  // find empty: no piece
         }),
         "del before x · del after y · remove z", "删除之前 x · 删除之后 y · 移除 z"},
        {with([](GUIPreset& p) {
             p.prefixEnabled = true, p.prefixText = "P", p.suffixEnabled = true, p.suffixText = "S";
             p.dateEnabled = true, p.extEnabled = true;
         }),
         "prefix P · suffix S · date · extension removed", "前缀 P · 后缀 S · 日期 · 去掉扩展名"},
        {with([](GUIPreset& p) { p.extEnabled = true, p.extText = " . "; }), "extension removed", "去掉扩展名"},
        {with([](GUIPreset& p) { p.extEnabled = true, p.extText = ".mxf"; }), "extension → .mxf", "扩展名 → .mxf"},
        {with([](GUIPreset& p) { p.caseMode = "UPPER", p.spaceMode = "none", p.dateEnabled = false; }), "", ""},
    };
    for (const Case& c : cases) {
        {
            LangGuard en(false);
            EXPECT_EQ(c.preset.summary(), QString::fromUtf8(c.en));
        }
        LangGuard zh(true);
        EXPECT_EQ(c.preset.summary(), QString::fromUtf8(c.zh));
    }
}

TEST(RuleEnums, LabelsInBothLanguages)
{
    struct Case {
        // A plain function pointer, which each captureless lambda converts to.
        QString (*read)();
        const char* en;
        const char* zh;
    };
    const Case cases[] = {
        {[] { return label(CaseMode::none); }, "—", "—"},
        {[] { return label(CaseMode::title); }, "Title Case", "首字母大写"},
        {[] { return label(KeepSide::last); }, "Last", "后"},
        {[] { return label(SpaceMode::underscore); }, "→ _", "→ _"},
        {[] { return label(SpaceMode::collapse); }, "collapse", "合并"},
        {[] { return label(NumberPosition::renumber); }, "Renumber existing", "重新编号（替换原数字）"},
        {[] { return label(NumberPosition::custom); }, "At position…", "指定位置…"},
        {[] { return label(NumberFormat::upper); }, "A, B, C", "A, B, C"},
        {[] { return label(NumberDir::desc); }, "Descending", "倒序"},
        {[] { return label(DateSource::capture); }, "Capture/creation", "拍摄/创建"},
        {[] { return label(DateSource::created); }, "File created", "文件创建时间"},
        {[] { return label(NameLang::automatic); }, "Auto (content)", "自动（按内容）"},
        {[] { return label(NameLang::tchinese); }, "繁體中文", "繁體中文"},
        {[] { return label(NameLang::portuguese); }, "Português", "Português"},
    };
    for (const Case& c : cases) {
        {
            LangGuard en(false);
            EXPECT_EQ(c.read(), QString::fromUtf8(c.en));
        }
        LangGuard zh(true);
        EXPECT_EQ(c.read(), QString::fromUtf8(c.zh));
    }
    // Every NameLang survives a round trip through its raw value.
    for (NameLang lang : allCases<NameLang>())
        EXPECT_EQ(lookupRawValue<NameLang>(rawValue(lang)), lang);
    EXPECT_EQ(rawValue(NameLang::automatic), "auto");
    EXPECT_EQ(promptName(NameLang::automatic), "");
    EXPECT_EQ(promptName(NameLang::schinese), "Simplified Chinese");
    EXPECT_EQ(promptName(NameLang::russian), "Russian");
    // "EMAIL" is the raw value of email; the lowercase form is not found.
    EXPECT_EQ(lookupRawValue<SmartRenameStyle>("EMAIL"), SmartRenameStyle::email);
    EXPECT_EQ(lookupRawValue<SmartRenameStyle>("email"), std::nullopt);
}

/*
 * These table-driven tests check the stem rules and the sequence numbering. Each RuleCase holds a
 * setter that fills a GUIPreset in its stored, string-valued form, and typed() turns that preset
 * into RuleSettings. applyRules then runs the kinds in the case's order on the stem, using the
 * case's index, count and date. NumberTable works the same way but calls only sequenceNumberText.
 * Separate tests cover the letter numbering, the 255-character pad limit, regex timeouts, the
 * regex cache bound and how the new extension is cleaned.
 */
#include "model/gui_preset.h"
#include "model/regex_replace.h"
#include "model/rule_engine.h"
#include "test_support.h"

#include <QElapsedTimer>
#include <functional>
#include <gtest/gtest.h>

namespace {

using K = BatchRuleKind;
// These are all eleven kinds, each listed once. A RuleCase uses this order unless it names its
// own.
const QList<BatchRuleKind> kAllInOrder{K::findReplace, K::deleteBefore,     K::deleteAfter, K::remove,
                                       K::caseRule,    K::truncate,         K::whitespace,  K::prefix,
                                       K::suffix,      K::sequentialNumber, K::insertDate};

// Table cases are written in the stored form, so that raw values this version does not know are
// covered on their way to the engine too.
RuleSettings typed(const GUIPreset& p)
{
    RuleSettings r;
    // Raw strings that are not recognised fall back to a default here. "Upper", "LAST", "middle"
    // and "DESC" in the tables show that fallback.
    p.applyTo(r);
    return r;
}

// Cases are built by position, so a case that needs its own order must also give index, count and
// date. By default a case is the first of one item and has no date.
struct RuleCase {
    const char* label;
    std::function<void(GUIPreset&)> set;
    QString stem;
    QString expected;
    int index = 0;
    int count = 1;
    QString date = {};
    QList<BatchRuleKind> order = kAllInOrder;
};

// gtest uses this overload to name a failing parameter by its label instead of dumping its bytes.
void PrintTo(const RuleCase& c, std::ostream* os)
{
    *os << c.label;
}

class RuleTable : public testing::TestWithParam<RuleCase> {};

TEST_P(RuleTable, GivesExpectedStem)
{
    const RuleCase& c = GetParam();
    GUIPreset p;
    c.set(p);
    EXPECT_EQ(applyRules(typed(p), c.stem, c.index, c.count, c.date, c.order), c.expected);
}

auto findRx(const char* find, const char* replace)
{
    // The find and replacement texts are decoded from UTF-8 each time the setter runs, and both
    // find and regex mode are switched on.
    return [=](GUIPreset& p) {
        p.findEnabled = true;
        p.useRegex = true;
        p.find = QString::fromUtf8(find);
        p.replace = QString::fromUtf8(replace);
    };
}

INSTANTIATE_TEST_SUITE_P(
    Rules, RuleTable,
    testing::Values(
        // order decides
        RuleCase{"prefix then lower",
                 [](GUIPreset& p) {
                     // With prefix first, "x" becomes "A_x" and the case rule then lowers all of
                     // it to "a_x".
                     p.prefixEnabled = true;
                     p.prefixText = "A_";
                     p.caseMode = "lower";
                 },
                 "x",
                 "a_x",
                 0,
                 1,
                 "",
                 {K::prefix, K::caseRule}},
        RuleCase{"lower then prefix",
                 [](GUIPreset& p) {
                     // Lowering runs on "x" before the prefix exists, so the prefix keeps its
                     // capital.
                     p.prefixEnabled = true;
                     p.prefixText = "A_";
                     p.caseMode = "lower";
                 },
                 "x",
                 "A_x",
                 0,
                 1,
                 "",
                 {K::caseRule, K::prefix}},
        RuleCase{"kind twice runs twice",
                 [](GUIPreset& p) {
                     // Each entry in the order is one run: "x" becomes "x!" and then "x!!".
                     p.suffixEnabled = true;
                     p.suffixText = "!";
                 },
                 "x",
                 "x!!",
                 0,
                 1,
                 "",
                 {K::suffix, K::suffix}},
        RuleCase{"kind missing from order does not run",
                 [](GUIPreset& p) {
                     // Enabling a rule is not enough. It runs only if its kind appears in the
                     // order.
                     p.suffixEnabled = true;
                     p.suffixText = "!";
                 },
                 "x",
                 "x",
                 0,
                 1,
                 "",
                 {K::prefix}},
        RuleCase{"number then truncate",
                 [](GUIPreset& p) {
                     // Index 4 becomes number 5, which the default settings render as "_05",
                     // giving "abcdef_05". Keeping the first 3 characters then drops the number
                     // entirely.
                     p.numberEnabled = true;
                     p.truncEnabled = true;
                     p.keepN = 3;
                 },
                 "abcdef",
                 "abc",
                 4,
                 9,
                 "",
                 {K::sequentialNumber, K::truncate}},
        RuleCase{"truncate then number",
                 [](GUIPreset& p) {
                     // Truncating first gives "abc", and the number is then appended after it.
                     p.numberEnabled = true;
                     p.truncEnabled = true;
                     p.keepN = 3;
                 },
                 "abcdef",
                 "abc_05",
                 4,
                 9,
                 "",
                 {K::truncate, K::sequentialNumber}},
        // find and replace
        RuleCase{"plain replaces every occurrence, case-sensitive",
                 [](GUIPreset& p) {
                     // Matching is case-sensitive, so only the lowercase a's change: "aAa" becomes
                     // "oAo".
                     p.findEnabled = true;
                     p.find = "a";
                     p.replace = "o";
                 },
                 "aAa", "oAo"},
        RuleCase{"plain ignores regex syntax",
                 [](GUIPreset& p) {
                     // With regex off, the dot is a literal character, so only the literal "a.c"
                     // matches.
                     p.findEnabled = true;
                     p.find = "a.c";
                     p.replace = "X";
                 },
                 "abc_a.c", "abc_X"},
        RuleCase{"find switched off",
                 [](GUIPreset& p) {
                     // With findEnabled left false, the find and replace texts are ignored.
                     p.find = "a";
                     p.replace = "o";
                 },
                 "a", "a"},
        RuleCase{"hash is the number even with numbering off",
                 [](GUIPreset& p) {
                     // With index 4 and pad 3, "#" becomes "005". The number belongs to the name,
                     // not to the match, so both matches get the same value.
                     p.findEnabled = true;
                     p.find = "x";
                     p.replace = "Shot_#";
                     p.numPad = 3;
                 },
                 "x-x", "Shot_005-Shot_005", 4, 10},
        RuleCase{"regex group", findRx("([0-9]+)", "[$1]"), "a12b", "a[12]b"},
        RuleCase{"regex whole match", findRx("[0-9]+", "<$0>"), "a1b22", "a<1>b<22>"},
        RuleCase{"regex hash never reaches engine", findRx("^", "#$0-"), "clip", "01-clip", 0, 1},
        RuleCase{"regex dollar before letter is literal", findRx("b", "$x"), "abc", "a$xc"},
        RuleCase{"regex missing group gives nothing", findRx("(b)", "<$2>"), "abc", "a<>c"},
        RuleCase{"regex takes digits while a group exists", findRx("(b)", "$10"), "abc", "ab0c"},
        RuleCase{"regex backslash escapes dollar", findRx("b", "\\$1"), "abc", "a$1c"},
        RuleCase{"regex dollar at end", findRx("b", "$"), "abc", "a$c"},
        RuleCase{"regex invalid leaves name", findRx("(", "x"), "a(b", "a(b"},
        RuleCase{"regex is case-sensitive", findRx("A", "x"), "aA", "ax"},
        RuleCase{"regex empty matches", findRx("x*", "-"), "ab", "-a-b-"},
        // delete before / after, remove
        RuleCase{"delete before keeps marker",
                 [](GUIPreset& p) {
                     // Only the first "_" counts as the marker. Text before it goes and the marker
                     // stays.
                     p.delBeforeEnabled = true;
                     p.delBefore = "_";
                 },
                 "a_b_c", "_b_c"},
        RuleCase{"delete before with marker",
                 [](GUIPreset& p) {
                     p.delBeforeEnabled = true;
                     p.delBefore = "_";
                     // With the marker included, the first "_" is removed too.
                     p.delBeforeIncl = true;
                 },
                 "a_b_c", "b_c"},
        RuleCase{"delete before no marker",
                 [](GUIPreset& p) {
                     // If the marker is absent, the stem is left unchanged.
                     p.delBeforeEnabled = true;
                     p.delBefore = "-";
                 },
                 "a_b", "a_b"},
        RuleCase{"delete after keeps marker",
                 [](GUIPreset& p) {
                     // This cuts from the first marker to the end, keeping the marker: "a_b_c"
                     // becomes "a_".
                     p.delAfterEnabled = true;
                     p.delAfter = "_";
                 },
                 "a_b_c", "a_"},
        RuleCase{"delete after with marker",
                 [](GUIPreset& p) {
                     p.delAfterEnabled = true;
                     p.delAfter = "_";
                     // Including the marker removes everything from the first "_" onward.
                     p.delAfterIncl = true;
                 },
                 "a_b_c", "a"},
        RuleCase{"remove every occurrence",
                 [](GUIPreset& p) {
                     // Removal is case-sensitive and repeated: both "ab" go and "AB" stays.
                     p.removeEnabled = true;
                     p.removeStr = "ab";
                 },
                 "abcabAB", "cAB"},
        // case
        RuleCase{"upper", [](GUIPreset& p) { p.caseMode = "upper"; }, "straße", "STRASSE"},
        RuleCase{"title", [](GUIPreset& p) { p.caseMode = "title"; }, "hello WORLD", "Hello World"},
        RuleCase{"unknown case mode", [](GUIPreset& p) { p.caseMode = "Upper"; }, "ab", "ab"},
        // truncate by user-perceived characters
        RuleCase{"keep last 3 of shorter",
                 [](GUIPreset& p) {
                     // A stem shorter than keepN is left whole.
                     p.truncEnabled = true;
                     p.keepSide = "last";
                     p.keepN = 3;
                 },
                 "ab", "ab"},
        RuleCase{"keep last 2",
                 [](GUIPreset& p) {
                     // With the side set to "last", the tail is kept: "abcd" becomes "cd".
                     p.truncEnabled = true;
                     p.keepSide = "last";
                     p.keepN = 2;
                 },
                 "abcd", "cd"},
        RuleCase{"keep first counts clusters",
                 [](GUIPreset& p) {
                     // Counting is by grapheme cluster. "e" plus its combining accent is one
                     // cluster, and the pair of regional indicators is another. So keeping 2 holds
                     // both and drops "xyz".
                     p.truncEnabled = true;
                     p.keepN = 2;
                 },
                 QString::fromUtf8("e\u0301\U0001F1EF\U0001F1F5xyz"), QString::fromUtf8("e\u0301\U0001F1EF\U0001F1F5")},
        RuleCase{"keep side other text is first",
                 [](GUIPreset& p) {
                     p.truncEnabled = true;
                     // The side name is case-sensitive. "LAST" is not recognised, so the start is
                     // kept.
                     p.keepSide = "LAST";
                     p.keepN = 1;
                 },
                 "ab", "a"},
        RuleCase{"keep 0 does nothing",
                 [](GUIPreset& p) {
                     p.truncEnabled = true;
                     // A keepN of 0 switches truncation off instead of emptying the name.
                     p.keepN = 0;
                 },
                 "ab", "ab"},
        // whitespace
        RuleCase{"collapse", [](GUIPreset& p) { p.spaceMode = "collapse"; }, "  a   b  ", "a b"},
        RuleCase{"remove blanks", [](GUIPreset& p) { p.spaceMode = "remove"; }, "a b", "ab"},
        RuleCase{"underscore keeps tab inside", [](GUIPreset& p) { p.spaceMode = "underscore"; }, "a b\tc", "a_b\tc"},
        RuleCase{"hyphen", [](GUIPreset& p) { p.spaceMode = "hyphen"; }, "a b", "a-b"},
        RuleCase{"final trim of tabs and blanks",
                 [](GUIPreset& p) {
                     // The prefix makes the stem "\t x\t", and a final trim strips tabs and blanks
                     // from both ends.
                     p.prefixEnabled = true;
                     p.prefixText = "\t ";
                 },
                 "x\t", "x"},
        RuleCase{"prefix of blanks alone",
                 [](GUIPreset& p) {
                     // A prefix made only of blanks is lost to the final trim.
                     p.prefixEnabled = true;
                     p.prefixText = "  ";
                 },
                 "x", "x"},
        RuleCase{"line break is not trimmed",
                 [](GUIPreset& p) {
                     p.suffixEnabled = true;
                     // The final trim covers only tabs and blanks, so a trailing line break
                     // survives.
                     p.suffixText = "\n";
                 },
                 "x", "x\n"},
        // numbering positions
        RuleCase{"number suffix", [](GUIPreset& p) { p.numberEnabled = true; }, "a", "a_03", 2, 5},
        RuleCase{"number prefix",
                 [](GUIPreset& p) {
                     // Index 2 gives number 3, padded to "03" and placed before the stem with the
                     // chosen separator.
                     p.numberEnabled = true;
                     p.numPos = "prefix";
                     p.numSep = "-";
                 },
                 "a", "03-a", 2, 5},
        RuleCase{"number replace",
                 [](GUIPreset& p) {
                     // The whole stem is replaced by the number, with no separator.
                     p.numberEnabled = true;
                     p.numPos = "replace";
                 },
                 "a", "03", 2, 5},
        RuleCase{"renumber first digit run",
                 [](GUIPreset& p) {
                     // Only the first run of ASCII digits is replaced, with no separator. "12"
                     // becomes "07" and "take3" is left alone.
                     p.numberEnabled = true;
                     p.numPos = "renumber";
                     p.numStart = 7;
                 },
                 "clip12_take3", "clip07_take3"},
        RuleCase{"renumber without digits",
                 [](GUIPreset& p) {
                     // With no digit run to replace, the number is appended as a suffix.
                     p.numberEnabled = true;
                     p.numPos = "renumber";
                     p.numStart = 7;
                 },
                 "clip", "clip_07"},
        RuleCase{"renumber ignores non-ASCII digits",
                 [](GUIPreset& p) {
                     // U+0663 is a decimal digit but not ASCII, so the stem counts as having no
                     // digits and gets a suffix.
                     p.numberEnabled = true;
                     p.numPos = "renumber";
                 },
                 QString::fromUtf8("a\u0663b"), QString::fromUtf8("a\u0663b_01")},
        RuleCase{"custom past the end",
                 [](GUIPreset& p) {
                     // The position is limited to the stem's length, and a custom number gets a
                     // separator on each side.
                     p.numberEnabled = true;
                     p.numPos = "custom";
                     p.numCustomAt = 100;
                 },
                 "abcde", "abcde_01_"},
        RuleCase{"custom negative",
                 [](GUIPreset& p) {
                     // A negative position is raised to 0, so the number goes in front.
                     p.numberEnabled = true;
                     p.numPos = "custom";
                     p.numCustomAt = -3;
                 },
                 "abcde", "_01_abcde"},
        RuleCase{"custom inside by clusters",
                 [](GUIPreset& p) {
                     // Position 1 counts clusters, so the number goes after the accented "e" and
                     // not between "e" and its accent.
                     p.numberEnabled = true;
                     p.numPos = "custom";
                     p.numCustomAt = 1;
                     p.numSep = "-";
                 },
                 QString::fromUtf8("e\u0301b"), QString::fromUtf8("e\u0301-01-b")},
        RuleCase{"custom absent position is 0",
                 [](GUIPreset& p) {
                     // An unset custom position acts as 0.
                     p.numberEnabled = true;
                     p.numPos = "custom";
                 },
                 "ab", "_01_ab"},
        RuleCase{"unknown position is suffix",
                 [](GUIPreset& p) {
                     // An unknown position name falls back to suffix.
                     p.numberEnabled = true;
                     p.numPos = "middle";
                 },
                 "a", "a_01"},
        // date
        RuleCase{"date prefix by default", [](GUIPreset& p) { p.dateEnabled = true; }, "a", "2024-05-31_a", 0, 1,
                 "2024-05-31"},
        RuleCase{"date suffix",
                 [](GUIPreset& p) {
                     // The date text is placed exactly as given after the separator. The engine
                     // does not format it.
                     p.dateEnabled = true;
                     p.datePos = "suffix";
                     p.dateSep = "-";
                 },
                 "a", "a-D", 0, 1, "D"},
        RuleCase{"date renumber acts as suffix",
                 [](GUIPreset& p) {
                     // Renumbering has no meaning for a date, so it is placed like a suffix.
                     p.dateEnabled = true;
                     p.datePos = "renumber";
                 },
                 "a", "a_D", 0, 1, "D"},
        RuleCase{"date replace",
                 [](GUIPreset& p) {
                     // The whole stem gives way to the date text.
                     p.dateEnabled = true;
                     p.datePos = "replace";
                 },
                 "a", "D", 0, 1, "D"},
        RuleCase{"date custom",
                 [](GUIPreset& p) {
                     // This works like a custom number: position 1, with a separator on each side.
                     p.dateEnabled = true;
                     p.datePos = "custom";
                     p.dateCustomAt = 1;
                 },
                 "ab", "a_D_b", 0, 1, "D"},
        RuleCase{"date empty separator",
                 [](GUIPreset& p) {
                     // An empty separator joins the date directly to the default prefix position.
                     p.dateEnabled = true;
                     p.dateSep = "";
                 },
                 "a", "Da", 0, 1, "D"},
        RuleCase{"date without text leaves name", [](GUIPreset& p) { p.dateEnabled = true; }, "a", "a", 0, 1, ""},
        RuleCase{"date rule absent is off", [](GUIPreset&) {}, "a", "a", 0, 1, "D"}));

// Note that count comes before index here, the reverse of RuleCase.
struct NumberCase {
    const char* label;
    std::function<void(GUIPreset&)> set;
    int count;
    int index;
    QString expected;
};
void PrintTo(const NumberCase& c, std::ostream* os)
{
    *os << c.label;
}
class NumberTable : public testing::TestWithParam<NumberCase> {};

TEST_P(NumberTable, GivesExpectedText)
{
    GUIPreset p;
    GetParam().set(p);
    // The third argument is the count and the fourth is the item's index.
    EXPECT_EQ(sequenceNumberText(typed(p), GetParam().count, GetParam().index), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Numbers, NumberTable,
                         testing::Values(NumberCase{"ascending padded", [](GUIPreset& p) { p.numPad = 3; }, 10, 4,
                                                    "005"},
                                         NumberCase{"longer than pad is not cut",
                                                    [](GUIPreset& p) {
                                                        // Padding only adds zeros. A number wider than the
                                                        // pad is never cut.
                                                        p.numPad = 1;
                                                        p.numStart = 100;
                                                    },
                                                    1, 0, "100"},
                                         NumberCase{"pad 0 plain",
                                                    [](GUIPreset& p) {
                                                        // A pad of 0 adds no zeros.
                                                        p.numPad = 0;
                                                        p.numStart = 7;
                                                    },
                                                    1, 0, "7"},
                                         NumberCase{"negative keeps sign",
                                                    [](GUIPreset& p) {
                                                        p.numPad = 0;
                                                        // The minus sign is kept for negative values.
                                                        p.numStart = -5;
                                                    },
                                                    1, 0, "-5"},
                                         NumberCase{"negative padded like printf",
                                                    [](GUIPreset& p) {
                                                        // The pad width counts the sign, as "%04d" would:
                                                        // "-005".
                                                        p.numPad = 4;
                                                        p.numStart = -5;
                                                    },
                                                    1, 0, "-005"},
                                         NumberCase{"descending first gets highest",
                                                    [](GUIPreset& p) {
                                                        // Descending, the first item gets start + count - 1
                                                        // = 1 + 10 - 1 = 10.
                                                        p.numDir = "desc";
                                                        p.numPad = 0;
                                                    },
                                                    10, 0, "10"},
                                         NumberCase{"descending last gets start",
                                                    [](GUIPreset& p) {
                                                        // The last of 10 items (index 9) gets the start
                                                        // value, 1.
                                                        p.numDir = "desc";
                                                        p.numPad = 0;
                                                    },
                                                    10, 9, "1"},
                                         NumberCase{"descending with empty list",
                                                    [](GUIPreset& p) {
                                                        // With a count of 0, the value stays at the start
                                                        // instead of dropping below it.
                                                        p.numDir = "desc";
                                                        p.numPad = 0;
                                                    },
                                                    0, 0, "1"},
                                         NumberCase{"unknown direction ascends",
                                                    [](GUIPreset& p) {
                                                        // The direction name is case-sensitive, and "DESC"
                                                        // falls back to ascending.
                                                        p.numDir = "DESC";
                                                        p.numPad = 0;
                                                    },
                                                    10, 0, "1"},
                                         NumberCase{"upper letters",
                                                    [](GUIPreset& p) {
                                                        // Start 26 at index 1 gives 27, which is "AA" in
                                                        // letter numbering.
                                                        p.numFormat = "upper";
                                                        p.numStart = 26;
                                                    },
                                                    5, 1, "AA"},
                                         NumberCase{"lower letters",
                                                    [](GUIPreset& p) {
                                                        // Start 52 at index 1 gives 53, "ba" in lowercase.
                                                        p.numFormat = "lower";
                                                        p.numStart = 52;
                                                    },
                                                    5, 1, "ba"},
                                         NumberCase{"letters from 0",
                                                    [](GUIPreset& p) {
                                                        // A value of 0 cannot be written in letters, so it
                                                        // comes out as "A", the same as 1.
                                                        p.numFormat = "upper";
                                                        p.numStart = 0;
                                                    },
                                                    5, 0, "A"},
                                         NumberCase{"letters from 0 second",
                                                    [](GUIPreset& p) {
                                                        // Index 1 gives 1, also "A", so the first two items
                                                        // share a letter.
                                                        p.numFormat = "upper";
                                                        p.numStart = 0;
                                                    },
                                                    5, 1, "A"},
                                         // a hostile preset: no overflow, no giant field
                                         NumberCase{"start at the int limit",
                                                    [](GUIPreset& p) {
                                                        // INT_MAX + 3 = 2147483650 is only possible if the
                                                        // sum is computed wider than int.
                                                        p.numStart = INT_MAX;
                                                        p.numPad = 0;
                                                    },
                                                    5, 3, "2147483650"},
                                         NumberCase{"descending from the int limit",
                                                    [](GUIPreset& p) {
                                                        // INT_MIN + INT_MAX - 1 = -2, computed without
                                                        // wrapping.
                                                        p.numStart = INT_MIN;
                                                        p.numDir = "desc";
                                                        p.numPad = 0;
                                                    },
                                                    INT_MAX, 0, "-2"},
                                         NumberCase{"letters at the int limit",
                                                    [](GUIPreset& p) {
                                                        // INT_MAX written in bijective base 26 takes seven
                                                        // letters.
                                                        p.numStart = INT_MAX;
                                                        p.numFormat = "upper";
                                                    },
                                                    1, 0, "FXSHRXW"}));

TEST(SequenceLetters, BijectiveBase26)
{
    // There is no zero digit: 26 is "Z" and 27 carries to "AA". 702 = 26 × 27 is "ZZ", and 703
    // carries to "AAA". Zero and negative values fall back to "A".
    const std::pair<qint64, const char*> cases[] = {{1, "A"},    {26, "Z"},    {27, "AA"}, {52, "AZ"}, {53, "BA"},
                                                    {702, "ZZ"}, {703, "AAA"}, {0, "A"},   {-4, "A"}};
    for (const auto& [n, text] : cases)
        EXPECT_EQ(sequenceLetters(n), QString::fromLatin1(text)) << n;
}

TEST(SequenceNumber, HugePadIsHeldAt255)
{
    RuleSettings p;
    // The pad is limited to 255, so the output is 255 characters with the digit at the right end.
    p.numPad = INT_MAX;
    const QString text = sequenceNumberText(p, 1, 0);
    EXPECT_EQ(text.size(), 255);
    EXPECT_TRUE(text.endsWith(u'1'));
}

// A pattern that runs away on one name gives up that name alone, each time it is asked, and
// says so; the names before and after it are replaced as usual.
TEST(RegexFind, CatastrophicPatternTimesOutOnThatNameAlone)
{
    RuleSettings p;
    p.findEnabled = true;
    p.useRegex = true;
    p.find = "(a+)+$";
    p.replace = "x";
    // The trailing "b" makes "$" fail after every way of splitting the 40 a's among the nested
    // groups. Backtracking then tries an exponential number of splits.
    const QString hostile = QString(40, u'a') + u'b';
    QElapsedTimer timer;
    timer.start();
    for (const QString& name : {QStringLiteral("aaa"), hostile, QStringLiteral("baa"), hostile}) {
        bool tooSlow = false;
        // tooSlow reports whether this call gave up on the match.
        const QString out = applyRules(p, name, 0, 1, {}, {K::findReplace}, &tooSlow);
        EXPECT_EQ(tooSlow, name == hostile) << name.toStdString();
        if (name != hostile) {
            // "aaa" is matched whole and becomes "x". In "baa" only the a's at the end match,
            // giving "bx".
            EXPECT_EQ(out, name == "aaa" ? "x" : "bx");
        }
    }
    // A timeout on one name does not mark the pattern as unusable.
    EXPECT_TRUE(regexPatternUsable(p.find));
    EXPECT_LT(timer.elapsed(), 20000);  // a guard against hanging, not a timing assertion
}

TEST(RegexFind, CacheIsEmptiedWholeAboveTheBound)
{
    // Each pattern is distinct, so every call puts a new key into the cache.
    for (int i = 0; i < 260; ++i)
        regexPatternUsable(QStringLiteral("bound%1").arg(i));
    // Emptying the whole cache when it goes past its bound leaves it between 1 and 201 entries,
    // never growing without limit.
    EXPECT_LE(regexCacheSize(), 201);
    EXPECT_GE(regexCacheSize(), 1);
}

TEST(NewExtension, CleansTextWhenOn)
{
    NameSections s;
    // With the section off, the old extension is kept.
    EXPECT_EQ(newExtension(s, "mov"), "mov");
    s.extEnabled = true;
    s.extText = " .MP4. ";
    // Surrounding blanks and dots are stripped, and the letter case is kept.
    EXPECT_EQ(newExtension(s, "mov"), "MP4");
    s.extText.clear();
    // An empty text that is switched on gives an empty extension, not the old one.
    EXPECT_EQ(newExtension(s, "mov"), "");
}

}  // namespace

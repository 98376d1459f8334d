// The eleven batch rules on the typed rule set.
#include "model/rule_engine.h"
#include "model/regex_replace.h"
#include "platform/graphemes.h"

#include <algorithm>
#include <cstdio>
#include <unicode/locid.h>
#include <unicode/unistr.h>

namespace {

// Tab or any Unicode space separator (U+0020, no-break space and the like); line breaks and other
// control characters do not count.
bool isHorizontalSpace(QChar c)
{
    return c == u'\t' || c.category() == QChar::Separator_Space;
}

// Strips such blanks from both ends, and reassigns only when something was cut, so an already
// trimmed name keeps its shared text.
void trimHorizontal(QString& s)
{
    qsizetype begin = 0, end = s.size();
    while (begin < end && isHorizontalSpace(s.at(begin)))
        ++begin;
    while (end > begin && isHorizontalSpace(s.at(end - 1)))
        --end;
    if (begin != 0 || end != s.size())
        s = s.mid(begin, end - begin);
}

// ICU title casing at the root locale; with no break iterator given, ICU finds words with its
// default word breaks, so "hello world" gives "Hello World".
QString titleCased(const QString& s)
{
    icu::UnicodeString u(reinterpret_cast<const char16_t*>(s.utf16()), int32_t(s.size()));
    u.toTitle(nullptr, icu::Locale::getRoot());
    return QString(reinterpret_cast<const QChar*>(u.getBuffer()), u.length());
}

// A negative `at` is held at 0 before graphemeOffset turns it into the insert position.
QString insertedAt(const QString& name, const QString& piece, int at)
{
    const qsizetype pos = std::max<qsizetype>(0, at);
    QString out = name;
    out.insert(graphemeOffset(name, pos), piece);
    return out;
}

// Each rule below changes `name` in place, and leaves it alone (not even copied) when it does
// not apply: a long list's names are worked out on several threads at once, and a copy of a
// shared text costs every thread a round of its counter.

void findReplace(const RuleSettings& r, QString& name, int index, int count, bool* tooSlow)
{
    if (!r.findEnabled || r.find.isEmpty())
        return;
    QString numbered;
    // A "#" in the replacement becomes this item's sequence number, in the numbering rule's
    // format, start and direction. The copy is made only when a "#" is present; otherwise the rule
    // text is used by reference.
    if (r.replace.contains(u'#'))
        numbered = QString(r.replace).replace(u'#', sequenceNumberText(r, count, index));
    const QString& replacement = numbered.isNull() ? r.replace : numbered;
    // Plain search replaces every occurrence, case-sensitively.
    if (!r.useRegex) {
        name.replace(r.find, replacement);
        return;
    }
    // A pattern that does not compile or runs out of time leaves the name as it was; a time-out is
    // reported through tooSlow.
    if (std::optional<QString> out = regexReplaceAll(r.find, name, replacement, tooSlow))
        name = std::move(*out);
}

void deleteBefore(const RuleSettings& r, QString& name)
{
    if (!r.delBeforeEnabled || r.delBefore.isEmpty())
        return;
    // Only the first occurrence counts. For "abc-def" and "-", the inclusive setting keeps "def"
    // and otherwise "-def"; no occurrence leaves the name whole.
    const qsizetype at = name.indexOf(r.delBefore);
    if (at >= 0)
        name = name.mid(r.delBeforeIncl ? at + r.delBefore.size() : at);
}

void deleteAfter(const RuleSettings& r, QString& name)
{
    if (!r.delAfterEnabled || r.delAfter.isEmpty())
        return;
    // Cuts at the first occurrence: for "abc-def" and "-", the inclusive setting keeps "abc" and
    // otherwise "abc-".
    const qsizetype at = name.indexOf(r.delAfter);
    if (at >= 0)
        name = name.left(r.delAfterIncl ? at : at + r.delAfter.size());
}

void caseRule(const RuleSettings& r, QString& name)
{
    switch (r.caseMode) {
    case CaseMode::upper: name = name.toUpper(); break;
    case CaseMode::lower: name = name.toLower(); break;
    case CaseMode::title: name = titleCased(name); break;
    case CaseMode::none: break;
    }
}

void truncate(const RuleSettings& r, QString& name)
{
    // A keepN below 1 turns the rule off rather than emptying the name.
    if (!r.truncEnabled || r.keepN < 1)
        return;
    // Counted with graphemeCount and cut at graphemeOffset. With 10 clusters and keepN 3, "last"
    // keeps clusters 7 to 9, and otherwise clusters 0 to 2 are kept.
    const qsizetype total = graphemeCount(name);
    if (total <= r.keepN)
        return;
    if (r.keepSide == KeepSide::last)
        name = name.mid(graphemeOffset(name, total - r.keepN));
    else
        name = name.left(graphemeOffset(name, r.keepN));
}

void whitespace(const RuleSettings& r, QString& name)
{
    switch (r.spaceMode) {
    // Only U+0020 is handled; tabs and other blanks stay.
    case SpaceMode::underscore: name.replace(u' ', u'_'); break;
    case SpaceMode::hyphen: name.replace(u' ', u'-'); break;
    case SpaceMode::remove: name.remove(u' '); break;
    // SkipEmptyParts also drops leading and trailing spaces, so "  a   b " becomes "a b".
    case SpaceMode::collapse: name = name.split(u' ', Qt::SkipEmptyParts).join(u' '); break;
    case SpaceMode::none: break;
    }
}

// Replaces the first run of ASCII digits with the number: "IMG_0042 copy" with "7" gives "IMG_7
// copy". A name without digits gets the separator and number appended.
QString renumbered(const QString& name, const QString& number, const QString& sep)
{
    qsizetype start = 0;
    while (start < name.size() && !(name.at(start) >= u'0' && name.at(start) <= u'9'))
        ++start;
    if (start == name.size())
        return name + sep + number;
    qsizetype end = start;
    while (end < name.size() && name.at(end) >= u'0' && name.at(end) <= u'9')
        ++end;
    return name.left(start) + number + name.mid(end);
}

void sequentialNumber(const RuleSettings& r, QString& name, int index, int count)
{
    if (!r.numberEnabled)
        return;
    const QString number = sequenceNumberText(r, count, index);
    const QString& sep = r.numSep;
    switch (r.numPos) {
    case NumberPosition::prefix: name = number + sep + name; return;
    case NumberPosition::replace: name = number; return;
    case NumberPosition::renumber: name = renumbered(name, number, sep); return;
    case NumberPosition::custom: name = insertedAt(name, sep + number + sep, r.numCustomAt); return;
    case NumberPosition::suffix: break;
    }
    // Suffix is the fall-through case; reserving first lets the two appends grow the text once.
    name.reserve(name.size() + sep.size() + number.size());
    name.append(sep).append(number);
}

void insertDate(const RuleSettings& r, QString& name, const QString& date)
{
    if (!r.dateEnabled || date.isEmpty())
        return;
    const QString& sep = r.dateSep;
    switch (r.datePos) {
    case NumberPosition::suffix:
    // The date has no renumbering of its own, so renumber appends just as suffix does.
    case NumberPosition::renumber: name = name + sep + date; return;
    case NumberPosition::replace: name = date; return;
    case NumberPosition::custom: name = insertedAt(name, sep + date + sep, r.dateCustomAt); return;
    case NumberPosition::prefix: break;
    }
    name = date + sep + name;
}

void applyOne(BatchRuleKind kind, const RuleSettings& r, QString& name, int index, int count, const QString& date,
              bool* tooSlow)
{
    switch (kind) {
    case BatchRuleKind::findReplace: findReplace(r, name, index, count, tooSlow); return;
    case BatchRuleKind::deleteBefore: deleteBefore(r, name); return;
    case BatchRuleKind::deleteAfter: deleteAfter(r, name); return;
    case BatchRuleKind::remove:
        if (r.removeEnabled && !r.removeStr.isEmpty())
            name.remove(r.removeStr);
        return;
    case BatchRuleKind::caseRule: caseRule(r, name); return;
    case BatchRuleKind::truncate: truncate(r, name); return;
    case BatchRuleKind::whitespace: whitespace(r, name); return;
    case BatchRuleKind::prefix:
        if (r.prefixEnabled)
            name = r.prefixText + name;
        return;
    case BatchRuleKind::suffix:
        if (r.suffixEnabled)
            name = name + r.suffixText;
        return;
    case BatchRuleKind::sequentialNumber: sequentialNumber(r, name, index, count); return;
    case BatchRuleKind::insertDate: insertDate(r, name, date); return;
    }
}

}  // namespace

QString applyRules(const RuleSettings& rules, const QString& stem, int index, int count, const QString& dateText,
                   const QList<BatchRuleKind>& order, bool* tooSlow)
{
    // Rules run in the caller's order, each on the result of the one before. Trimming happens
    // once, after the last rule, so a blank that any rule leaves at an end is removed.
    QString name = stem;
    for (BatchRuleKind kind : order)
        applyOne(kind, rules, name, index, count, dateText, tooSlow);
    trimHorizontal(name);
    return name;
}

QString sequenceNumberText(const RuleSettings& rules, int count, int index)
{
    // 64-bit throughout: a preset may hold any start value, and start + index must not wrap.
    qint64 n = index;
    // Descending counts down from the last index: with count 5, index 0 gives n 4 and index 4
    // gives 0. A count of 0 is taken as 1. The start is added afterwards, so start 1 with n 4
    // gives 5.
    if (rules.numDir == NumberDir::desc)
        n = (qint64(std::max(count, 1)) - 1) - index;
    const qint64 v = qint64(rules.numStart) + n;
    if (rules.numFormat == NumberFormat::upper)
        return sequenceLetters(v);
    if (rules.numFormat == NumberFormat::lower)
        return sequenceLetters(v).toLower();
    // numPad is a zero-filled width: pad 3 and value 7 give "007". A negative value keeps its sign
    // inside the width, giving "-07".
    if (rules.numPad < 1)
        return QString::number(v);
    // A hostile preset must not ask for a giant field: widths above 255 are held at 255.
    const int pad = std::min(rules.numPad, 255);
    char buffer[300];
    std::snprintf(buffer, sizeof buffer, "%0*lld", pad, static_cast<long long>(v));
    return QString::fromLatin1(buffer);
}

QString sequenceLetters(qint64 n)
{
    // Bijective base 26: each step takes m-1, writes its remainder as A to Z and divides by 26.
    // For 28, d 27 gives 'B', then d 0 gives 'A', so the result is "AB". The loop stops once d is
    // 25 or less, the point at which m becomes 0.
    qint64 m = std::max<qint64>(n, 1);
    QString out;
    qint64 d = 0;
    do {
        d = m - 1;
        out.prepend(QChar(u'A' + char16_t(d % 26)));
        m = d / 26;
    } while (d > 25);
    return out;
}

QString cleanExtensionText(const QString& text)
{
    qsizetype begin = 0, end = text.size();
    // Only dots and U+0020 are stripped, and only from the ends: "tar.gz." gives "tar.gz".
    const auto strip = [](QChar c) { return c == u'.' || c == u' '; };
    while (begin < end && strip(text.at(begin)))
        ++begin;
    while (end > begin && strip(text.at(end - 1)))
        --end;
    return text.mid(begin, end - begin);
}

QString newExtension(const NameSections& sections, const QString& ext)
{
    // When disabled, the file's extension stays as it is; when enabled, the result is the typed
    // text cleaned, which may be empty.
    if (!sections.extEnabled)
        return ext;
    return cleanExtensionText(sections.extText);
}

/*
 * Turns the skip records of a batch into status text, worked out in the current interface language
 * each time it is asked for. countedAs() sorts each skip into a counted kind: a failed move is
 * sorted by its error, first by whether its target exists and then by errno. skipsSummary() counts
 * the distinct kinds it finds. It gives empty text when there are none or only name clashes within
 * the batch, the last skip's own reason when there is one kind, and a count per kind in enum order
 * when there are several. skipsDetail() lists every skip on its own line.
 */
#include "files/skip_reasons.h"

#include "model/regex_replace.h"
#include "platform/lang.h"
#include "platform/path_text.h"

#include <array>
#include <cerrno>

namespace {

// The kinds a status counts, in the order it names them. A refused move is counted by what
// refused it.
enum class Counted : quint8 { tooSlow, invalidName, wantedTwice, taken, readOnly, notPermitted, noSpace, failed };
// Must equal the number of Counted values, because the counts array in skipsSummary() is indexed
// by them.
constexpr size_t kCountedKinds = 8;

Counted countedAs(const SkipReason& s)
{
    switch (s.kind) {
    case SkipReason::Kind::tooSlow: return Counted::tooSlow;
    case SkipReason::Kind::invalidName: return Counted::invalidName;
    case SkipReason::Kind::wantedTwice: return Counted::wantedTwice;
    case SkipReason::Kind::taken: return Counted::taken;
    case SkipReason::Kind::moveFailed: break;
    }
    // A failed move whose error says the target exists counts as a taken name, like a file that
    // stays, before errno is considered.
    if (s.error.exists())
        return Counted::taken;
    switch (s.error.code) {
    case EROFS: return Counted::readOnly;
    case EACCES:
    case EPERM: return Counted::notPermitted;
    case ENOSPC:
    case EDQUOT: return Counted::noSpace;
    default: return Counted::failed;
    }
}

QString countText(Counted kind, int n)
{
    const QString k = QString::number(n);
    // Only the English text has separate singular and plural forms.
    const bool one = n == 1;
    switch (kind) {
    case Counted::tooSlow:
        return L(QStringLiteral("%1 too slow for the regular expression").arg(k),
                 QStringLiteral("%1 个名称的正则表达式匹配太慢").arg(k));
    case Counted::invalidName:
        return L((one ? QStringLiteral("%1 invalid name") : QStringLiteral("%1 invalid names")).arg(k),
                 QStringLiteral("%1 个名称无效").arg(k));
    case Counted::wantedTwice:
        return L((one ? QStringLiteral("%1 name wanted twice") : QStringLiteral("%1 names wanted twice")).arg(k),
                 QStringLiteral("%1 个名称重复").arg(k));
    case Counted::taken:
        return L((one ? QStringLiteral("%1 name taken") : QStringLiteral("%1 names taken")).arg(k),
                 QStringLiteral("%1 个名称已被占用").arg(k));
    case Counted::readOnly:
        return L(QStringLiteral("%1 on a read-only volume").arg(k), QStringLiteral("%1 个位于只读卷上").arg(k));
    case Counted::notPermitted:
        return L(QStringLiteral("%1 not permitted").arg(k), QStringLiteral("%1 个无权限").arg(k));
    case Counted::noSpace:
        return L(QStringLiteral("%1 for lack of space on the volume").arg(k),
                 QStringLiteral("%1 个因卷上空间不足").arg(k));
    case Counted::failed:
        return L(QStringLiteral("%1 could not be renamed").arg(k), QStringLiteral("%1 个无法重命名").arg(k));
    }
    return {};
}

// A reason ends a status: it ends with a stop, as a count of reasons does.
QString withStop(const QString& text)
{
    static const QString stops = QStringLiteral(".。!！?？");
    // Empty text is returned unchanged, and text already ending in a Latin or Chinese full stop,
    // exclamation or question mark gets no second stop.
    if (text.isEmpty() || stops.contains(text.back()))
        return text;
    return text + L(".", "。");
}

}  // namespace

SkipReason SkipReason::failed(const MoveError& error)
{
    SkipReason s;
    s.kind = Kind::moveFailed;
    // The name is taken from the source path, so it is the file's name before the failed move.
    s.name = PathText::lastComponent(error.from);
    s.error = error;
    return s;
}

QString SkipReason::text() const
{
    switch (kind) {
    case Kind::invalidName: return nameProblemText(problem);
    case Kind::wantedTwice:
        return L("another file in the list would get the same name", "列表里另一个文件会得到同样的名字");
    case Kind::taken: return L("a file with this name already exists in the folder", "文件夹里已有同名文件");
    case Kind::moveFailed: return error.text();
    case Kind::tooSlow: return regexTooSlowReason();
    }
    return {};
}

QString skipsSummary(const SkipReasons& skips)
{
    std::array<int, kCountedKinds> counts{};
    size_t kinds = 0;
    for (const SkipReason& s : skips)
        if (counts[size_t(countedAs(s))]++ == 0)
            ++kinds;
    // Only name clashes within the batch yield empty text, and the caller then writes
    // "(conflicts)".
    if (kinds == 0 || (kinds == 1 && counts[size_t(Counted::wantedTwice)] > 0))
        return {};
    // With a single kind, only the last skip's reason is shown. Three invalid names with different
    // problems show the last one's problem.
    if (kinds == 1)
        return withStop(skips.last().text());
    QStringList parts;
    for (size_t k = 0; k < kCountedKinds; ++k)
        if (counts[k] > 0)
            parts << countText(Counted(k), counts[k]);
    return parts.join(L(", ", "，")) + L(".", "。");
}

QString skipsDetail(const SkipReasons& skips)
{
    QStringList lines;
    lines.reserve(skips.size());
    const QString colon = L(": ", "：");
    for (const SkipReason& s : skips)
        lines << s.name + colon + s.text();
    return lines.join(u'\n');
}

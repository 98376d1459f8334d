#include "platform/natural_sort.h"

#include "platform/in_parts.h"

#include <QLocale>
#include <algorithm>
#include <cstring>
#include <optional>
#include <vector>

QCollator naturalCollator()
{
    QLocale locale;
    // The C locale ignores numeric ordering, so fall back to US English there.
    if (locale.language() == QLocale::C)
        locale = QLocale(QLocale::English, QLocale::UnitedStates);
    QCollator c(locale);
    c.setNumericMode(true);
    c.setCaseSensitivity(Qt::CaseInsensitive);
    return c;
}

namespace {

// Languages whose collation leaves printable ASCII in the root order, checked against the
// collator by the natural-order tests. Others (with contractions such as "ch" or "aa")
// always take the collator.
bool asciiOrderedPerCharacter(QLocale::Language language)
{
    switch (language) {
    case QLocale::C:
    case QLocale::English:
    case QLocale::Chinese:
    case QLocale::German:
    case QLocale::French:
    case QLocale::Japanese: return true;
    default: return false;
    }
}

// ICU orders a run of up to 254 digits by its value; longer ones are split.
constexpr qsizetype kLongestDigitRun = 254;

inline bool isDigit(unsigned c)
{
    return c - '0' < 10;
}

}  // namespace

NaturalAsciiKeys::NaturalAsciiKeys()
{
    const QCollator collator = naturalCollator();
    if (!asciiOrderedPerCharacter(collator.locale().language()))
        return;
    // The digit block stands in as "0": numeric collation keeps every number together.
    std::vector<char> chars;
    for (char c = 0x20; c < 0x7f; ++c)
        if (!isDigit(static_cast<unsigned char>(c)) || c == '0')
            chars.push_back(c);
    std::vector<QCollatorSortKey> keys;
    keys.reserve(chars.size());
    for (char c : chars)
        keys.push_back(collator.sortKey(QString(QLatin1Char(c))));
    const QCollatorSortKey empty = collator.sortKey(QString());
    std::vector<size_t> order(chars.size());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return keys[a].compare(keys[b]) < 0; });
    int rank = 0;
    for (size_t i = 0; i < order.size(); ++i) {
        const size_t at = order[i];
        if (keys[at].compare(empty) == 0)
            return;  // an ignorable character: per-character ranks would not hold
        if (i == 0 || keys[order[i - 1]].compare(keys[at]) != 0)
            ++rank;
        m_rank[size_t(chars[at])] = static_cast<unsigned char>(rank);
    }
    // Every other character must fall outside the digit block.
    const QCollatorSortKey zero = collator.sortKey(QStringLiteral("0"));
    const QCollatorSortKey nine = collator.sortKey(QStringLiteral("9"));
    for (size_t i = 0; i < chars.size(); ++i)
        if (chars[i] != '0' && keys[i].compare(zero) > 0 && keys[i].compare(nine) < 0)
            return;
    m_digits = m_rank[size_t('0')];
    for (char d = '1'; d <= '9'; ++d)
        m_rank[size_t(d)] = m_digits;
    m_usable = rank > 0 && rank < 250;
}

bool NaturalAsciiKeys::append(std::string& key, const char* text, qsizetype size) const
{
    // A key is never longer than three bytes a character (a lone digit); it is written into
    // a scratch buffer and appended in one go.
    thread_local std::string scratch;
    if (scratch.size() < 3 * size_t(size))
        scratch.resize(3 * size_t(size));
    char* const begin = scratch.data();
    char* out = begin;
    for (qsizetype i = 0; i < size;) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c >= 0x80 || m_rank[c] == 0)
            return false;
        if (!isDigit(c)) {
            *out++ = char(m_rank[c]);
            ++i;
            continue;
        }
        qsizetype end = i;
        while (end < size && isDigit(static_cast<unsigned char>(text[end])))
            ++end;
        if (end - i > kLongestDigitRun)
            return false;
        while (i < end && text[i] == '0')  // leading zeros do not count
            ++i;
        *out++ = char(m_digits);
        *out++ = char(end - i);  // more digits, larger number
        out = std::copy(text + i, text + end, out);
        i = end;
    }
    key.append(begin, size_t(out - begin));
    return true;
}

bool NaturalAsciiKeys::append(std::string& key, QStringView text) const
{
    char buffer[256];
    std::string longer;
    char* bytes = buffer;
    if (text.size() > qsizetype(sizeof buffer)) {
        longer.resize(size_t(text.size()));
        bytes = longer.data();
    }
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c >= 0x80)
            return false;
        bytes[i] = char(c);
    }
    return append(key, bytes, text.size());
}

namespace {

// A text's key, its first sixteen bytes also held as two numbers (zeros past its end): most
// comparisons of a long sort are settled by those, without a look at the key itself.
struct ArenaKey {
    quint64 head[2] = {0, 0};
    const char* key = nullptr;
    quint32 size = 0;
    qint32 index = 0;
};
constexpr size_t kHeadBytes = 16;

void setHead(ArenaKey& k)
{
    for (size_t i = 0; i < kHeadBytes; ++i)
        k.head[i / 8] = (k.head[i / 8] << 8) | (i < k.size ? static_cast<unsigned char>(k.key[i]) : 0u);
}

// Equal heads with a key of sixteen bytes or fewer mean the shorter key leads into the longer one.
bool keyLess(const ArenaKey& a, const ArenaKey& b)
{
    if (a.head[0] != b.head[0])
        return a.head[0] < b.head[0];
    if (a.head[1] != b.head[1])
        return a.head[1] < b.head[1];
    if (a.size > kHeadBytes && b.size > kHeadBytes) {
        const int byRest = std::memcmp(a.key + kHeadBytes, b.key + kHeadBytes, std::min(a.size, b.size) - kHeadBytes);
        if (byRest != 0)
            return byRest < 0;
    }
    return a.size != b.size ? a.size < b.size : a.index < b.index;
}

// A run of texts whose keys are made and sorted on one thread, into an arena of its own.
struct SortRun {
    qsizetype begin = 0, end = 0;
    std::string arena;
    bool ascii = true;
};
constexpr qsizetype kTextsPerRun = 16384;

// The order of `count` texts by their ASCII keys, equal keys in the texts' order; nothing when a
// text has no such key. appendKey(ascii, arena, i) appends the key of text i (on any thread);
// keyBytes(i), the length of text i, sizes the arenas (a key takes about as many bytes as its
// text). A long list is made and sorted in runs on the thread pool, merged here.
template <typename AppendKey, typename KeyBytes>
std::optional<QList<int>> asciiOrder(qsizetype count, AppendKey&& appendKey, KeyBytes&& keyBytes)
{
    const NaturalAsciiKeys ascii;
    if (!ascii.usable())
        return std::nullopt;
    std::vector<ArenaKey> keys(static_cast<size_t>(count));
    std::vector<SortRun> runs;
    for (qsizetype begin = 0; begin < count || runs.empty(); begin += kTextsPerRun)
        runs.push_back(SortRun{begin, std::min(count, begin + kTextsPerRun), {}, true});
    auto sortRun = [&](SortRun& run) {
        size_t bytes = 0;
        for (qsizetype i = run.begin; i < run.end; ++i)
            bytes += keyBytes(i);
        run.arena.reserve(bytes + bytes / 2);
        std::vector<size_t> at(size_t(run.end - run.begin));
        for (qsizetype i = run.begin; i < run.end && run.ascii; ++i) {
            at[size_t(i - run.begin)] = run.arena.size();
            run.ascii = appendKey(ascii, run.arena, i);
        }
        if (!run.ascii)
            return;
        for (qsizetype i = run.begin; i < run.end; ++i) {
            ArenaKey& k = keys[size_t(i)];
            const size_t from = at[size_t(i - run.begin)];
            const size_t to = i + 1 < run.end ? at[size_t(i + 1 - run.begin)] : run.arena.size();
            k.key = run.arena.data() + from;
            k.size = quint32(to - from);
            k.index = qint32(i);
            setHead(k);
        }
        std::sort(keys.begin() + run.begin, keys.begin() + run.end, keyLess);
    };
    forEachInParts(runs, sortRun);
    if (std::any_of(runs.cbegin(), runs.cend(), [](const SortRun& r) { return !r.ascii; }))
        return std::nullopt;
    // Neighbouring runs are merged pairwise, round after round, the pairs of a round on the pool.
    std::vector<qsizetype> bounds;  // run i is [bounds[i], bounds[i + 1])
    for (const SortRun& r : runs)
        bounds.push_back(r.begin);
    bounds.push_back(count);
    while (bounds.size() > 2) {
        std::vector<std::array<qsizetype, 3>> pairs;
        std::vector<qsizetype> merged;
        for (size_t i = 0; i + 1 < bounds.size(); i += 2) {
            merged.push_back(bounds[i]);
            if (i + 2 < bounds.size())
                pairs.push_back({bounds[i], bounds[i + 1], bounds[i + 2]});
        }
        merged.push_back(count);
        forEachInParts(pairs, [&keys](const std::array<qsizetype, 3>& p) {
            std::inplace_merge(keys.begin() + p[0], keys.begin() + p[1], keys.begin() + p[2], keyLess);
        });
        bounds = std::move(merged);
    }
    QList<int> order;
    order.reserve(count);
    for (const ArenaKey& k : keys)
        order << k.index;
    return order;
}

}  // namespace

std::optional<QList<int>> naturalAsciiOrder(const std::vector<std::string_view>& texts)
{
    return asciiOrder(
        qsizetype(texts.size()),
        [&](const NaturalAsciiKeys& ascii, std::string& arena, qsizetype i) {
            const std::string_view text = texts[size_t(i)];
            return ascii.append(arena, text.data(), qsizetype(text.size()));
        },
        [&](qsizetype i) { return texts[size_t(i)].size(); });
}

QList<int> naturalOrder(const QStringList& texts)
{
    std::optional<QList<int>> ascii = asciiOrder(
        texts.size(),
        [&](const NaturalAsciiKeys& keys, std::string& arena, qsizetype i) { return keys.append(arena, texts[i]); },
        [&](qsizetype i) { return size_t(texts[i].size()); });
    if (ascii)
        return std::move(*ascii);
    QList<int> order(texts.size());
    for (int i = 0; i < order.size(); ++i)
        order[i] = i;
    // Building the collation keys is the costly part of sorting a whole drive, so it is spread
    // over the thread pool in parts, each with a collator of its own.
    std::vector<std::optional<QCollatorSortKey>> keys(size_t(texts.size()));
    inParts(texts.size(), [&](qsizetype begin, qsizetype end) {
        const QCollator collator = naturalCollator();
        for (qsizetype i = begin; i < end; ++i)
            keys[size_t(i)].emplace(collator.sortKey(texts[i]));
    });
    std::stable_sort(order.begin(), order.end(),
                     [&](int a, int b) { return keys[size_t(a)]->compare(*keys[size_t(b)]) < 0; });
    return order;
}

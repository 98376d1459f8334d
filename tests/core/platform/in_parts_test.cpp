#include "platform/in_parts.h"
#include "platform/natural_sort.h"

#include "test_support.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <vector>

namespace {

// How many times each row of [0, n) was worked on, parts of `part` rows.
std::vector<int> timesWorked(qsizetype n, qsizetype part)
{
    auto times = std::make_unique<std::atomic<int>[]>(size_t(n));
    std::atomic<bool> wrongSize = false;
    inParts(
        n,
        [&](qsizetype begin, qsizetype end) {
            if (n > part && end - begin > part)
                wrongSize = true;
            for (qsizetype i = begin; i < end; ++i)
                ++times[size_t(i)];
        },
        part);
    EXPECT_FALSE(wrongSize);
    std::vector<int> out(static_cast<size_t>(n));
    for (qsizetype i = 0; i < n; ++i)
        out[size_t(i)] = times[size_t(i)];
    return out;
}

}  // namespace

TEST(InParts, EveryRowIsWorkedOnOnce)
{
    struct Case {
        qsizetype rows;
        qsizetype part;
    };
    for (const Case c :
         {Case{0, 4}, Case{1, 4}, Case{4, 4}, Case{5, 4}, Case{1001, 4}, Case{64, 1}, Case{100000, 128}}) {
        SCOPED_TRACE(testing::Message() << c.rows << " rows, " << c.part << " a part");
        EXPECT_EQ(timesWorked(c.rows, c.part), std::vector<int>(size_t(c.rows), 1));
    }
}

// Long work on every thread of the shared pool (thousands of stills' dates being read) holds up
// neither work in parts nor the sort of a long listing: the caller does every part itself.
TEST(InParts, WorkGoesOnWhileThePoolIsTaken)
{
    PoolTaken taken;
    EXPECT_EQ(timesWorked(1000, 8), std::vector<int>(1000, 1));

    constexpr int kNames = 40000;  // sorted in several runs, merged pairwise
    std::vector<std::string> texts;
    for (int i = kNames - 1; i >= 0; --i)
        texts.push_back("clip_" + std::to_string(i) + ".mov");
    const std::vector<std::string_view> names(texts.cbegin(), texts.cend());
    const std::optional<QList<int>> order = naturalAsciiOrder(names);
    ASSERT_TRUE(order.has_value());
    ASSERT_EQ(order->size(), kNames);
    EXPECT_EQ(order->first(), kNames - 1);
    EXPECT_EQ(order->last(), 0);
    EXPECT_TRUE(taken.heldThroughout());
}

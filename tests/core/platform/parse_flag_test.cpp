/*
 * Checks that parseFlag reads a setting as false only for empty text or one of the no-words, in
 * any letter case.
 */
#include "platform/parse_flag.h"

#include <gtest/gtest.h>

TEST(ParseFlag, FalseOnlyForTheNoWords)
{
    // Surrounding spaces, tabs, no-break and ideographic spaces are ignored, but a newline is not,
    // so "off\n" reads as true. "nope" is not a no-word.
    const std::pair<const char*, bool> cases[] = {
        {"", false},         {"0", false},      {"false", false},    {"NO", false},
        {"  Off\t ", false}, {" Off\t", false}, {"\u3000no", false}, {"\xC2\xA0no\xE3\x80\x80", false},
        {"yes", true},       {"1", true},       {"x", true},         {"off\n", true},
        {"TRUE", true},      {"nope", true},
    };
    for (const auto& [text, flag] : cases)
        EXPECT_EQ(parseFlag(QString::fromUtf8(text)), flag) << text;
}

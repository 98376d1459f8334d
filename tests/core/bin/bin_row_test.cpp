/*
 * Tests BinRow's key-based access. setValue(value, key) and value(key) route the generic keys to
 * the MetaFields member that suits the row's kind, and handle the name, extension, online state
 * and custom entries. The tests also cover per-kind editability, accept a date only from full
 * text, and check that displayValue and resolvedFields expand %-formulas while the stored field
 * keeps the formula. Every case builds its rows with rowOf, so each starts from fresh fields of
 * one kind.
 */
#include "bin/bin_row.h"
#include "platform/lang.h"

#include <gtest/gtest.h>

namespace {

// A row is offline when it has no url. Both the row's kind and its fields' kind are set, so the
// two agree.
BinRow rowOf(MetaKind kind, const QString& name, bool online = true)
{
    BinRow row;
    row.id = QUuid::createUuid();
    row.kind = kind;
    row.name = name;
    if (online)
        row.url = "/media/" + name;
    row.fields.kind = kind;
    return row;
}

TEST(BinRowKeys, EachKeyWritesTheFieldOfTheRowsKindAndReadsItBack)
{
    // The three generic keys land in different fields by kind. "title" is an image's caption but a
    // PDF's or video's title, and "extra" has no field at all for video or unsupported rows.
    struct Case {
        MetaKind kind;
        const char* key;
        QString MetaFields::*field;  // nullptr: nothing is written
    } cases[] = {
        {MetaKind::image, "title", &MetaFields::caption},
        {MetaKind::pdf, "title", &MetaFields::title},
        {MetaKind::video, "title", &MetaFields::title},
        {MetaKind::image, "author", &MetaFields::byline},
        {MetaKind::unsupported, "author", &MetaFields::author},
        {MetaKind::image, "extra", &MetaFields::copyright},
        {MetaKind::pdf, "extra", &MetaFields::subject},
        {MetaKind::video, "extra", nullptr},
        {MetaKind::unsupported, "extra", nullptr},
        {MetaKind::video, "clipname", &MetaFields::clipName},
        {MetaKind::video, "city", &MetaFields::city},
        {MetaKind::pdf, "country", &MetaFields::country},
        {MetaKind::image, "gps", &MetaFields::gps},
        {MetaKind::pdf, "keywords", &MetaFields::keywords},
    };
    for (const Case& c : cases) {
        BinRow row = rowOf(c.kind, "a.x");
        row.setValue("v", c.key);
        // A fresh row of the same kind shows that a key with no field leaves every field as it
        // was.
        const MetaFields untouched = rowOf(c.kind, "a.x").fields;
        if (c.field) {
            EXPECT_EQ(row.fields.*c.field, "v") << c.key << int(c.kind);
            EXPECT_EQ(row.value(c.key), "v") << c.key;
        } else {
            EXPECT_EQ(row.fields, untouched) << c.key;
            // value() of a key with no field reads empty.
            EXPECT_EQ(row.value(c.key), "") << c.key;
        }
    }
}

TEST(BinRowKeys, NameExtOnlineAndCustomKeys)
{
    BinRow offline = rowOf(MetaKind::video, "A001.mov", false);
    EXPECT_EQ(offline.value("name"), "A001.mov");
    EXPECT_EQ(offline.value("ext"), "mov");
    EXPECT_EQ(offline.value("online"), "Offline");
    // Lang::setZh is global, so it is set back to false afterwards and later tests see English.
    Lang::setZh(true);
    EXPECT_EQ(offline.value("online"), QString::fromUtf8("离线"));
    EXPECT_EQ(rowOf(MetaKind::video, "A.mov").value("online"), QString::fromUtf8("在线"));
    Lang::setZh(false);

    BinRow row = rowOf(MetaKind::image, "IMG_1.JPG");
    row.setValue("Hero.JPG", "name");
    EXPECT_EQ(row.value("name"), "Hero.JPG");
    // An empty name clears the pending name rather than storing an empty one, so value() shows the
    // current name again.
    row.setValue("", "name");
    EXPECT_FALSE(row.pendingName);
    EXPECT_EQ(row.value("name"), "IMG_1.JPG");
    // An empty extension, unlike an empty name, is kept: newExt holds "" rather than nullopt, so
    // taking an extension off is a pending change.
    row.setValue("", "ext");
    EXPECT_EQ(row.newExt, std::optional<QString>(""));
    EXPECT_EQ(row.value("ext"), "");
    row.setValue("Online", "online");
    EXPECT_EQ(row.value("online"), "Online");

    row.setValue("12", "custom:Scene");
    // An empty custom value still creates the entry.
    row.setValue("", "custom:Take");
    EXPECT_EQ(row.fields.custom.value("Scene"), "12");
    EXPECT_TRUE(row.fields.custom.contains("Take"));
    row.setValue("short", "cust");  // a key shorter than "custom:" is the entry with no name
    EXPECT_EQ(row.fields.custom.value(""), "short");
    // The key is read as custom after its first seven characters, the length of "custom:", so
    // "xxxxxxxScene" reads the Scene entry.
    EXPECT_EQ(row.value("xxxxxxxScene"), "12");
}

TEST(BinRowKeys, EditabilityPerKind)
{
    // Thirteen keys; each editable string below has one letter per key, in this order.
    const char* keys[] = {"name", "clipname", "online", "title",    "author", "extra",       "ext",
                          "city", "country",  "gps",    "keywords", "date",   "custom:Scene"};
    // One letter per key above: y editable, n not.
    struct Case {
        MetaKind kind;
        // For example, pdf "yyyyyyynnnyny": city, country, gps and date are not editable, while
        // keywords and the custom column are.
        const char* editable;
    } cases[] = {
        {MetaKind::image, "yyyyyyyyyyyyy"},
        {MetaKind::pdf, "yyyyyyynnnyny"},
        {MetaKind::video, "yyyyynynnnnyy"},
        {MetaKind::unsupported, "yyynnnynnnnny"},
    };
    for (const Case& c : cases) {
        const BinRow row = rowOf(c.kind, "a.x");
        // 13 is the length of keys and of each editable string.
        for (int i = 0; i < 13; ++i)
            EXPECT_EQ(row.isEditable(keys[i]), c.editable[i] == 'y') << keys[i] << " kind " << int(c.kind);
    }
}

TEST(BinRowDates, OnlyTheFullTextSetsADate)
{
    struct Case {
        const char* text;
        const char* stored;
    } cases[] = {
        {"2024-05-01 09:30:00", "2024-05-01 09:30:00"},
        {"2024-05-01", ""},
        {"tomorrow", ""},
        {"", ""},
        {" 2024-05-01 09:30:00", ""},
        {"2024-13-01 09:30:00", ""},
    };
    for (const Case& c : cases) {
        BinRow row = rowOf(MetaKind::image, "a.jpg");
        // A date is set first, so a rejected text shows up as a cleared date rather than one left
        // untouched.
        row.fields.date = QDateTime(QDate(2000, 1, 1), QTime(0, 0));
        row.setValue(c.text, "date");
        EXPECT_EQ(row.value("date"), c.stored) << c.text;
        // *c.stored != 0 is true when the expected text is non-empty.
        EXPECT_EQ(row.fields.date.has_value(), *c.stored != 0) << c.text;
    }
}

TEST(BinRowFormulas, CellsExpandAgainstTheRowAndReportUnknownTokens)
{
    BinRow row = rowOf(MetaKind::video, "A001_C002.mov");
    row.fields.custom = {{"Scene", "12"}, {"Shot/Take", "3b"}};
    row.fields.date = QDateTime(QDate(2024, 5, 1), QTime(9, 30));
    row.setValue("%scene_%shot_take-%n-%name", "clipname");
    row.setValue("%take", "custom:Note");
    // A lone % with nothing after it is plain text; title resolves to "100%".
    row.setValue("100%", "title");
    EXPECT_EQ(row.value("clipname"), "%scene_%shot_take-%n-%name");
    // %scene took the Scene entry, %shot_take the Shot/Take entry, %n gave 1 and %name the file
    // name without its extension, giving "12_3b-1-A001_C002".
    EXPECT_EQ(row.displayValue("clipname"), "12_3b-1-A001_C002");
    EXPECT_TRUE(row.formulaDiagnostics("clipname").isEmpty());
    // %take matches nothing, so it stays as typed and formulaDiagnostics lists it.
    EXPECT_EQ(row.displayValue("custom:Note"), "%take");
    EXPECT_EQ(row.formulaDiagnostics("custom:Note"), QStringList{"%take"});
    EXPECT_TRUE(row.formulaDiagnostics("custom:Scene").isEmpty());
    EXPECT_EQ(row.displayValue("date"), "2024-05-01 09:30:00");

    // resolvedFields returns a copy with every formula cell expanded; row.fields is left as typed.
    const MetaFields resolved = row.resolvedFields();
    EXPECT_EQ(resolved.clipName, "12_3b-1-A001_C002");
    EXPECT_EQ(resolved.custom.value("Note"), "%take");
    EXPECT_EQ(resolved.title, "100%");
    EXPECT_EQ(row.fields.clipName, "%scene_%shot_take-%n-%name");  // the row keeps its formula

    // A formula sees the stored text of another formula cell, never its expansion.
    row.setValue("%clipname!", "custom:Label");
    EXPECT_EQ(row.resolvedFields().custom.value("Label"), "%scene_%shot_take-%n-%name!");
}

}  // namespace

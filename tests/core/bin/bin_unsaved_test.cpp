// What counts as unsaved, and what Save writes: only a new name, a new extension or a field the
// writers put into files. Values that stay in the bin (tool columns, imported logging values,
// blank cells) leave the files alone; a Save runs off the GUI thread.
#include "../metadata/media_tools.h"
#include "bin/bin_duplicates.h"
#include "bin/bin_import.h"
#include "bin/bin_save.h"
#include "bin_support.h"
#include "metadata/metadata_writer.h"

#include <QFileInfo>
#include <gtest/gtest.h>

namespace {

// Makes real images on disk so that Save has files to write and their bytes can be compared; the
// rows are read and settled before any case runs.
struct StillsFixture : BinFixture {
    QList<FileItem> items;
    explicit StillsFixture(int count)
    {
        QStringList names;
        for (int i = 0; i < count; ++i) {
            names << QStringLiteral("s%1.jpg").arg(i);
            EXPECT_TRUE(makeImage(env.path(names.last())));
        }
        items = list(names);
        bin().onAppear();
        EXPECT_TRUE(settle());
    }
    // The bytes of every still, compared before and after a save to show whether the files were
    // touched.
    QList<QByteArray> contents() const
    {
        QList<QByteArray> out;
        for (const FileItem& item : items)
            out << readFile(item.url);
        return out;
    }
    // saveAll returns while the save is still running, so this polls running until it stops.
    void saveAndWait()
    {
        bin().saver().saveAll();
        ASSERT_TRUE(QTest::qWaitFor([this] { return !bin().saver().running(); }, 30000));
    }
};

TEST(BinUnsaved, ValuesThatStayInTheBinAreNothingToSave)
{
    const QList<std::pair<const char*, std::function<void(StillsFixture&)>>> cases = {
        {"Find duplicates",
         [](StillsFixture& f) { runTool(f.bin().duplicates(), [&] { f.bin().duplicates().findDuplicates(); }); }},
        {"CSV import of logging values with blank cells",
         [](StillsFixture& f) {
             // s0.jpg gets Scene 4 with blank Take and Good, s1.jpg gets only Good 1, and s2.jpg
             // is not in the file.
             BinImport::importFile(*f.store, f.store->files(), f.store->bin(), f.store->intake(),
                                   f.env.makeFile("in.csv", "File Name,Scene,Take,Good\ns0.jpg,4,,\ns1.jpg,,,1\n"),
                                   "csv");
         }},
    };
    for (const auto& [name, act] : cases) {
        SCOPED_TRACE(name);
        StillsFixture f(3);
        const QList<QByteArray> before = f.contents();
        act(f);
        // The values live in the rows, unlike the originals, yet no count below sees anything to
        // write.
        EXPECT_NE(f.bin().rows()[0].fields, f.original(f.items[0].id));  // the bin holds the values
        EXPECT_EQ(BinSave::pendingCount(f.bin().rows(), f.store->meta()), 0);
        EXPECT_EQ(f.store->unsavedMetaItems(), 0);
        f.saveAndWait();
        EXPECT_EQ(f.store->status(), "Saved 0 file(s).");
        EXPECT_EQ(f.contents(), before);
    }
}

// A written field counts and is written; the save returns at once and the files are written
// while the event loop runs.
TEST(BinUnsaved, WrittenFieldsCountAndAreSavedOffTheGuiThread)
{
    // Skipped without exiftool, which the last check uses to read the written caption back.
    if (const QString missing = missingTool({"exiftool"}); !missing.isEmpty())
        GTEST_SKIP() << missing.toStdString();
    StillsFixture f(20);
    // Caption is a field the jpeg writer writes; the custom Scene only makes the rows differ
    // further.
    f.bin().editRows([](QList<BinRow>& rows) {
        QList<int> all;
        for (int i = 0; i < rows.size(); ++i) {
            rows[i].fields.caption = "Take";
            rows[i].fields.custom.insert("Scene", "1");
            all << i;
        }
        return all;
    });
    EXPECT_EQ(BinSave::pendingCount(f.bin().rows(), f.store->meta()), 20);
    EXPECT_EQ(f.store->unsavedMetaItems(), 20);
    const QList<QByteArray> before = f.contents();
    f.bin().saver().saveAll();
    // Still running right after saveAll returns: the writing happens while the test waits on the
    // event loop.
    EXPECT_TRUE(f.bin().saver().running());
    EXPECT_TRUE(f.bin().busy());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !f.bin().saver().running(); }, 30000));
    EXPECT_FALSE(f.bin().busy());
    EXPECT_EQ(f.store->status(), "Saved 20 file(s).");
    EXPECT_EQ(f.store->unsavedMetaItems(), 0);
    EXPECT_NE(f.contents(), before);
    // The caption lands in the IPTC Caption-Abstract tag of s3.jpg.
    EXPECT_EQ(exiftool(f.items[3].url, {"-IPTC:all"}).value("Caption-Abstract").toString(), "Take");
}

// The one rule of what is written into which kind of file, field by field: the writers' table,
// both unsaved counts and Reload's question agree with it, in both languages.
TEST(BinUnsaved, EachKindCountsExactlyTheFieldsItsWriterWrites)
{
    using E = EditedField;
    // All thirteen editable fields; each is tried alone on each kind.
    const QList<E> every = {E::date,    E::caption, E::byline,  E::copyright, E::keywords, E::title,   E::author,
                            E::subject, E::city,    E::country, E::gps,       E::desc,     E::clipName};
    const QList<std::pair<QString, QList<E>>> written = {
        {"a.jpg", {E::date, E::caption, E::byline, E::copyright, E::keywords, E::city, E::country, E::gps}},
        {"b.pdf", {E::title, E::author, E::subject, E::keywords}},
        {"c.mov", {E::date, E::title, E::author, E::desc, E::copyright}},
        {"d.txt", {}},
    };
    MetaFields typed;
    typed.date = QDateTime(QDate(2024, 7, 1), QTime(23, 30));
    typed.caption = typed.byline = typed.copyright = typed.keywords = typed.title = typed.author = typed.subject =
        typed.city = typed.country = typed.desc = typed.clipName = "typed";
    typed.gps = "48.8584, 2.2945";
    BinFixture f;
    f.list({"a.jpg", "b.pdf", "c.mov", "d.txt"});
    f.bin().onAppear();
    ASSERT_TRUE(f.settle());
    // Cancel on every question, so each reload only asks and changes nothing.
    f.desk->confirmAnswer = false;
    for (int i = 0; i < written.size(); ++i) {
        const BinRow listed = f.row(i);
        for (E field : every) {
            const bool writes = written[i].second.contains(field);
            SCOPED_TRACE(written[i].first.toStdString() + " field " + std::to_string(int(field)));
            EXPECT_EQ(MetadataWriter::writesField(listed.kind, field), writes);
            BinRow edited = listed;
            // Only this one field takes the typed value; the rest stay as read.
            copyField(edited.fields, typed, field);
            f.bin().writeRow(i, edited);
            EXPECT_EQ(BinSave::pendingCount(f.bin().rows(), f.store->meta()), writes ? 1 : 0);
            EXPECT_EQ(f.store->unsavedMetaItems(), writes ? 1 : 0);
            for (bool zh : {false, true}) {
                f.store->setLangZh(zh);
                f.bin().reloadMetadata();
                // takeLast also keeps the list from growing; each reload asks, because the edit
                // either is unsaved or is kept only in the bin.
                const QString asked = f.desk->confirmations.takeLast();
                const QString unsaved = zh ? QString::fromUtf8("1 行有尚未保存的编辑。")
                                           : "1 row(s) have edits that are not saved.";
                const QString binOnly = zh ? QString::fromUtf8("1 行有仅保存在 Bin 中的值。")
                                           : "1 row(s) have values kept only in the bin.";
                EXPECT_EQ(asked.contains(unsaved), writes) << asked.toStdString();
                EXPECT_EQ(asked.contains(binOnly), !writes) << asked.toStdString();
            }
            f.store->setLangZh(false);
            // Puts back the row as read so the next field starts with nothing unsaved.
            f.bin().writeRow(i, listed);
        }
    }
}

// What a writer leaves as the file has it is no change to write: a cleared date, a text that is
// no position.
TEST(BinUnsaved, ValuesAWriterLeavesAloneAreNotCounted)
{
    BinFixture f;
    f.list({"a.jpg"});
    f.bin().onAppear();
    ASSERT_TRUE(f.settle());
    MetaFields original = f.row(0).fields;
    original.date = QDateTime(QDate(2020, 1, 2), QTime(3, 4, 5));
    original.gps = "1.5, 2.5";
    // Makes this date and position the row's original, so each case has something to clear or
    // spoil.
    f.store->editMeta([&](MetaDrafts& m) { m.metaOriginal.insert(f.row(0).id, original); });
    const QList<std::pair<const char*, std::function<void(MetaFields&)>>> cases = {
        {"date cleared", [](MetaFields& m) { m.date.reset(); }},
        {"position cleared", [](MetaFields& m) { m.gps.clear(); }},
        {"position out of range", [](MetaFields& m) { m.gps = "91, 200"; }},
        {"not a position", [](MetaFields& m) { m.gps = "north"; }},
    };
    for (const auto& [name, change] : cases) {
        SCOPED_TRACE(name);
        BinRow row = f.row(0);
        // Each case starts from the original, so just the one changed field differs from it.
        row.fields = original;
        change(row.fields);
        f.bin().writeRow(0, row);
        EXPECT_EQ(BinSave::pendingCount(f.bin().rows(), f.store->meta()), 0);
        EXPECT_EQ(f.store->unsavedMetaItems(), 0);
    }
}

}  // namespace

#include "bin/bin_import.h"
#include "bin/bin_relink.h"
#include "bin_support.h"

#include <QUrl>
#include <gtest/gtest.h>

namespace {

// An offline row that recorded where its file was; "" for none.
BinRow recorded(const QString& name, const QString& path)
{
    BinRow row = offlineRow(name);
    if (!path.isEmpty())
        row.fields.custom.insert("Source Path", path);
    return row;
}

// Which file each row settles on, by row (0-based) → the found file's path, "-" for none.
QStringList settled(const QList<BinRow>& rows, const QList<BinRelink::FoundFile>& found)
{
    const QHash<QUuid, QString> pairs = BinRelink::pairs(rows, found);
    QStringList out;
    for (const BinRow& row : rows)
        out << pairs.value(row.id, "-");
    return out;
}

// Cards restart their numbering and a folder may hold a file of the same name as its parent:
// each row takes the file whose folders end as its recorded path does, a name alone settles only
// a single candidate, and where files or rows fit alike none is taken.
TEST(BinRelink, EachRowSettlesOnItsOwnFileOrNone)
{
    const QString c1 = "/Volumes/X/CARD1/C0001.MP4", c2 = "/Volumes/X/CARD2/C0001.MP4",
                  c3 = "/Volumes/X/CARD3/C0001.MP4";
    const struct {
        const char* what;
        QList<QPair<QString, QString>> rows;  // name, recorded path
        QList<BinRelink::FoundFile> found;
        QStringList expected;
    } cases[] = {
        {"three cards",
         {{"C0001.MP4", c1}, {"C0001.MP4", c2}, {"C0001.MP4", c3}},
         {{"/m/CARD3/C0001.MP4", 1}, {"/m/CARD1/C0001.MP4", 1}, {"/m/CARD2/C0001.MP4", 1}},
         {"/m/CARD1/C0001.MP4", "/m/CARD2/C0001.MP4", "/m/CARD3/C0001.MP4"}},
        {"a card missing leaves its row offline",
         {{"C0001.MP4", c1}, {"C0001.MP4", c2}, {"C0001.MP4", c3}},
         {{"/m/CARD1/C0001.MP4", 1}, {"/m/CARD3/C0001.MP4", 1}},
         {"/m/CARD1/C0001.MP4", "-", "/m/CARD3/C0001.MP4"}},
        {"the card folder itself chosen",
         {{"C0001.MP4", c1}, {"C0001.MP4", c2}, {"C0001.MP4", c3}},
         {{"/m/CARD2/C0001.MP4", 0}},
         {"-", "/m/CARD2/C0001.MP4", "-"}},
        {"top and sub",
         {{"A001.mov", "/Volumes/X/A001.mov"}, {"A001.mov", "/Volumes/X/sub/A001.mov"}},
         {{"/m/sub/A001.mov", 1}, {"/m/A001.mov", 0}},
         {"/m/A001.mov", "/m/sub/A001.mov"}},
        {"the top row alone keeps out of sub",
         {{"A001.mov", "/Volumes/X/A001.mov"}},
         {{"/m/sub/A001.mov", 1}, {"/m/A001.mov", 0}},
         {"/m/A001.mov"}},
        {"a path recorded on Windows",
         {{"A001.mov", "D:\\Shoot\\sub\\A001.mov"}},
         {{"/m/A001.mov", 0}, {"/m/sub/A001.mov", 1}},
         {"/m/sub/A001.mov"}},
        {"a name alone, one file", {{"B002.mov", ""}}, {{"/m/deep/B002.mov", 1}}, {"/m/deep/B002.mov"}},
        {"a name alone, two files", {{"B002.mov", ""}}, {{"/m/B002.mov", 0}, {"/m/old/B002.mov", 1}}, {"-"}},
        {"two rows of a name alone, one file", {{"B002.mov", ""}, {"B002.mov", ""}}, {{"/m/B002.mov", 0}}, {"-", "-"}},
        {"two copies fit alike",
         {{"A001.mov", "/Volumes/X/CARD1/A001.mov"}},
         {{"/m/a/CARD1/A001.mov", 2}, {"/m/b/CARD1/A001.mov", 2}},
         {"-"}},
        {"names in either Unicode form, kept as written",
         {{QString::fromUtf8("Cafe\xCC\x81.mov"), QString::fromUtf8("/Volumes/X/Cafe\xCC\x81.mov")},
          {QString::fromUtf8("Caf\xC3\xA9 2.mov"), ""}},
         {{QString::fromUtf8("/m/Caf\xC3\xA9.mov"), 0}, {QString::fromUtf8("/m/Cafe\xCC\x81 2.mov"), 0}},
         {QString::fromUtf8("/m/Caf\xC3\xA9.mov"), QString::fromUtf8("/m/Cafe\xCC\x81 2.mov")}},
        {"blanks are part of the name",
         {{"PAD_R.mov ", ""}, {"  padded  .mov", ""}},
         {{"/m/PAD_R.mov", 0}, {"/m/PAD_R.mov ", 0}, {"/m/padded  .mov", 0}},
         {"/m/PAD_R.mov ", "-"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QList<BinRow> rows;
        for (const auto& [name, path] : c.rows)
            rows << recorded(name, path);
        EXPECT_EQ(settled(rows, c.found), c.expected);
    }
}

// Rows that are online are not relinked, whatever their name.
TEST(BinRelink, OnlyOfflineRowsArePaired)
{
    BinRow online = offlineRow("A001.mov");
    online.url = "/elsewhere/A001.mov";
    EXPECT_EQ(settled({online}, {{"/m/A001.mov", 0}}), QStringList{"-"});
}

// A document naming the files on a volume this computer lacks, imported into an empty bin, then
// Relink over the folder that holds the files: each row is linked to its own file and keeps its
// clip's values, and the count says how many rows went online.
TEST(BinRelink, RowsOfADocumentFromAnotherVolumeRelinkToTheirOwnFiles)
{
    const struct {
        QString file;  // as the document names it below /Volumes/X, and as it lies below media/
        QString onDisk;
    } clips[] = {
        {"CARD1/C0001.MP4", "CARD1/C0001.MP4"},
        {"CARD2/C0001.MP4", "CARD2/C0001.MP4"},
        {"CARD3/C0001.MP4", "CARD3/C0001.MP4"},
        {"A001.mov", "A001.mov"},
        {"sub/A001.mov", "sub/A001.mov"},
        {"B002.mov", "B002.mov"},
        {QString::fromUtf8("Cafe\xCC\x81.mov"), QString::fromUtf8("Caf\xC3\xA9.mov")},  // decomposed, as Macs write
        {"PAD_R.mov ", "PAD_R.mov "},
    };
    const qsizetype count = std::size(clips);
    // FCPXML 1.10 as its documentation gives it; the scene tells the clips apart.
    QString assets, spine;
    for (qsizetype i = 0; i < count; ++i) {
        const QString url = "file://"
                          + QString::fromLatin1(QUrl::toPercentEncoding("/Volumes/X/" + clips[i].file, "/"));
        assets += QStringLiteral(
                      "    <asset id=\"r%1\" name=\"clip\" start=\"0s\" duration=\"250/25s\" hasVideo=\"1\" "
                      "format=\"r1\">\n      <media-rep kind=\"original-media\" src=\"%2\"/>\n    </asset>\n")
                      .arg(i + 2)
                      .arg(url);
        spine += QStringLiteral("            <asset-clip ref=\"r%1\" name=\"clip %1\" duration=\"250/25s\">\n"
                                "              <metadata><md key=\"com.apple.proapps.studio.scene\" value=\"S%1\"/>"
                                "</metadata>\n            </asset-clip>\n")
                     .arg(i + 2);
    }
    const QString doc = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE fcpxml>\n"
                                       "<fcpxml version=\"1.10\">\n  <resources>\n    <format id=\"r1\" "
                                       "frameDuration=\"1/25s\" width=\"1920\" height=\"1080\"/>\n%1  </resources>\n"
                                       "  <library>\n    <event name=\"Day 1\">\n      <project name=\"Cards\">\n"
                                       "        <sequence format=\"r1\">\n          <spine>\n%2          </spine>\n"
                                       "        </sequence>\n      </project>\n    </event>\n  </library>\n"
                                       "</fcpxml>\n")
                            .arg(assets, spine);
    for (const bool zh : {false, true}) {
        SCOPED_TRACE(zh ? "zh" : "en");
        BinFixture f;
        f.bin().onAppear();
        f.store->setLangZh(zh);
        BinImport::importFile(*f.store, f.store->files(), f.bin(), f.store->intake(),
                              f.env.makeFile("docs/cards.fcpxml", doc.toUtf8()), "fcpxml");
        ASSERT_EQ(f.bin().rows().size(), count) << f.store->status().toStdString();
        QHash<QString, QString> sceneOf;  // the file each scene belongs to
        for (qsizetype i = 0; i < count; ++i) {
            ASSERT_TRUE(f.row(int(i)).isOffline());
            sceneOf.insert(QStringLiteral("S%1").arg(i + 2), f.env.makeFile("media/" + clips[i].onDisk));
        }
        f.env.makeFile("media/CARD1/C0002.MP4");  // no row of its name: not listed

        f.desk->chosenFiles = {f.env.path("media")};
        BinRelink::relinkOffline(*f.store, f.bin(), *f.desk);
        EXPECT_EQ(f.store->status(),
                  zh ? QString::fromUtf8("已关联 8 个文件。") : QStringLiteral("Relinked 8 file(s)."));
        EXPECT_EQ(f.store->items().size(), count);
        ASSERT_TRUE(f.settle());
        ASSERT_EQ(f.bin().rows().size(), count);
        for (const BinRow& row : f.bin().rows()) {
            const QString scene = row.value("custom:Scene");
            EXPECT_EQ(row.url, sceneOf.value(scene)) << scene.toStdString();
        }

        // Nothing is left to link, and the count says so.
        BinRelink::relinkOffline(*f.store, f.bin(), *f.desk);
        EXPECT_EQ(f.store->status(),
                  zh ? QString::fromUtf8("已关联 0 个文件。") : QStringLiteral("Relinked 0 file(s)."));
    }
}

// Rows the pairing leaves without a file stay offline and are not counted, while the others
// link: the second card's file is missing and two files would fit a row of a name alone.
TEST(BinRelink, TheCountIsOfRowsThatWentOnline)
{
    BinFixture f;
    f.bin().onAppear();
    f.bin().setRows({recorded("C0001.MP4", "/Volumes/X/CARD1/C0001.MP4"),
                     recorded("C0001.MP4", "/Volumes/X/CARD2/C0001.MP4"), recorded("B002.mov", "")});
    for (const char* name : {"media/CARD1/C0001.MP4", "media/B002.mov", "media/old/B002.mov"})
        f.env.makeFile(name);
    EXPECT_EQ(BinRelink::relink(f.bin(), BinRelink::filesFound({f.env.path("media")})), 1);
    ASSERT_TRUE(f.settle());
    ASSERT_EQ(f.bin().rows().size(), 3);
    EXPECT_EQ(f.row(0).url, f.env.path("media/CARD1/C0001.MP4"));
    EXPECT_TRUE(f.row(1).isOffline());
    EXPECT_TRUE(f.row(2).isOffline());
    EXPECT_EQ(f.store->items().size(), 1);
}

}  // namespace

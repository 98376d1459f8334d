// Hostile documents must never reach the network or the disk, expand without bound, hang or crash.
#include "interchange/fcp7_xml_format.h"
#include "interchange/fcpxml_format.h"
#include "interchange_support.h"

#include <QFile>

namespace {

// Builds the classic entity bomb: each of l1 to l10 repeats the previous entity ten times, so full
// expansion of l10 would be 10^10 copies of "ha".
QString billionLaughs()
{
    QString doc = QStringLiteral("<?xml version=\"1.0\"?>\n<!DOCTYPE fcpxml [\n<!ENTITY l0 \"ha\">\n");
    for (int i = 1; i <= 10; ++i)
        doc += QStringLiteral("<!ENTITY l%1 \"%2\">\n").arg(i).arg(QStringLiteral("&l%1;").arg(i - 1).repeated(10));
    return doc + QStringLiteral("]>\n<fcpxml><asset-clip name=\"&l10;\"><note>&l10;</note></asset-clip></fcpxml>");
}

}  // namespace

// A secret file is written to a temporary directory and referenced by file and network SYSTEM
// entities, plus an external parameter entity. No cell read by either importer may contain its
// content.
TEST(HostileXml, ExternalEntitiesAreNeverLoaded)
{
    QTemporaryDir dir;
    const QString secret = dir.filePath("secret.txt");
    QFile f(secret);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("TOP SECRET");
    f.close();
    // The same payload is tried under both roots, so that each importer sees it as its own format.
    for (const char* root : {"fcpxml", "xmeml"}) {
        const QString doc =
            QStringLiteral("<?xml version=\"1.0\"?>\n<!DOCTYPE %1 [\n<!ENTITY file SYSTEM \"file://%2\">\n"
                           "<!ENTITY net SYSTEM \"http://192.0.2.1/x.dtd\">\n<!ENTITY %% p SYSTEM "
                           "\"http://192.0.2.1/p\"> %%p;\n]>\n"
                           "<%1><asset-clip name=\"&file;\"><note>&file;&net;</note></asset-clip>"
                           "<clipitem><name>&file;</name><file id=\"f\"><name>&net;x.mov</name></file></clipitem></%1>")
                .arg(QLatin1String(root), secret);
        const ImportedTable fcpx = Exporter::importFCPXML(doc), fcp7 = Exporter::importFCP7XML(doc);
        for (const ImportedTable* t : {&fcpx, &fcp7})
            for (const QStringList& row : t->rows)
                for (const QString& cell : row)
                    EXPECT_FALSE(cell.contains(QLatin1String("TOP SECRET"))) << root;
    }
}

// Neither reader may expand the bomb: cells read as FCPXML stay under 1000 characters, and the
// FCP7 reader returns no rows.
TEST(HostileXml, BillionLaughsIsNotExpanded)
{
    const QString doc = billionLaughs();
    const ImportedTable fcpx = Exporter::importFCPXML(doc);
    const ImportedTable fcp7 = Exporter::importFCP7XML(doc);
    for (const QStringList& row : fcpx.rows)
        for (const QString& cell : row)
            EXPECT_LT(cell.size(), 1000);
    EXPECT_TRUE(fcp7.rows.isEmpty());
}

// Checks that 100,000 large clips are all parsed without truncation. Every clip but the last
// refers to one asset, so they merge into a single row, and the final clip on another asset makes
// a second row.
TEST(HostileXml, HundredMegabyteDocumentIsReadToTheEnd)
{
    const int clips = 100'000;
    QString doc = QStringLiteral("<fcpxml><resources><asset id=\"a\" src=\"file:///big.mov\"/>"
                                 "<asset id=\"b\" src=\"file:///last.mov\"/></resources>");
    // Reserves about 1050 characters per clip so the append loop does not keep reallocating the
    // 100 MB buffer.
    doc.reserve(1050 * clips + 100);
    const QString clip = QStringLiteral("<asset-clip ref=\"a\" name=\"c\"><note>%1</note></asset-clip>\n")
                             .arg(QString(1000, QLatin1Char('n')));
    for (int i = 0; i < clips; ++i)
        doc += clip;
    doc += QStringLiteral("<asset-clip ref=\"b\" name=\"last\"/></fcpxml>");
    ASSERT_GE(doc.size(), 100'000'000);
    ImportNotes notes;
    const ImportedTable t = Exporter::importFCPXML(doc, &notes);
    // Every clip is counted, including the last, even though they collapse into two rows.
    EXPECT_EQ(notes.clips, clips + 1);
    ASSERT_EQ(t.rows.size(), 2);
    EXPECT_EQ(t.rows.back()[1], QStringLiteral("last"));
}

// 200,000 nested bins would overflow a recursive parser; the FCP7 reader must still find the clip
// at the bottom.
TEST(HostileXml, DeepNestingDoesNotExhaustTheStack)
{
    const int depth = 200'000;
    const QString doc = QStringLiteral("<xmeml>") + QStringLiteral("<bin>").repeated(depth)
                      + QStringLiteral("<clipitem><file id=\"f\"><name>deep.mov</name></file></clipitem>")
                      + QStringLiteral("</bin>").repeated(depth) + QStringLiteral("</xmeml>");
    const ImportedTable t = Exporter::importFCP7XML(doc);
    ASSERT_EQ(t.rows.size(), 1);
    EXPECT_EQ(t.rows[0][0], QStringLiteral("deep.mov"));
    // The xmeml root is not FCPXML, so that reader yields no rows.
    EXPECT_EQ(Exporter::importFCPXML(doc).rows.size(), 0);
}

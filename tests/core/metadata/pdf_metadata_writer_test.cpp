/*
 * Tests the PDF save through MetadataWriter against documents written by hand, by exiftool or by
 * qpdf. After each save, the result is read back by pdfinfo, exiftool, qpdf, poppler's renderer,
 * exiv2 and the app's own reader, and all of them are expected to agree. Saves are expected to
 * append to the file so that its earlier bytes stay a prefix, to keep encryption as it was, and to
 * leave damaged or password-locked documents as they were. Other cases cover XMP packets with
 * unusual prefixes, several lists or other languages. Tests that need an external tool skip when
 * it is missing.
 */
#include "media_tools.h"
#include "metadata/media_bridge.h"
#include "metadata/metadata_writer.h"
#include "test_support.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>
#include <QRegularExpression>
#include <QXmlStreamReader>
#include <functional>
#include <gtest/gtest.h>

namespace {

// The keywords hold an empty item, a trailing comma and stray spaces;
// WritesTheDocumentInformationOthersRead expects them back as "call sheet, day 3". The title mixes
// CJK and ASCII, and the subject has an accented letter, so both need more than plain ASCII in the
// file.
MetaFields pdfRecord()
{
    MetaFields f;
    f.kind = MetaKind::pdf;
    f.title = QString::fromUtf8("通告单 Day 3");
    f.author = "DIT Jane";
    f.subject = QString::fromUtf8("Café");
    f.keywords = "call sheet,, day 3 ,";
    f.caption = "not written for PDF";
    return f;
}

// Reads into a fresh record so that only what the file holds shows, with nothing carried over from
// the record that was saved.
MetaFields readBack(const QString& path)
{
    MetaFields f;
    ImagePdfReader::readPdf(path, f);
    return f;
}

// pdfinfo's "Key: value" lines as a map.
QMap<QString, QString> pdfinfo(const QString& path)
{
    QMap<QString, QString> out;
    // Each line is split at its first colon only, so a value that holds colons stays whole;
    // "Title:   Old" maps "Title" to "Old".
    for (const QString& line : QString::fromUtf8(runTool("pdfinfo", {path}).out).split('\n')) {
        const qsizetype colon = line.indexOf(':');
        // A colon at position 0, or none at all, means the line has no key, so it is skipped.
        if (colon > 0)
            out.insert(line.left(colon), line.mid(colon + 1).trimmed());
    }
    return out;
}

QString missingPdfTools()
{
    // The tools that most tests here need to read, extract text from and check the saved document.
    return missingTool({"pdfinfo", "pdftotext", "qpdf"});
}

TEST(PdfWriter, WritesTheDocumentInformationOthersRead)
{
    if (const QString m = missingPdfTools(); !m.isEmpty())
        GTEST_SKIP() << m.toStdString();
    TestEnv env;
    const QString withInfo = env.makeFile("a.pdf", handWrittenPdf("/Title (Old) /Author (Old author) /Creator (Kept)"));
    const QString withoutInfo = env.makeFile("b.pdf", handWrittenPdf({}));
    // The same record is saved onto a document whose information dictionary has old entries and
    // onto one with no information at all; both must end up reading the same.
    for (const QString& path : {withInfo, withoutInfo}) {
        ASSERT_TRUE(MetadataWriter::writeImageOrPDF(pdfRecord(), path)) << path.toStdString();
        const auto info = pdfinfo(path);
        EXPECT_EQ(info["Title"], QString::fromUtf8("通告单 Day 3"));
        EXPECT_EQ(info["Author"], "DIT Jane");
        EXPECT_EQ(info["Subject"], QString::fromUtf8("Café"));
        // The empty item and the spaces around items are dropped when written, so pdfinfo sees the
        // normalised list.
        EXPECT_EQ(info["Keywords"], "call sheet, day 3");
        // The page content is not touched by a metadata save, so the extracted text is the same
        // for both documents.
        EXPECT_EQ(QString::fromUtf8(runTool("pdftotext", {path, "-"}).out).trimmed(), "Call sheet day 3");
        EXPECT_TRUE(runTool("qpdf", {"--check", path}).ok());
        const MetaFields back = readBack(path);
        EXPECT_EQ(back.title, QString::fromUtf8("通告单 Day 3"));
        EXPECT_EQ(back.keywords, "call sheet, day 3");
        EXPECT_EQ(back.subject, QString::fromUtf8("Café"));
    }
    // Only the first document had a Creator; an entry the record doesn't edit survives the save.
    EXPECT_EQ(pdfinfo(withInfo)["Creator"], "Kept");
}

TEST(PdfWriter, EmptyFieldsBecomeEmptyTexts)
{
    if (const QString m = missingPdfTools(); !m.isEmpty())
        GTEST_SKIP() << m.toStdString();
    TestEnv env;
    const QString path = env.makeFile("a.pdf", handWrittenPdf("/Title (Old) /Keywords (x, y)"));
    // A record with every text empty: the old Title and Keywords must be replaced by empty texts,
    // not left in place.
    MetaFields f;
    f.kind = MetaKind::pdf;
    ASSERT_TRUE(MetadataWriter::writeImageOrPDF(f, path));
    const MetaFields back = readBack(path);
    EXPECT_TRUE(back.title.isEmpty());
    EXPECT_TRUE(back.keywords.isEmpty());
    // --qdf with object streams disabled puts every object in plain text, so the dump can be
    // searched for the literal strings.
    const QByteArray dump = runTool("qpdf", {"--qdf", "--object-streams=disable", path, "-"}).out;
    // An empty text may be written as an empty literal string or as a hex string holding only the
    // UTF-16BE byte-order mark.
    EXPECT_TRUE(dump.contains("/Title ()") || dump.contains("/Title <feff>")) << dump.toStdString();
    EXPECT_FALSE(dump.contains("(Old)"));
}

TEST(PdfWriter, AnEncryptedDocumentStaysEncrypted)
{
    if (const QString m = missingPdfTools(); !m.isEmpty())
        GTEST_SKIP() << m.toStdString();
    TestEnv env;
    const QString plain = env.makeFile("plain.pdf", handWrittenPdf("/Title (Old)"));
    const QString path = env.path("locked.pdf");
    // An empty user password with an owner password, so the file opens without a password; 256
    // asks for AES-256, which qpdf reports as revision R = 6.
    ASSERT_TRUE(runTool("qpdf", {"--encrypt", "", "owner-secret", "256", "--", plain, path}).ok());
    const QByteArray before = runTool("qpdf", {"--show-encryption", path}).out;
    ASSERT_TRUE(before.contains("R = 6"));
    ASSERT_TRUE(MetadataWriter::writeImageOrPDF(pdfRecord(), path));
    // The encryption description must be byte-identical after the save, so the save keeps the
    // scheme and keys rather than dropping or changing them.
    EXPECT_EQ(runTool("qpdf", {"--show-encryption", path}).out, before);
    EXPECT_EQ(pdfinfo(path)["Title"], QString::fromUtf8("通告单 Day 3"));
    // The new author must not appear as plain bytes, which shows the appended strings are
    // encrypted too.
    EXPECT_FALSE(fileBytes(path).contains("DIT Jane"));
}

TEST(PdfWriter, ADamagedDocumentIsLeftAsItWas)
{
    TestEnv env;
    // Runs without external tools: the header is valid, but the body is not a document.
    const QString path = env.makeFile("broken.pdf", "%PDF-1.4\nthis is not a document\n");
    const QByteArray before = fileBytes(path);
    QString status;
    EXPECT_FALSE(MetadataWriter::writeImageOrPDF(pdfRecord(), path, &status));
    EXPECT_FALSE(status.isEmpty());
    EXPECT_EQ(fileBytes(path), before);
    // No temporary or backup file may be left beside the document after the failed save.
    EXPECT_EQ(folderEntries(env.path()), QStringList{"broken.pdf"});
}

TEST(PdfWriter, TheXmpPacketSaysWhatTheDocumentInformationSays)
{
    if (const QString m = missingTool({"pdfinfo", "qpdf", "exiftool"}); !m.isEmpty())
        GTEST_SKIP() << m.toStdString();
    TestEnv env;
    // exiftool's own PDF tags put the author in pdf:Author as well, and the subject in dc:subject.
    const QString byTags = env.makeFile("a.pdf", handWrittenPdf({}));
    ASSERT_TRUE(runTool("exiftool", {"-q", "-overwrite_original", "-Title=Title 1", "-Author=Author 1",
                                     "-Subject=Subject 1", "-Keywords=k1", "-XMP-xmp:CreatorTool=Kept", byTags})
                    .ok());
    // The XMP standard's places: the creator list, the description, the keywords list.
    const QString byXmp = env.makeFile("b.pdf", handWrittenPdf("/Title (Title 1) /Author (Author 1)"));
    ASSERT_TRUE(runTool("exiftool", {"-q", "-overwrite_original", "-XMP-dc:Title=Title 1", "-XMP-dc:Creator=Author 1",
                                     "-XMP-dc:Description=Subject 1", "-XMP-pdf:Keywords=k1, k2", "-XMP-dc:Subject=k1",
                                     "-XMP-dc:Subject=k2", "-XMP-xmp:CreatorTool=Kept", byXmp})
                    .ok());
    MetaFields f;
    f.kind = MetaKind::pdf;
    f.title = QString::fromUtf8("通告单 Title 2");
    f.author = "Author 2 & <Co>";
    f.keywords = "a, b";
    for (const QString& path : {byTags, byXmp}) {
        // Precondition: exiftool reads the old author from both layouts before the save.
        ASSERT_EQ(exiftool(path, {"-Author"})["Author"].toString(), "Author 1");
        ASSERT_TRUE(MetadataWriter::writeImageOrPDF(f, path)) << path.toStdString();
        const QJsonObject tool = exiftool(path, {"-Title", "-Author", "-Creator", "-CreatorTool"});
        EXPECT_EQ(tool["Title"].toString(), f.title) << path.toStdString();
        EXPECT_EQ(tool["Author"].toString(), f.author) << path.toStdString();
        // Creator is dc:creator, which must follow the author just as the information dictionary's
        // Author does.
        EXPECT_EQ(tool["Creator"].toString(), f.author) << path.toStdString();
        // CreatorTool was not edited and must be kept in both layouts.
        EXPECT_EQ(tool["CreatorTool"].toString(), "Kept") << path.toStdString();
        const QJsonObject xmp = exiftool(path, {"-XMP:all"});
        EXPECT_EQ(xmp["Keywords"].toString(), "a, b") << path.toStdString();
        // The record has no subject, so dc:description must be gone rather than keep "Subject 1".
        EXPECT_FALSE(xmp.contains("Description")) << path.toStdString();
        const auto info = pdfinfo(path);
        EXPECT_EQ(info["Title"], f.title);
        EXPECT_EQ(info["Author"], f.author);
        const MetaFields back = readBack(path);
        EXPECT_EQ(back.title, f.title);
        EXPECT_EQ(back.author, f.author);
        EXPECT_TRUE(runTool("qpdf", {"--check", path}).ok());
    }
    // Where dc:subject held the subject it follows the subject (now none); where it held the
    // keywords it follows them.
    EXPECT_FALSE(exiftool(byTags, {"-XMP-dc:Subject"}).contains("Subject"));
    EXPECT_EQ(exiftool(byXmp, {"-XMP-dc:Subject"})["Subject"].toArray(), (QJsonArray{"a", "b"}));
}

// The default language of each rdf:li in the packet, by the name a namespace-aware parser gives
// its element; empty when the packet is not well-formed XML with namespaces.
QStringList defaultItems(const QByteArray& packet)
{
    // Uses a namespace-aware parser, so an rdf:li counts whether RDF is bound to a prefix or is
    // the default namespace.
    QXmlStreamReader xml(packet);
    QStringList items;
    while (!xml.atEnd()) {
        if (xml.readNext() == QXmlStreamReader::StartElement
            && xml.namespaceUri() == u"http://www.w3.org/1999/02/22-rdf-syntax-ns#" && xml.name() == u"li"
            && xml.attributes().value("xml:lang") == u"x-default")
            items << xml.readElementText();
    }
    // Any parse error replaces the list with one "error: ..." entry, so a malformed packet fails
    // the comparison and shows the reason.
    return xml.hasError() ? QStringList{"error: " + xml.errorString()} : items;
}

// A packet that puts RDF in the default namespace, its title in two lists of languages.
TEST(PdfWriter, AnRdfPacketWithoutPrefixStaysReadableAndItsFirstListChanges)
{
    // The packet binds RDF as the default namespace and re-binds it as "r" only for the about
    // attribute; the dc:title holds two Alt lists.
    if (const QString m = missingTool({"exiftool", "qpdf"}); !m.isEmpty())
        GTEST_SKIP() << m.toStdString();
    TestEnv env;
    const QString path = env.makeFile("a.pdf", handWrittenPdf("/Producer (Hand)"));
    const QString packet = env.makeFile(
        "p.xmp", "<?xpacket begin='' id='W5M0MpCehiHzreSzNTczkc9d'?><x:xmpmeta xmlns:x='adobe:ns:meta/'>"
                 "<RDF xmlns='http://www.w3.org/1999/02/22-rdf-syntax-ns#'><Description "
                 "xmlns:dc='http://purl.org/dc/elements/1.1/' xmlns:r='http://www.w3.org/1999/02/22-rdf-syntax-ns#' "
                 "r:about=''><dc:title><Alt><li xml:lang='x-default'>Old title</li><li xml:lang='fr'>Ancien</li></Alt>"
                 "<Alt><li xml:lang='x-default'>Second list</li></Alt></dc:title></Description></RDF></x:xmpmeta>"
                 "<?xpacket end='w'?>");
    // exiftool's "-XMP<=file" replaces the document's XMP with the file's packet.
    ASSERT_TRUE(runTool("exiftool", {"-q", "-overwrite_original", "-XMP<=" + packet, path}).ok());
    ASSERT_EQ(readBack(path).title, "Old title");
    MetaFields f;
    f.title = "New title";
    QString status;
    ASSERT_TRUE(MetadataWriter::writeFields({EditedField::title}, f, path, &status)) << status.toStdString();
    const QByteArray written = runTool("exiftool", {"-b", "-XMP", path}).out;
    // Only the first list's default item takes the new title; the second list's default stays
    // "Second list".
    EXPECT_EQ(defaultItems(written), (QStringList{"New title", "Second list"})) << written.toStdString();
    // The French alternative in the first list is kept alongside the new default.
    EXPECT_TRUE(written.contains("Ancien"));
    // "<:" would be an element with an empty prefix, written when the default-namespace RDF is
    // treated as prefixed; no parser reads that.
    EXPECT_FALSE(written.contains("<:")) << written.toStdString();
}

// qpdf's verdict on a file (exit code, report and warnings), with the file's name taken out.
QByteArray qpdfCheck(const QString& path)
{
    const ToolResult r = runTool("qpdf", {"--check", path});
    // The exit code, stdout and stderr together, so that two verdicts are equal only if qpdf
    // reported the same warnings in the same words.
    QByteArray verdict = QByteArray::number(r.exitCode) + '\n' + r.out + r.err;
    // The path is replaced by "FILE", so the verdict text holds no file name.
    return verdict.replace(QFile::encodeName(path), "FILE");
}

// The first page as poppler draws it.
QByteArray rendered(const TestEnv& env, const QString& path)
{
    const QString out = env.path("page");
    // pdftoppm at 36 dpi with -singlefile writes exactly out + ".png"; the low resolution keeps
    // the render fast, and it still changes if the page's drawing changes.
    if (!runTool("pdftoppm", {"-r", "36", "-png", "-singlefile", path, out}).ok())
        return {};
    const QByteArray png = fileBytes(out + ".png");
    // Removed after reading so that a later render cannot pick up this one's picture.
    QFile::remove(out + ".png");
    return png;
}

// The hand-written document with its content stream's /Length wrong (same width, so every offset
// stays right): qpdf warns and recovers the length, as viewers do.
QByteArray withWrongLength(QByteArray pdf)
{
    // The document is read as Latin-1 so that character positions equal byte positions for the
    // replace below.
    const QRegularExpressionMatch m = QRegularExpression("/Length (\\d+)").match(QString::fromLatin1(pdf));
    // The digits are replaced by as many '1's, so "/Length 44" becomes "/Length 11": the value is
    // wrong, but its width is the same.
    pdf.replace(m.capturedStart(1), m.capturedLength(1), QByteArray(m.capturedLength(1), '1'));
    return pdf;
}

bool run(const QString& program, const QStringList& args)
{
    // Only success matters here; the output is discarded.
    return runTool(program, args).ok();
}

struct MadeDocument {
    // Shown by SCOPED_TRACE so that a failure names the document.
    const char* name;
    // Writes the document at the given path inside the environment and reports whether every step
    // succeeded.
    std::function<bool(TestEnv&, const QString&)> make;
    // Checked against the appended bytes: a save must continue with the same kind of
    // cross-reference section the document ended with.
    bool xrefStream;  // its last cross-reference section is a stream
};

// Documents other tools wrote or updated, saved twice (the title, then the author and keywords):
// each save appends to the file, which keeps every byte it had, reads as qpdf read it before (its
// warnings included) and draws the same page.
TEST(PdfWriter, ASaveAppendsToDocumentsOtherToolsWroteAndKeepsWhatTheyHeld)
{
    if (const QString m = missingTool({"pdfinfo", "pdftoppm", "qpdf", "exiftool"}); !m.isEmpty())
        GTEST_SKIP() << m.toStdString();
    // makeFile names a file inside the environment; comparing its result with path checks that it
    // landed where the test reads it.
    auto hand = [](TestEnv& env, const QString& path, const QByteArray& bytes) {
        return env.makeFile(QFileInfo(path).fileName(), bytes) == path;
    };
    const QList<MadeDocument> documents{
        {"a content stream with a wrong length, then updated by exiftool",
         [&](TestEnv& env, const QString& path) {
             return hand(env, path, withWrongLength(handWrittenPdf("/Title (Old)")))
                 && run("exiftool", {"-q", "-overwrite_original", "-Author=Exif author", path});
         },
         false},
        {"updated by exiftool (information and XMP)",
         [&](TestEnv& env, const QString& path) {
             return hand(env, path, handWrittenPdf("/Title (Old) /Producer (Hand)"))
                 && run("exiftool",
                        {"-q", "-overwrite_original", "-Title=Exif title", "-XMP-dc:Creator=Exif author", path});
         },
         false},
        {"objects and cross-references in streams (qpdf)",
         [&](TestEnv& env, const QString& path) {
             // The source goes under src/ so it cannot collide with doc.pdf; qpdf then writes
             // objects and cross-references into streams.
             const QString plain = env.makeFile("src/plain.pdf", handWrittenPdf("/Title (Old) /Producer (Hand)"));
             return run("qpdf", {"--object-streams=generate", plain, path});
         },
         true},
        {"without information, with a content stream of the wrong length",
         [&](TestEnv& env, const QString& path) { return hand(env, path, withWrongLength(handWrittenPdf({}))); },
         false},
    };
    for (const MadeDocument& d : documents) {
        SCOPED_TRACE(d.name);
        TestEnv env;
        const QString path = env.path("doc.pdf");
        // Each document gets its own environment, so files from one case never reach another.
        ASSERT_TRUE(d.make(env, path));
        const QByteArray before = fileBytes(path);
        const QByteArray check = qpdfCheck(path);
        const QByteArray page = rendered(env, path);
        // A page that can't be rendered before the save would make the comparison after it
        // meaningless.
        ASSERT_FALSE(page.isEmpty());
        MetaFields f;
        f.title = QString::fromUtf8("通告单 (Day 3)");
        f.author = "DIT Jane";
        f.keywords = "call sheet, day 3";
        QString status;
        // Two separate saves, so the second must build on the section the first appended, not on
        // the original end of the file.
        ASSERT_TRUE(MetadataWriter::writeFields({EditedField::title}, f, path, &status)) << status.toStdString();
        ASSERT_TRUE(MetadataWriter::writeFields({EditedField::author, EditedField::keywords}, f, path, &status))
            << status.toStdString();
        const QByteArray after = fileBytes(path);
        // The original bytes must be an exact prefix of the result: both saves only append.
        EXPECT_EQ(after.left(before.size()), before);
        EXPECT_EQ(after.mid(before.size()).contains("/Type /XRef"), d.xrefStream);
        // Identical verdicts mean the saves added no new warnings and kept the old ones, such as
        // the wrong-length warning.
        EXPECT_EQ(qpdfCheck(path), check);
        EXPECT_EQ(rendered(env, path), page);
        const auto info = pdfinfo(path);
        EXPECT_EQ(info["Title"], f.title);
        EXPECT_EQ(info["Author"], f.author);
        EXPECT_EQ(info["Keywords"], f.keywords);
        const QJsonObject tool = exiftool(path, {"-Title", "-Author", "-Creator"});
        EXPECT_EQ(tool["Title"].toString(), f.title);
        EXPECT_EQ(tool["Author"].toString(), f.author);
        const MetaFields back = readBack(path);
        EXPECT_EQ(back.title, f.title);
        EXPECT_EQ(back.author, f.author);
        EXPECT_EQ(back.keywords, f.keywords);
    }
}

// A packet that binds the dc namespace to its own prefix in one description; the creator the save
// adds goes into another. The XMP toolkit rejects a namespace seen under two prefixes.
TEST(PdfWriter, APropertyAddedToAnotherDescriptionTakesThePrefixThePacketGivesItsNamespace)
{
    // exiv2 stands in for the XMP toolkit, which rejects a packet where one namespace appears
    // under two prefixes.
    if (const QString m = missingTool({"exiftool", "exiv2"}); !m.isEmpty())
        GTEST_SKIP() << m.toStdString();
    TestEnv env;
    const QString path = env.makeFile("a.pdf", handWrittenPdf("/Producer (Hand)"));
    const QString packet =
        env.makeFile("p.xmp",
                     "<?xpacket begin='' id='W5M0MpCehiHzreSzNTczkc9d'?><x:xmpmeta xmlns:x='adobe:ns:meta/'>"
                     "<rdf:RDF xmlns:rdf='http://www.w3.org/1999/02/22-rdf-syntax-ns#'>"
                     "<rdf:Description rdf:about='' xmlns:xmp='http://ns.adobe.com/xap/1.0/'>"
                     "<xmp:CreatorTool>Hand</xmp:CreatorTool></rdf:Description>"
                     "<rdf:Description rdf:about='' xmlns:d='http://purl.org/dc/elements/1.1/'><d:title><rdf:Alt>"
                     "<rdf:li xml:lang='x-default'>Old title</rdf:li></rdf:Alt></d:title></rdf:Description>"
                     "</rdf:RDF></x:xmpmeta><?xpacket end='w'?>");
    ASSERT_TRUE(run("exiftool", {"-q", "-overwrite_original", "-XMP<=" + packet, path}));
    const QString extracted = env.path("back.xmp");
    // Extracts the packet with exiftool into a file and has exiv2 print its XMP, so stderr shows
    // any toolkit complaint.
    const auto toolkit = [&] {
        QFile out(extracted);
        out.open(QIODevice::WriteOnly | QIODevice::Truncate);
        out.write(runTool("exiftool", {"-b", "-XMP", path}).out);
        out.close();
        return runTool("exiv2", {"-px", extracted});
    };
    // Precondition: the packet as written by exiftool is acceptable to the toolkit before the
    // save.
    ASSERT_TRUE(toolkit().err.isEmpty()) << toolkit().err.toStdString();
    MetaFields f;
    f.title = "New title";
    f.author = "New author";
    QString status;
    ASSERT_TRUE(MetadataWriter::writeFields({EditedField::title, EditedField::author}, f, path, &status))
        << status.toStdString();
    const ToolResult read = toolkit();
    EXPECT_TRUE(read.err.isEmpty()) << read.err.toStdString();
    // The creator the save added is present and is read as Xmp.dc.creator.
    EXPECT_TRUE(read.out.contains("Xmp.dc.creator")) << read.out.toStdString();
    EXPECT_TRUE(read.out.contains("New author"));
    EXPECT_TRUE(read.out.contains("New title"));
    // The save must not bind the dc namespace to a new "dc" prefix; the added creator reuses the
    // packet's "d".
    EXPECT_FALSE(fileBytes(extracted).contains("xmlns:dc=")) << fileBytes(extracted).toStdString();
}

// The document as exiftool leaves it after putting `packet` in place of its XMP.
bool withPacket(TestEnv& env, const QString& path, const QString& packet)
{
    // Wraps the given description markup in the xpacket, xmpmeta and rdf:RDF envelope, with the
    // rdf prefix already bound.
    const QString file = env.makeFile("packet.xmp", "<?xpacket begin='' id='W5M0MpCehiHzreSzNTczkc9d'?>"
                                                    "<x:xmpmeta xmlns:x='adobe:ns:meta/'><rdf:RDF "
                                                    "xmlns:rdf='http://www.w3.org/1999/02/22-rdf-syntax-ns#'>"
                                                        + packet.toUtf8()
                                                        + "</rdf:RDF></x:xmpmeta><?xpacket end='w'?>");
    return run("exiftool", {"-q", "-overwrite_original", "-XMP<=" + file, path});
}

QString fieldOf(const MetaFields& f, EditedField field)
{
    // Only title and subject are told apart; any other field is read as keywords.
    return field == EditedField::title ? f.title : field == EditedField::subject ? f.subject : f.keywords;
}

// A field cleared where the packet holds it in languages other than the default (or in a list
// the reader falls back to): every text the reader would show goes, so the field reads empty
// here and in other readers, and nothing else in the packet changes.
TEST(PdfWriter, AClearedFieldReadsEmptyWhateverLanguagesThePacketHeld)
{
    if (const QString m = missingTool({"pdfinfo", "qpdf", "exiftool"}); !m.isEmpty())
        GTEST_SKIP() << m.toStdString();
    struct Case {
        const char* name;
        EditedField field;
        // A prefix is enough for the check below, so "Title" also matches language variants such
        // as "Title-de".
        const char* property;  // in exiftool's -XMP:all names, with or without a language
        const char* packet;
        // Defaults to false; only the case that sets it rewrites the file so that the XMP stream
        // sits in an object stream.
        bool objectStreams = false;  // rewritten by qpdf with its objects in streams
    };
    // The opening of the description into which each case's markup goes; CreatorTool "Kept" checks
    // that the other properties survive the clear.
    const char* dc = "<rdf:Description rdf:about='' xmlns:dc='http://purl.org/dc/elements/1.1/' "
                     "xmlns:pdf='http://ns.adobe.com/pdf/1.3/' xmlns:xmp='http://ns.adobe.com/xap/1.0/'>"
                     "<xmp:CreatorTool>Kept</xmp:CreatorTool>";
    // The first two cases differ only in object streams. The German-only and en-US-only titles
    // have no default item for the reader to fall back on. The keywords case clears dc:subject,
    // which exiftool reports as Subject.
    const QList<Case> cases{
        {"a title only in German", EditedField::title, "Title",
         "<dc:title><rdf:Alt><rdf:li xml:lang='de'>Nur Deutsch</rdf:li></rdf:Alt></dc:title>"},
        {"a title only in German, objects in streams", EditedField::title, "Title",
         "<dc:title><rdf:Alt><rdf:li xml:lang='de'>Nur Deutsch</rdf:li></rdf:Alt></dc:title>", true},
        {"a title only in American English", EditedField::title, "Title",
         "<dc:title><rdf:Alt><rdf:li xml:lang='en-US'>Old title</rdf:li></rdf:Alt></dc:title>"},
        {"a title by default and in French", EditedField::title, "Title",
         "<dc:title><rdf:Alt><rdf:li xml:lang='x-default'>Old title</rdf:li>"
         "<rdf:li xml:lang='fr'>Ancien titre</rdf:li></rdf:Alt></dc:title>"},
        {"a subject only in German", EditedField::subject, "Description",
         "<dc:description><rdf:Alt><rdf:li xml:lang='de'>Nur Deutsch</rdf:li></rdf:Alt></dc:description>"},
        {"keywords whose list holds the subject", EditedField::keywords, "Subject",
         "<pdf:Keywords>k1</pdf:Keywords><dc:subject><rdf:Bag><rdf:li>Old subject</rdf:li></rdf:Bag></dc:subject>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestEnv env;
        const QString path = env.makeFile("a.pdf",
                                          handWrittenPdf("/Title (Old title) /Subject (Old subject) /Keywords (k1)"));
        ASSERT_TRUE(withPacket(env, path, dc + QString::fromUtf8(c.packet) + "</rdf:Description>"));
        if (c.objectStreams) {
            // The tagged file is moved aside so qpdf can write its object-stream version back
            // under the original name.
            ASSERT_TRUE(QFile::rename(path, env.path("tagged.pdf")));
            ASSERT_TRUE(run("qpdf", {"--object-streams=generate", env.path("tagged.pdf"), path}));
        }
        // Precondition: the reader shows a value from the packet even though the packet has no
        // x-default item for it, or holds it in a fallback list.
        ASSERT_FALSE(fieldOf(readBack(path), c.field).isEmpty());
        const QByteArray before = fileBytes(path);
        MetaFields cleared;
        cleared.kind = MetaKind::pdf;
        QString status;
        ASSERT_TRUE(MetadataWriter::writeFields({c.field}, cleared, path, &status)) << status.toStdString();
        // The field reads empty in the app's own reader after the clear.
        EXPECT_EQ(fieldOf(readBack(path), c.field), "");
        const QJsonObject xmp = exiftool(path, {"-XMP:all"});
        for (const QString& key : xmp.keys())
            EXPECT_FALSE(key.startsWith(c.property)) << key.toStdString();
        EXPECT_EQ(xmp["CreatorTool"].toString(), "Kept");
        const auto info = pdfinfo(path);
        // pdfinfo's Title is empty only where the title was cleared; the other cases keep the
        // dictionary's "Old title".
        EXPECT_EQ(info["Title"], c.field == EditedField::title ? "" : "Old title");
        // Even a clear only appends; the bytes before it stay as they were.
        EXPECT_EQ(fileBytes(path).left(before.size()), before);
        EXPECT_TRUE(runTool("qpdf", {"--check", path}).ok());
    }
}

// Zero bytes or blank lines after the end marker, which viewers read past: the save looks for the
// last cross-reference section before them and appends after them.
TEST(PdfWriter, ASaveAppendsAfterBlanksAndZeroBytesPastTheEnd)
{
    if (const QString m = missingTool({"pdfinfo", "qpdf"}); !m.isEmpty())
        GTEST_SKIP() << m.toStdString();
    // Each tail follows the end marker; the save must find the last cross-reference section before
    // it.
    const QList<QPair<const char*, QByteArray>> tails{
        {"2,000 zero bytes", QByteArray(2000, '\0')},
        {"blank lines", QByteArray(1500, '\n')},
        {"blanks and zero bytes", QByteArray(800, ' ') + QByteArray(800, '\0') + "\r\n\t"},
    };
    for (const auto& [name, tail] : tails) {
        SCOPED_TRACE(name);
        TestEnv env;
        const QString path = env.makeFile("a.pdf", handWrittenPdf("/Title (Old)") + tail);
        ASSERT_EQ(pdfinfo(path)["Title"], "Old");
        MetaFields f;
        f.title = "New title";
        QString status;
        ASSERT_TRUE(MetadataWriter::writeFields({EditedField::title}, f, path, &status)) << status.toStdString();
        const QByteArray after = fileBytes(path);
        // The tail stays in place and the new section goes after it, so the original document and
        // tail are an exact prefix.
        EXPECT_TRUE(after.startsWith(handWrittenPdf("/Title (Old)") + tail));
        EXPECT_EQ(pdfinfo(path)["Title"], "New title");
        EXPECT_EQ(readBack(path).title, "New title");
        const ToolResult check = runTool("qpdf", {"--check", path});
        // Expects exit code 0 and prints qpdf's full report when it isn't.
        EXPECT_EQ(check.exitCode, 0) << check.out.toStdString() << check.err.toStdString();
    }
}

TEST(PdfWriter, ADocumentThatNeedsAPasswordToOpenIsRefusedInTheUsersWords)
{
    if (const QString m = missingTool({"qpdf"}); !m.isEmpty())
        GTEST_SKIP() << m.toStdString();
    TestEnv env;
    const QString plain = env.makeFile("src/plain.pdf", handWrittenPdf("/Title (Old)"));
    const QString path = env.path("locked.pdf");
    // A non-empty user password means the document can't be opened without it.
    ASSERT_TRUE(runTool("qpdf", {"--encrypt", "user-secret", "owner-secret", "256", "--", plain, path}).ok());
    MetaFields f;
    f.title = "New title";
    // The refusal must give the reason in English and in Chinese, in words a user understands.
    expectSaveRefused(path, {EditedField::title}, f,
                      {"the PDF can only be opened with its password", QString::fromUtf8("PDF 需要密码才能打开")});
}

}  // namespace

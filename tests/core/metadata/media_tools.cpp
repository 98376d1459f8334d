/*
 * Test helpers that build small media files, either by running ffmpeg or exiv2 or by assembling
 * bytes by hand, and read them back with exiftool, ffmpeg or plain file reads. Every external
 * program goes through runTool, and makeImage, setTags, exiftool, makeMovie and packetDigest each
 * build an argument list and judge the ToolResult. The big-endian helpers build on each other: box
 * calls be32, be32 calls be16, and keysCountingTooMany nests boxes. expectSaveRefused combines
 * fileBytes and folderEntries with a MetadataWriter call to check that a refused save changes
 * neither the file nor its folder.
 */
#include "media_tools.h"

#include "platform/lang.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QStandardPaths>
#include <cerrno>
#include <gtest/gtest.h>

// A program that cannot start, or runs past 60000 ms, leaves exitCode at -1 with empty out and
// err, so ok() is false; a crash also gives -1, whatever exitCode() would report.
ToolResult runTool(const QString& program, const QStringList& args)
{
    QProcess p;
    p.start(program, args);
    ToolResult r;
    if (!p.waitForStarted() || !p.waitForFinished(60000))
        return r;
    r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = p.readAllStandardOutput();
    r.err = p.readAllStandardError();
    return r;
}

// Names are checked in the given order and only the first one not found on PATH is reported, so an
// empty result means every name was found.
QString missingTool(const QStringList& programs)
{
    for (const QString& p : programs)
        if (QStandardPaths::findExecutable(p).isEmpty())
            return p + " is not installed (scripts/install-deps installs it)";
    return {};
}

// A missing or unreadable file gives an empty array, the same as an empty file.
QByteArray fileBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// High byte first: be16(0x1234) gives the byte 0x12 followed by 0x34.
QByteArray be16(quint16 v)
{
    return QByteArray(1, char(v >> 8)) + char(v & 0xFF);
}

// be32(0x01020304) is be16(0x0102) followed by be16(0x0304).
QByteArray be32(quint32 v)
{
    return be16(quint16(v >> 16)) + be16(quint16(v));
}

// Each byte is cast to quint8 before it is widened, so a byte of 0x80 or more is not sign-extended
// into the upper bits; the caller must make sure four bytes exist from at.
quint32 readBe32(const QByteArray& b, qsizetype at)
{
    return quint32(quint8(b[at])) << 24 | quint32(quint8(b[at + 1])) << 16 | quint32(quint8(b[at + 2])) << 8
         | quint8(b[at + 3]);
}

// The size counts the 8-byte header too: box("mdta", {}) is be32(8) followed by "mdta", and a
// 5-byte content gives a size of 13.
QByteArray box(const QByteArray& type, const QByteArray& content)
{
    return be32(quint32(content.size() + 8)) + type + content;
}

QByteArray keysCountingTooMany()
{
    const QByteArray handler = box("hdlr", QByteArray(8, '\0') + "mdta" + QByteArray(13, '\0'));
    const QByteArray keys = box("keys", QByteArray(4, '\0') + QByteArray("\x0A\0\0\0", 4) + box("mdta", {}));
    return box("ftyp", QByteArray("qt  \0\0\x02\0qt  ", 12)) + box("moov", box("meta", handler + keys));
}

bool makeImage(const QString& path, int width, int height, const QString& colour)
{
    // One frame from the lavfi colour source; -update 1 writes it as a single image, and ffmpeg
    // picks the image format from path's extension.
    return runTool("ffmpeg", {"-v", "error", "-y", "-f", "lavfi", "-i",
                              QString("color=c=%1:s=%2x%3").arg(colour).arg(width).arg(height), "-frames:v", "1",
                              "-update", "1", path})
        .ok();
}

bool setTags(const QString& path, const QList<QPair<QString, QString>>& tags)
{
    // All tags go to exiv2 in one run, one -M command each, with the path appended as the last
    // argument.
    QStringList args;
    for (const auto& [key, value] : tags)
        args << "-M" << QString("set %1 %2").arg(key, value);
    return runTool("exiv2", args << path).ok();
}

QJsonObject exiftool(const QString& path, const QStringList& tags)
{
    // -j prints a JSON array with one object per file, and the first is taken; if exiftool fails
    // or prints nothing, at(0) on the empty array is undefined and an empty object results, so
    // every lookup gives an empty value.
    const ToolResult r = runTool("exiftool", QStringList{"-j", "-n"} + tags + QStringList{path});
    return QJsonDocument::fromJson(r.out).array().at(0).toObject();
}

QByteArray handWrittenPdf(const QByteArray& info)
{
    const QByteArray stream = "BT /F1 12 Tf 10 50 Td (Call sheet day 3) Tj ET";
    // Objects are numbered from 1 in list order: catalog 1, pages 2, page 3, content stream 4,
    // font 5, and the information dictionary 6 when info is given; the references inside the
    // objects and the trailer's /Info 6 0 R depend on this order.
    QList<QByteArray> objects{
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 100] /Contents 4 0 R "
        "/Resources << /Font << /F1 5 0 R >> >> >>",
        "<< /Length " + QByteArray::number(stream.size()) + " >>\nstream\n" + stream + "\nendstream",
        "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>",
    };
    if (!info.isEmpty())
        objects.append("<< " + info + " >>");
    QByteArray out = "%PDF-1.4\n";
    QList<qsizetype> offsets;
    // Each object's byte offset is taken before the object is appended; the first is 9, the length
    // of the header line, so its xref entry reads 0000000009.
    for (qsizetype i = 0; i < objects.size(); ++i) {
        offsets.append(out.size());
        out += QByteArray::number(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
    }
    const qsizetype xref = out.size();
    // The count includes the free entry for object 0, so five objects give 6 here and in /Size.
    out += "xref\n0 " + QByteArray::number(objects.size() + 1) + "\n0000000000 65535 f \n";
    // Each entry is 20 bytes: ten offset digits, a space, five generation digits, a space, n, a
    // space and the newline.
    for (qsizetype o : offsets)
        out += QByteArray::number(o).rightJustified(10, '0') + " 00000 n \n";
    out += "trailer\n<< /Size " + QByteArray::number(objects.size() + 1) + " /Root 1 0 R";
    if (!info.isEmpty())
        out += " /Info 6 0 R";
    // startxref holds the offset of the xref keyword, taken before the table was appended.
    out += " >>\nstartxref\n" + QByteArray::number(xref) + "\n%%EOF\n";
    return out;
}

bool makeMovie(const QString& path, const QStringList& metadata, const QString& timecode, const QString& rate,
               bool keys)
{
    QStringList args{"-v",
                     "error",
                     "-y",
                     "-f",
                     "lavfi",
                     "-i",
                     "testsrc=d=1:s=160x120:r=" + rate,
                     "-f",
                     "lavfi",
                     "-i",
                     "sine=d=1:sample_rate=48000",
                     "-c:v",
                     "libx264",
                     "-pix_fmt",
                     "yuv420p",
                     "-c:a",
                     "aac"};
    if (!timecode.isEmpty())
        args << "-timecode" << timecode;
    for (const QString& m : metadata)
        args << "-metadata" << m;
    // The extension is what follows the last dot, lower-cased, so clip.MOV counts as mov.
    const QString ext = path.section('.', -1).toLower();
    // use_metadata_tags is added only for these three extensions and only when keys is true.
    if (keys && (ext == "mov" || ext == "mp4" || ext == "m4v"))
        args << "-movflags"
             << "use_metadata_tags";
    if (ext == "m4v")
        args << "-f"
             << "mp4";
    return runTool("ffmpeg", args << path).ok();
}

QByteArray packetDigest(const QString& path)
{
    // Both streams are copied without re-encoding, and framemd5 writes one line per packet to
    // standard output.
    const ToolResult r = runTool("ffmpeg", {"-v", "error", "-i", path, "-map", "0:v", "-map", "0:a", "-c", "copy", "-f",
                                            "framemd5", "-"});
    QByteArray lines;
    // Lines starting with # are left out, so only the per-packet lines are hashed.
    for (const QByteArray& line : r.out.split('\n'))
        if (!line.startsWith('#'))
            lines += line + '\n';
    return r.ok() ? QCryptographicHash::hash(lines, QCryptographicHash::Md5).toHex() : QByteArray();
}

QStringList folderEntries(const QString& dir)
{
    // Hidden entries are included and . and .. left out, sorted by name, so two listings compare
    // equal only if no entry, hidden temporary files included, was added or removed.
    return QDir(dir).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

bool RenameFailsSwap::renameOver(const QString&, const QString&)
{
    // Both arguments are ignored: every rename reports failure, with errno set to EXDEV.
    errno = EXDEV;
    return false;
}

void expectSaveRefused(const QString& path, const QList<EditedField>& fields, const MetaFields& values,
                       const QStringList& reasons)
{
    // The bytes and the folder listing are taken once, before either save, and both runs are
    // compared against them.
    const QByteArray before = fileBytes(path);
    const QStringList entries = folderEntries(QFileInfo(path).path());
    for (bool zh : {false, true}) {
        // The language is set only for the writeChanges call and put back to English at once, so
        // the checks and any later code run in English.
        Lang::setZh(zh);
        const auto out = MetadataWriter::writeChanges(path, fields, values);
        Lang::setZh(false);
        EXPECT_EQ(out.result, MetadataWriter::WriteOutcome::Result::failed);
        // reasons needs at least two entries: index 0 is searched for in the English status, index
        // 1 in the Chinese one.
        EXPECT_TRUE(out.status.contains(reasons[zh ? 1 : 0])) << out.status.toStdString();
        EXPECT_EQ(fileBytes(path), before);
        EXPECT_EQ(folderEntries(QFileInfo(path).path()), entries);
    }
}

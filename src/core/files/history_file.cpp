/*
 * Reads and writes the stored JSON text of the undo history and the rename log. Encoding builds
 * the text by hand, with each object's keys in alphabetical order, and passes it to a Pieces
 * callback whenever the buffer reaches kPiece bytes, so a large history is never held whole; the
 * QByteArray overloads simply collect the pieces. Decoding parses the whole array and gives up,
 * returning nullopt, as soon as any record lacks a required key or has a wrong type, so a damaged
 * file never yields a partial list. The optional keys (doubts, madeFolders, madeFolderIds) are
 * written only when non-empty and checked only when present.
 */
#include "history_file.h"

#include "platform/json_util.h"

#include <QJsonDocument>

namespace {

// Fails when the key is missing or not a string, leaving `out` untouched; an empty string is
// accepted.
bool readString(const QJsonObject& o, const char* key, QString& out)
{
    const QJsonValue v = o.value(QLatin1String(key));
    if (!v.isString())
        return false;
    out = v.toString();
    return true;
}

// Dates are stored as a number of seconds and turned back by Json::fromReferenceSeconds; a
// non-number, or a number it refuses, fails the whole record.
bool readDate(const QJsonObject& o, QDateTime& out)
{
    const QJsonValue v = o.value(QLatin1String("date"));
    if (!v.isDouble())
        return false;
    const auto date = Json::fromReferenceSeconds(v.toDouble());
    if (!date)
        return false;
    out = *date;
    return true;
}

// [{"from": path, "to": path, "look": FileLook text or ""}, ...]
bool decodeDoubts(const QJsonValue& value, DoubtfulMoves& out)
{
    if (!value.isArray())
        return false;
    for (const QJsonValue& d : value.toArray()) {
        DoubtfulMove doubt;
        QString look;
        if (!d.isObject() || !readString(d.toObject(), "from", doubt.move.from)
            || !readString(d.toObject(), "to", doubt.move.to) || !readString(d.toObject(), "look", look))
            return false;
        // A look text that does not parse becomes a default FileLook rather than failing the
        // batch, whereas a missing "look" key does fail it.
        doubt.look = FileLook::fromText(look).value_or(FileLook{});
        out << doubt;
    }
    return true;
}

std::optional<SavedBatch> decodeBatch(const QJsonValue& value)
{
    if (!value.isObject())
        return std::nullopt;
    const QJsonObject o = value.toObject();
    SavedBatch batch;
    const QJsonValue moves = o.value(QLatin1String("moves"));
    const QJsonValue marks = o.value(QLatin1String("folderBookmarks"));
    if (!readDate(o, batch.date) || !moves.isArray() || !marks.isArray())
        return std::nullopt;
    for (const QJsonValue& m : moves.toArray()) {
        SavedMove move;
        if (!m.isObject() || !readString(m.toObject(), "from", move.from) || !readString(m.toObject(), "to", move.to))
            return std::nullopt;
        batch.moves << move;
    }
    for (const QJsonValue& b : marks.toArray()) {
        if (!b.isString())
            return std::nullopt;
        // AbortOnBase64DecodingErrors makes a malformed bookmark reject the batch instead of
        // decoding to partial bytes.
        auto decoded = QByteArray::fromBase64Encoding(b.toString().toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
        if (!decoded)
            return std::nullopt;
        batch.folderBookmarks << *decoded;
    }
    if (o.contains(QLatin1String("madeFolders"))) {
        const QJsonValue folders = o.value(QLatin1String("madeFolders"));
        if (!folders.isArray())
            return std::nullopt;
        for (const QJsonValue& f : folders.toArray()) {
            if (!f.isString())
                return std::nullopt;
            // The id starts empty and is filled from madeFolderIds below when there is one.
            batch.madeFolders << MadeFolder{f.toString(), {}};
        }
        // What identified each, in a key of its own that earlier versions pass over.
        const QJsonArray ids = o.value(QLatin1String("madeFolderIds")).toArray();
        // Paired by position and bounded by both sizes: extra ids are ignored, folders past the
        // end of the id list keep a default id, and an id that does not parse falls back to a
        // default FileId.
        for (qsizetype k = 0; k < ids.size() && k < batch.madeFolders.size(); ++k)
            batch.madeFolders[k].id = FileId::fromText(ids[k].toString()).value_or(FileId{});
    }
    // Doubts may be absent, but when the key is present it must decode in full or the batch is
    // rejected.
    if (o.contains(QLatin1String("doubts")) && !decodeDoubts(o.value(QLatin1String("doubts")), batch.doubts))
        return std::nullopt;
    return batch;
}

std::optional<RenameLogEntry> decodeEntry(const QJsonValue& value)
{
    if (!value.isObject())
        return std::nullopt;
    const QJsonObject o = value.toObject();
    RenameLogEntry e;
    QString id, action;
    if (!readString(o, "id", id) || !readDate(o, e.date) || !readString(o, "action", action)
        || !readString(o, "from", e.from) || !readString(o, "to", e.to))
        return std::nullopt;
    // Text that is not a UUID gives a null QUuid, so the isNull check below rejects both bad text
    // and the nil id.
    e.id = QUuid::fromString(id);
    // The stored action text is looked up among EnumInfo's raw names; an unknown name yields
    // nothing and rejects the entry.
    const auto a = lookupRawValue<RenameLogEntry::Action>(action);
    if (e.id.isNull() || !a)
        return std::nullopt;
    e.action = *a;
    return e;
}

}  // namespace

namespace HistoryFile {

namespace {
// 262,144 bytes, a quarter of a megabyte.
constexpr qsizetype kPiece = 1 << 18;

// Hands the text made so far on once it is a piece long, or at the end.
bool handOn(QByteArray& out, const Pieces& put, bool last)
{
    // With 200,000 bytes buffered, a non-final call returns without writing. Once a move takes the
    // buffer to 262,144 or more, the whole buffer goes out, slightly over kPiece, and is emptied.
    // The final call always writes what is left.
    if (!last && out.size() < kPiece)
        return true;
    const bool ok = put(out);
    out.resize(0);
    return ok;
}
}  // namespace

// Written piece by piece: a document tree of a 100,000-move batch would take several times the
// memory of the history itself while the file is saved.
bool encodeHistory(const QList<MoveBatch>& stack, const QList<QDateTime>& dates,
                   const QList<QList<QByteArray>>& bookmarks, const QList<MadeFolders>& folders, const Pieces& put,
                   const QList<DoubtfulMoves>& doubts)
{
    QByteArray out;
    // The spare 4096 bytes usually let the move that crosses the threshold fit without the buffer
    // growing.
    out.reserve(kPiece + 4096);
    out += '[';
    for (qsizetype i = 0; i < stack.size(); ++i) {
        if (i > 0)
            out += ',';
        out += "{\"date\":";
        // value(i) gives a default-constructed entry when a parallel list is shorter than the
        // stack, so mismatched lengths encode defaults instead of reading out of range.
        Json::appendNumber(out, Json::referenceSeconds(dates.value(i)));
        // Only batches an interrupted undo left in doubt carry the key: earlier versions pass over it.
        if (const DoubtfulMoves doubted = doubts.value(i); !doubted.isEmpty()) {
            out += ",\"doubts\":[";
            for (qsizetype k = 0; k < doubted.size(); ++k) {
                out += k > 0 ? ",{\"from\":" : "{\"from\":";
                Json::appendString(out, doubted[k].move.from);
                out += ",\"look\":\"" + doubted[k].look.text() + "\",\"to\":";
                Json::appendString(out, doubted[k].move.to);
                out += '}';
            }
            out += ']';
        }
        out += ",\"folderBookmarks\":[";
        const QList<QByteArray> marks = bookmarks.value(i);
        for (qsizetype k = 0; k < marks.size(); ++k) {
            if (k > 0)
                out += ',';
            out += '"' + marks[k].toBase64() + '"';
        }
        out += ']';
        // Only batches that created folders carry the key, so that files without it stay as
        // they were.
        if (const MadeFolders made = folders.value(i); !made.isEmpty()) {
            out += ",\"madeFolderIds\":[";
            // Ids are written in the same order as the paths below, which is what lets decodeBatch
            // pair them by index.
            for (qsizetype k = 0; k < made.size(); ++k)
                out += (k > 0 ? ",\"" : "\"") + made[k].id.text() + '"';
            out += "],\"madeFolders\":[";
            for (qsizetype k = 0; k < made.size(); ++k) {
                if (k > 0)
                    out += ',';
                Json::appendString(out, made[k].path);
            }
            out += ']';
        }
        out += ",\"moves\":[";
        for (qsizetype k = 0; k < stack[i].size(); ++k) {
            const Move& m = stack[i][k];
            out += k > 0 ? ",{\"from\":" : "{\"from\":";
            Json::appendString(out, m.from);
            out += ",\"to\":";
            Json::appendString(out, m.to);
            out += '}';
            // The size is only checked after each move, so a batch's dates, doubts and bookmarks
            // are flushed together with its next move, or at the end.
            if (!handOn(out, put, false))
                return false;
        }
        out += "]}";
    }
    out += ']';
    // The closing bracket ensures this final piece is never empty.
    return handOn(out, put, true);
}

QByteArray encodeHistory(const QList<MoveBatch>& stack, const QList<QDateTime>& dates,
                         const QList<QList<QByteArray>>& bookmarks, const QList<MadeFolders>& folders,
                         const QList<DoubtfulMoves>& doubts)
{
    QByteArray out;
    // The collecting callback never refuses a piece, so the bool result can be ignored here.
    encodeHistory(
        stack, dates, bookmarks, folders,
        [&out](const QByteArray& piece) {
            out += piece;
            return true;
        },
        doubts);
    return out;
}

std::optional<QList<SavedBatch>> decodeHistory(const QByteArray& data)
{
    const auto array = Json::parseArray(data);
    if (!array)
        return std::nullopt;
    QList<SavedBatch> out;
    for (const QJsonValue& v : *array) {
        auto batch = decodeBatch(v);
        // One bad batch discards the whole history rather than loading the rest.
        if (!batch)
            return std::nullopt;
        out << *batch;
    }
    return out;
}

bool encodeLog(const QList<RenameLogEntry>& entries, const Pieces& put)
{
    QByteArray out;
    out.reserve(kPiece + 4096);
    out += '[';
    double seconds = 0;
    for (qsizetype i = 0; i < entries.size(); ++i) {
        const RenameLogEntry& e = entries[i];
        // A batch's entries share one local time, and converting one asks the C library, which
        // looks at the time zone file each time: once a run of equal dates is enough.
        if (i == 0 || e.date != entries[i - 1].date)
            seconds = Json::referenceSeconds(e.date);
        out += i > 0 ? ",{\"action\":" : "{\"action\":";
        Json::appendString(out, rawValue(e.action));
        out += ",\"date\":";
        Json::appendNumber(out, seconds);
        out += ",\"from\":";
        Json::appendString(out, e.from);
        out += ",\"id\":";
        Json::appendString(out, Json::uuidText(e.id));
        out += ",\"to\":";
        Json::appendString(out, e.to);
        out += '}';
        if (!handOn(out, put, false))
            return false;
    }
    out += ']';
    return handOn(out, put, true);
}

QByteArray encodeLog(const QList<RenameLogEntry>& entries)
{
    QByteArray out;
    encodeLog(entries, [&out](const QByteArray& piece) {
        out += piece;
        return true;
    });
    return out;
}

std::optional<QList<RenameLogEntry>> decodeLog(const QByteArray& data)
{
    const auto array = Json::parseArray(data);
    if (!array)
        return std::nullopt;
    QList<RenameLogEntry> out;
    out.reserve(array->size());
    for (const QJsonValue& v : *array) {
        auto entry = decodeEntry(v);
        // One bad entry rejects the whole log, as in decodeHistory.
        if (!entry)
            return std::nullopt;
        out << *entry;
    }
    return out;
}

}  // namespace HistoryFile

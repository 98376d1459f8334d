#include "files/rename_journal_format.h"

#include "files/plan_stamps.h"
#include "platform/fetch_ahead.h"
#include "platform/file_handle.h"
#include "platform/json_util.h"
#include "platform/path_text.h"
#include "platform/volume_ids.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtConcurrent>

#include <cerrno>
#include <deque>
#include <fcntl.h>
#include <unistd.h>
#include <utility>

namespace JournalFormat {

using Contents = RenameJournal::Contents;
using OffPlan = Contents::OffPlan;

namespace {

// Version 1 listed every move as its two whole paths; version 2 lists runs of moves within one
// folder as the folder and the names, a third of the text to write and sync before the first move.
constexpr int kVersion = 2;
// The plan's text is made this many moves to a piece, up to this many pieces ahead of the writing.
constexpr qsizetype kMovesPerPiece = 1024;
constexpr qsizetype kPiecesAhead = 8;

// The plan's text, a move at a time: runs of moves within one folder, each a JSON array of the
// folder ("/" at its end) and then the moves' old and new names; "" as the folder for a run of
// any other moves, given as whole paths.
class PlanText {
public:
    // `first`: the text begins the plan's list of runs; `moves`: about how many it will hold.
    PlanText(bool first, qsizetype moves) : m_first(first) { m_out.reserve(moves * 40); }

    // `from` stays where it is until the text is taken.
    void add(const QString& from, const QString& to)
    {
        const qsizetype cut = PathText::sharedFolder(from, to);
        const QStringView folder = QStringView(from).first(cut);
        if (!m_inRun || folder != m_runFolder) {
            m_out += m_inRun ? "],[" : (m_first ? "[" : ",[");
            Json::appendString(m_out, folder);
            m_runFolder = folder;
            m_inRun = true;
            m_first = false;
        }
        m_out += ',';
        Json::appendString(m_out, QStringView(from).sliced(cut));
        m_out += ',';
        Json::appendString(m_out, QStringView(to).sliced(cut));
    }
    // The text so far, its last run closed: the next move begins a run.
    QByteArray take()
    {
        if (m_inRun)
            m_out += ']';
        m_inRun = false;
        return std::exchange(m_out, {});
    }

private:
    QByteArray m_out;
    QStringView m_runFolder;
    bool m_inRun = false;
    bool m_first;
};

// The text of planned moves [begin, end).
QByteArray planText(const MoveBatch& plan, qsizetype begin, qsizetype end)
{
    PlanText text(begin == 0, end - begin);
    for (qsizetype i = begin; i < end; ++i) {
        if (i + kFetchAhead < end) {
            fetchText(plan.at(i + kFetchAhead).from);
            fetchText(plan.at(i + kFetchAhead).to);
        }
        text.add(plan.at(i).from, plan.at(i).to);
    }
    return text.take();
}

// The moves' text goes out piece by piece, each piece made on a thread of its own while the
// pieces before it are written: a large batch never holds its whole text in memory. The same
// threads ask the disk for the piece's files meanwhile.
bool writeMoves(int fd, const MoveBatch& plan, PlanStamps& stamps, qsizetype& length)
{
    const qsizetype count = plan.size();
    auto piece = [&plan, &stamps, count](qsizetype begin) {
        const qsizetype end = std::min(count, begin + kMovesPerPiece);
        stamps.take(begin, end);
        return planText(plan, begin, end);
    };
    std::deque<QFuture<QByteArray>> pieces;
    qsizetype next = 0;  // the first move of the next piece to be made
    bool ok = true;
    while (ok && (next < count || !pieces.empty())) {
        while (next < count && qsizetype(pieces.size()) < kPiecesAhead) {
            pieces.push_back(QtConcurrent::run(piece, next));
            next += kMovesPerPiece;
        }
        const QByteArray text = pieces.front().result();
        pieces.pop_front();
        ok = writeWhole(fd, text);
        length += text.size();
    }
    for (QFuture<QByteArray>& left : pieces)  // after a failed write: they read the plan
        left.waitForFinished();
    return ok;
}

// The stamps of a "files" key read back; nothing when one can't be read. Each is the inode, then
// its size and modification time where the volume keeps its numbers (earlier versions wrote the
// inode alone, on any volume).
std::optional<QList<FileStamp>> fileStampList(const QJsonValue& value)
{
    QList<FileStamp> out;
    for (const QJsonValue& v : value.toArray()) {
        const QJsonArray run = v.toArray();
        bool ok = false;
        const quint64 device = run.at(0).toString().toULongLong(&ok, 16);
        if (!ok)
            return std::nullopt;
        for (qsizetype i = 1; i < run.size(); ++i) {
            const QStringList parts = run[i].toString().split(u':');
            if (parts.first().isEmpty()) {
                out << FileStamp{};
                continue;
            }
            bool okSize = true, okTime = true;
            out << FileStamp{{device, parts[0].toULongLong(&ok, 16)}, -1, 0};
            if (parts.size() == 3) {
                out.last().size = parts[1].toLongLong(&okSize, 16);
                out.last().modified = parts[2].toLongLong(&okTime, 16);
            }
            if (!ok || !okSize || !okTime || (parts.size() != 1 && parts.size() != 3) || !out.last().known())
                return std::nullopt;
        }
    }
    return out;
}

// The moves of a plan read back: version 2's runs, or version 1's pairs of whole paths.
std::optional<MoveBatch> planMoves(const QJsonArray& moves, int version)
{
    MoveBatch out;
    auto isString = [](const QJsonValue& v) { return v.isString(); };
    if (version == 1) {
        if (moves.size() % 2 != 0 || !std::all_of(moves.begin(), moves.end(), isString))
            return std::nullopt;
        out.reserve(moves.size() / 2);
        for (qsizetype i = 0; i < moves.size(); i += 2)
            out << Move{moves[i].toString(), moves[i + 1].toString()};
        return out;
    }
    for (const QJsonValue& v : moves) {
        const QJsonArray run = v.toArray();
        if (!v.isArray() || run.size() < 3 || run.size() % 2 == 0 || !std::all_of(run.begin(), run.end(), isString))
            return std::nullopt;
        const QString folder = run[0].toString();
        for (qsizetype i = 1; i < run.size(); i += 2)
            out << Move{folder + run[i].toString(), folder + run[i + 1].toString()};
    }
    return out;
}

std::optional<RenameJournal::Kind> kindNamed(const QJsonValue& value)
{
    for (auto kind : {RenameJournal::Kind::binSave, RenameJournal::Kind::categoryFolders})
        if (value.toString() == QLatin1String(kindName(kind)))
            return kind;
    return std::nullopt;
}

std::optional<MadeFolders> folderList(const QJsonValue& value)
{
    MadeFolders out;
    for (const QJsonValue& v : value.toArray()) {
        if (!v.isString())
            return std::nullopt;
        out << MadeFolder{v.toString(), {}};
    }
    if (!value.isArray())
        return std::nullopt;
    return out;
}

// The undo's parts: [{"id": UUID, "moves": count}, ...], adding up to the plan.
std::optional<QList<Contents::Undone>> undoneParts(const QJsonValue& value, qsizetype planned)
{
    QList<Contents::Undone> out;
    qsizetype total = 0;
    for (const QJsonValue& v : value.toArray()) {
        const QJsonObject o = v.toObject();
        const auto count = Json::wholeInt(o.value("moves"));
        const QUuid id = QUuid::fromString(o.value("id").toString());
        if (!count || *count < 0 || id.isNull())
            return std::nullopt;
        out << Contents::Undone{id, *count};
        total += *count;
    }
    if (!value.isArray() || total != planned)
        return std::nullopt;
    return out;
}

// The files key is a few megabytes for a large batch: written straight into its buffer.
class KeyText {
public:
    explicit KeyText(qsizetype maxSize)
    {
        m_out.resize(maxSize);
        m_at = m_out.data();
    }
    void put(const char* text)
    {
        while (*text)
            *m_at++ = *text++;
    }
    void put(char c) { *m_at++ = c; }
    // As QByteArray::number(value, 16) writes it.
    void hex(quint64 value, bool negative = false)
    {
        char digits[16];
        int n = 0;
        do {
            digits[n++] = "0123456789abcdef"[value & 15];
            value >>= 4;
        } while (value);
        if (negative)
            *m_at++ = '-';
        while (n > 0)
            *m_at++ = digits[--n];
    }
    void hex(qint64 value) { hex(value < 0 ? 0 - quint64(value) : quint64(value), value < 0); }
    QByteArray take()
    {
        m_out.truncate(m_at - m_out.constData());
        return std::exchange(m_out, {});
    }

private:
    QByteArray m_out;
    char* m_at = nullptr;
};

// The "files" key: runs of the files' stamps on one device, each the device and then per move the
// inode, size and modification time ("" where the file is not identified).
QByteArray filesKey(const QList<FileStamp>& stamps, qsizetype count)
{
    // A run's start, then a stamp: at most 21 and 55 characters.
    KeyText out(16 + count * 76);
    out.put("\"files\":[");
    std::optional<quint64> device;
    const FileStamp unknown;
    for (qsizetype i = 0; i < count; ++i) {
        const FileStamp& s = i < stamps.size() ? stamps[i] : unknown;
        if (!device || (s.known() && s.id.device != *device)) {
            out.put(device ? "],[\"" : "[\"");
            device = s.id.device;
            out.hex(*device);
            out.put('"');
        }
        out.put(",\"");
        if (s.known()) {
            out.hex(s.id.inode);
            out.put(':');
            out.hex(s.size);
            out.put(':');
            out.hex(s.modified);
        }
        out.put('"');
    }
    out.put(device ? "]]," : "],");
    return out.take();
}

// The "looks" key: runs of consecutive moves with a look, each the first move's index and then
// the looks in turn.
QByteArray looksKey(const QList<FileLook>& looks)
{
    QByteArray out = "\"looks\":[";
    for (qsizetype i = 0; i < looks.size(); ++i) {
        if (!looks[i].known())
            continue;
        const bool runGoesOn = i > 0 && looks[i - 1].known();
        if (!runGoesOn)
            out += (out.endsWith('[') ? "[" : "],[") + QByteArray::number(i);
        out += ",\"" + looks[i].text() + '"';
    }
    return out + (out.endsWith('[') ? "]," : "]],");
}

// The looks of a "looks" key read back, one a move; nothing when one can't be read.
std::optional<QList<FileLook>> lookList(const QJsonValue& value, qsizetype moves)
{
    QList<FileLook> out(moves);
    for (const QJsonValue& v : value.toArray()) {
        const QJsonArray run = v.toArray();
        const auto first = Json::wholeInt(run.at(0));
        if (!first || *first < 0 || *first + run.size() - 1 > moves)
            return std::nullopt;
        for (qsizetype k = 1; k < run.size(); ++k) {
            const auto look = FileLook::fromText(run[k].toString());
            if (!look || !run[k].isString())
                return std::nullopt;
            out[*first + k - 1] = *look;
        }
    }
    return out;
}

// An "S" record read back into the plan's stamps: {"at": the first move, "files": as the head's}.
bool readStampRecord(const QByteArray& text, Contents& c)
{
    const auto o = Json::parseObject(text);
    const qsizetype at = o ? Json::wholeInt(o->value("at")).value_or(-1) : -1;
    const auto stamps = o ? fileStampList(o->value("files")) : std::nullopt;
    if (at < 0 || !stamps || at + stamps->size() > c.plan.size())
        return false;
    c.files.resize(c.plan.size());
    std::copy(stamps->cbegin(), stamps->cend(), c.files.begin() + at);
    return true;
}

}  // namespace

WrittenPlan writePlan(const QString& part, const MoveBatch& plan, PlanStamps& stamps,
                      const std::function<QByteArray()>& keys)
{
    QDir().mkpath(PathText::parent(part));
    const QByteArray name = QFile::encodeName(part);
    const int fd = ::open(name.constData(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0)
        return {};
    QByteArray data = "{\"date\":";
    Json::appendNumber(data, Json::referenceSeconds(QDateTime::currentDateTime()));
    data += ",\"moves\":[";
    bool ok = writeWhole(fd, data);
    qsizetype written = data.size();
    ok = ok && writeMoves(fd, plan, stamps, written);
    data = "],";
    data += filesKey(stamps.stamps(), plan.size());
    if (!stamps.looks().isEmpty())
        data += looksKey(stamps.looks());
    data += keys();
    data += "\"version\":";
    data += QByteArray::number(kVersion);
    data += "}\n";
    const qsizetype marksAt = written + data.size();
    data += QByteArray(plan.size(), kPending);
    data += '\n';
    ok = ok && writeWhole(fd, data);
    written += data.size();
    if (!ok || ::fdatasync(fd) != 0) {
        ::close(fd);
        ::unlink(name.constData());
        return {};
    }
    return {fd, written, marksAt};
}

QByteArray stampRecord(qsizetype at, const QList<FileStamp>& stamps)
{
    return "S{" + filesKey(stamps, stamps.size()) + "\"at\":" + QByteArray::number(at) + "}\n";
}

QByteArray marksKeys(qsizetype lag, const QList<QByteArray>& mounts)
{
    QByteArray out = "\"boot\":\"" + VolumeIds::bootId() + "\",\"marksLag\":" + QByteArray::number(lag)
                   + ",\"mounts\":[";
    for (const QByteArray& id : mounts)
        out += (out.endsWith('[') ? "\"" : ",\"") + id + '"';
    return out + "],";
}

QByteArray undoKey(const QList<Contents::Undone>& parts, bool restoresAll)
{
    QByteArray out = restoresAll ? "\"restoresAll\":true,\"undo\":[" : "\"undo\":[";
    for (const Contents::Undone& u : parts) {
        if (out.endsWith('}'))
            out += ',';
        out += QJsonDocument(QJsonObject{{"id", Json::uuidText(u.id)}, {"moves", double(u.moves)}})
                   .toJson(QJsonDocument::Compact);
    }
    return out + "],";
}

QByteArray offPlanRecord(qsizetype after, const Move& move, bool unhides)
{
    QJsonObject o{{"after", double(after)}, {"from", move.from}, {"to", move.to}};
    if (unhides)
        o.insert("unhides", true);
    return 'E' + QJsonDocument(o).toJson(QJsonDocument::Compact) + '\n';
}

QByteArray outcomeRecord(bool done)
{
    return done ? QByteArrayLiteral("D\n") : QByteArrayLiteral("F\n");
}

QByteArray madeFolderRecord(const MadeFolder& made)
{
    return 'M'
         + QJsonDocument(QJsonObject{{"id", QString::fromLatin1(made.id.text())}, {"path", made.path}})
               .toJson(QJsonDocument::Compact)
         + '\n';
}

QByteArray boundRecord(qsizetype through)
{
    return 'W' + QByteArray::number(through) + '\n';
}

QByteArray batchKey(const QUuid& id)
{
    return "\"batch\":\"" + Json::uuidText(id).toLatin1() + "\",";
}

const char* kindName(RenameJournal::Kind kind)
{
    switch (kind) {
    case RenameJournal::Kind::binSave: return "binSave";
    case RenameJournal::Kind::categoryFolders: return "categoryFolders";
    case RenameJournal::Kind::apply:
    case RenameJournal::Kind::other: break;
    }
    return nullptr;
}

std::optional<QByteArray> readWhole(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return std::nullopt;
    return f.readAll();
}

std::optional<Contents> readJournal(const QString& path)
{
    const auto whole = readWhole(path);
    if (!whole)
        return std::nullopt;
    const QByteArray& data = *whole;
    const qsizetype headEnd = data.indexOf('\n');
    if (headEnd < 0)
        return std::nullopt;
    const auto head = Json::parseObject(data.left(headEnd));
    const auto version = head ? Json::wholeInt(head->value("version")) : std::nullopt;
    if (!version || (*version != 1 && *version != kVersion) || !head->value("moves").isArray()
        || !head->value("date").isDouble())
        return std::nullopt;
    Contents c;
    const auto date = Json::fromReferenceSeconds(head->value("date").toDouble());
    if (!date)
        return std::nullopt;
    c.date = *date;
    auto plan = planMoves(head->value("moves").toArray(), *version);
    if (!plan)
        return std::nullopt;
    c.plan = std::move(*plan);
    c.boot = head->value("boot").toString().toLatin1();
    for (const QJsonValue& id : head->value("mounts").toArray())
        c.mounts << id.toString().toLatin1();
    if (head->contains("marksLag")) {
        const auto lag = Json::wholeInt(head->value("marksLag"));
        if (!lag || *lag < 1)
            return std::nullopt;
        c.marksLag = *lag;
    }
    if (head->contains("batch")) {
        c.batchId = QUuid::fromString(head->value("batch").toString());
        if (c.batchId.isNull())
            return std::nullopt;
    }
    if (head->contains("undo") && !(c.undo = undoneParts(head->value("undo"), c.plan.size())))
        return std::nullopt;
    c.restoresAll = head->value("restoresAll").toBool();
    if (head->contains("kind")) {
        const auto kind = kindNamed(head->value("kind"));
        if (!kind)
            return std::nullopt;
        c.kind = *kind;
    }
    if (head->contains("madeFolders")) {
        auto folders = folderList(head->value("madeFolders"));
        if (!folders)
            return std::nullopt;
        c.madeFolders = std::move(*folders);
    }
    // Ids that can't be read only take away what the disk could add to the marks.
    if (auto files = fileStampList(head->value("files")); files && files->size() == c.plan.size())
        c.files = std::move(*files);
    if (auto looks = lookList(head->value("looks"), c.plan.size()); looks && head->contains("looks"))
        c.looks = std::move(*looks);
    const qsizetype marksAt = headEnd + 1;
    c.marksAt = marksAt;
    if (data.size() < marksAt + c.plan.size() + 1 || data.at(marksAt + c.plan.size()) != '\n')
        return std::nullopt;
    c.marks = data.mid(marksAt, c.plan.size());
    for (char m : std::as_const(c.marks))
        if (m != kPending && m != kUnderWay && m != kDone && m != JournalMark::undecided)
            return std::nullopt;
    c.whole = data.lastIndexOf('\n') + 1;
    const QList<QByteArray> lines = data.mid(marksAt + c.plan.size() + 1).split('\n');
    // The last piece is whatever followed the final line break: a record cut off by the crash
    // was never synced, so the move it announced was never made.
    for (qsizetype i = 0; i + 1 < lines.size(); ++i) {
        const QByteArray& line = lines[i];
        if (line.startsWith('E')) {
            const auto o = Json::parseObject(line.mid(1));
            const auto after = o ? Json::wholeInt(o->value("after")) : std::nullopt;
            if (!o || !after || *after < 0 || *after > c.plan.size() || !o->value("from").isString()
                || !o->value("to").isString())
                return std::nullopt;
            c.offPlan << OffPlan{*after,
                                 Move{o->value("from").toString(), o->value("to").toString()},
                                 {},
                                 o->value("unhides").toBool()};
        } else if (line.startsWith('M')) {
            const auto o = Json::parseObject(line.mid(1));
            const auto id = o ? FileId::fromText(o->value("id").toString()) : std::nullopt;
            if (!o || !id || !o->value("path").isString())
                return std::nullopt;
            c.madeFolders << MadeFolder{o->value("path").toString(), *id};
        } else if (line.startsWith('S')) {
            if (!readStampRecord(line.mid(1), c))
                return std::nullopt;
        } else if (line.startsWith('W')) {
            bool ok = false;
            const qsizetype through = line.mid(1).toLongLong(&ok);
            if (!ok || through < 0 || through > c.plan.size())
                return std::nullopt;
            c.writtenThrough = through;  // the last one written stands
        } else if ((line == "D" || line == "F") && !c.offPlan.isEmpty() && !c.offPlan.last().done) {
            c.offPlan.last().done = line == "D";
        } else {
            return std::nullopt;
        }
    }
    return c;
}

std::optional<Contents> readLoosely(const QByteArray& data)
{
    const qsizetype headEnd = data.indexOf('\n');
    const auto head = Json::parseObject(headEnd < 0 ? data : data.left(headEnd));
    if (!head)
        return std::nullopt;
    const QJsonArray moves = head->value("moves").toArray();
    auto plan = planMoves(moves, kVersion);
    if (!plan)
        plan = planMoves(moves, 1);
    if (!plan || plan->isEmpty())
        return std::nullopt;
    Contents c;
    c.plan = std::move(*plan);
    c.date = Json::fromReferenceSeconds(head->value("date").toDouble()).value_or(QDateTime::currentDateTime());
    c.batchId = QUuid::fromString(head->value("batch").toString());
    // Every version wrote an apply without a kind.
    c.kind = head->contains("kind") ? kindNamed(head->value("kind")).value_or(RenameJournal::Kind::other)
                                    : RenameJournal::Kind::apply;
    if (head->contains("undo"))
        c.undo = QList<Contents::Undone>{};
    if (auto files = fileStampList(head->value("files")); files && files->size() == c.plan.size())
        c.files = std::move(*files);
    c.marks = QByteArray(c.plan.size(), kPending);
    const QByteArray marks = headEnd < 0 ? QByteArray() : data.mid(headEnd + 1, c.plan.size());
    auto isMark = [](char m) { return m == kPending || m == kUnderWay || m == kDone || m == JournalMark::undecided; };
    if (marks.size() == c.plan.size() && std::all_of(marks.begin(), marks.end(), isMark))
        c.marks = marks;
    return c;
}

}  // namespace JournalFormat

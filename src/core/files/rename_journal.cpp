#include "files/rename_journal.h"

#include "files/rename_decision.h"
#include "files/rescue_move.h"
#include "platform/file_id.h"
#include "platform/in_parts.h"
#include "platform/json_util.h"
#include "platform/safe_move.h"
#include "platform/set_aside.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QUuid>
#include <QtConcurrent>

#include <cerrno>
#include <deque>
#include <fcntl.h>
#include <functional>
#include <numeric>
#include <sys/mman.h>
#include <unistd.h>
#include <utility>

namespace {

// Version 1 listed every move as its two whole paths; version 2 lists runs of moves within one
// folder as the folder and the names, a third of the text to write and sync before the first move.
constexpr int kVersion = 2;
// Moves between syncs of the marks. A kill loses nothing marked (the marks are in the page
// cache at once); the syncs only bound what a power cut can take back.
constexpr int kSyncChunk = 4096;
// The plan's text is made this many moves to a piece, up to this many pieces ahead of the writing.
constexpr qsizetype kMovesPerPiece = 1024;
constexpr qsizetype kPiecesAhead = 8;
constexpr char kPending = '.';
constexpr char kUnderWay = 'a';
constexpr char kDone = 'x';
constexpr qsizetype kNoRecord = -1;
constexpr qsizetype kOffPlan = -2;

QString moveKey(const QString& from, const QString& to)
{
    return from + QChar(0) + to;
}

bool writeAll(int fd, const QByteArray& data)
{
    const char* p = data.constData();
    qsizetype left = data.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, p, size_t(left));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        p += n;
        left -= n;
    }
    return true;
}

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
    for (qsizetype i = begin; i < end; ++i)
        text.add(plan.at(i).from, plan.at(i).to);
    return text.take();
}

// The moves' text goes out piece by piece, each piece made on a thread of its own while the
// pieces before it are written: a large batch never holds its whole text in memory.
bool writeMoves(int fd, const MoveBatch& plan, qsizetype& length)
{
    const qsizetype count = plan.size();
    auto pieceText = [&plan, count](qsizetype begin) {
        return planText(plan, begin, std::min(count, begin + kMovesPerPiece));
    };
    std::deque<QFuture<QByteArray>> pieces;
    qsizetype next = 0;  // the first move of the next piece to be made
    bool ok = true;
    while (ok && (next < count || !pieces.empty())) {
        while (next < count && qsizetype(pieces.size()) < kPiecesAhead) {
            pieces.push_back(QtConcurrent::run(pieceText, next));
            next += kMovesPerPiece;
        }
        const QByteArray piece = pieces.front().result();
        pieces.pop_front();
        ok = writeAll(fd, piece);
        length += piece.size();
    }
    for (QFuture<QByteArray>& left : pieces)  // after a failed write: they read the plan
        left.waitForFinished();
    return ok;
}

// What identifies the file each planned move takes, as it stands before the first move: a file
// that an earlier move of the plan brings to a move's start is that move's file. `chainFree`: no
// move starts where an earlier one ends, so every file is asked of the disk as it is.
QList<FileId> fileIdsOf(const MoveBatch& plan, bool chainFree)
{
    QList<qsizetype> later;  // moves whose file an earlier move brings
    if (!chainFree) {
        QHash<QString, qsizetype> arrived;  // path -> the move that brings a file there
        for (qsizetype i = 0; i < plan.size(); ++i) {
            if (arrived.contains(plan.at(i).from))
                later << i;
            arrived.insert(plan.at(i).to, i);
        }
    }
    // One system call a file, each waiting mostly on the system: small parts keep every thread busy.
    constexpr qsizetype kIdsPerPart = 512;
    QList<FileId> ids(plan.size());
    inParts(
        plan.size(),
        [&](qsizetype begin, qsizetype end) {
            auto k = std::lower_bound(later.cbegin(), later.cend(), begin);
            for (qsizetype i = begin; i < end; ++i) {
                if (k != later.cend() && *k == i)
                    ++k;
                else
                    ids[i] = FileId::of(plan.at(i).from);
            }
        },
        kIdsPerPart);
    if (later.isEmpty())
        return ids;
    QHash<QString, FileId> at;  // path -> the file there, as the plan goes on
    for (qsizetype i = 0, k = 0; i < plan.size(); ++i) {
        const Move& m = plan.at(i);
        if (k < later.size() && later[k] == i) {
            ids[i] = at.take(m.from);
            ++k;
        }
        at.insert(m.to, ids[i]);
    }
    return ids;
}

// The "files" key: runs of the files' ids on one device, each the device and then the inodes,
// one a move ("" where the file could not be identified).
QByteArray filesKey(const QList<FileId>& ids)
{
    QByteArray out = "\"files\":[";
    out.reserve(ids.size() * 10);
    std::optional<quint64> device;
    for (const FileId& id : ids) {
        if (!device || (id.known() && id.device != *device)) {
            out += device ? "],[\"" : "[\"";
            device = id.device;
            out += QByteArray::number(id.device, 16) + '"';
        }
        out += ",\"";
        if (id.known())
            out += QByteArray::number(id.inode, 16);
        out += '"';
    }
    return out + (device ? "]]," : "],");
}

// The ids of a "files" key read back; nothing when they don't make one id per planned move.
std::optional<QList<FileId>> fileIdList(const QJsonValue& value, qsizetype planned)
{
    QList<FileId> out;
    for (const QJsonValue& v : value.toArray()) {
        const QJsonArray run = v.toArray();
        bool ok = false;
        const quint64 device = run.at(0).toString().toULongLong(&ok, 16);
        if (!ok)
            return std::nullopt;
        for (qsizetype i = 1; i < run.size(); ++i) {
            const QString inode = run[i].toString();
            if (inode.isEmpty()) {
                out << FileId{};
                continue;
            }
            out << FileId{device, inode.toULongLong(&ok, 16)};
            if (!ok || !out.last().known())
                return std::nullopt;
        }
    }
    if (out.size() != planned)
        return std::nullopt;
    return out;
}

// A plan written and synced under the temporary name (fd < 0: none).
struct WrittenPlan {
    int fd = -1;
    qsizetype size = 0;
    qsizetype marksAt = 0;
};

// Writes `plan` to a new file at `part` and syncs it: the head, the moves' text, then a pending
// mark for each move. Nothing is left behind when it fails.
// `keys`: more of the head, each key with its value and a comma after it.
WrittenPlan writePlan(const QString& part, const MoveBatch& plan, const QByteArray& keys)
{
    QDir().mkpath(PathText::parent(part));
    const QByteArray name = QFile::encodeName(part);
    const int fd = ::open(name.constData(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0)
        return {};
    QByteArray data = "{\"date\":";
    Json::appendNumber(data, Json::referenceSeconds(QDateTime::currentDateTime()));
    data += ",\"moves\":[";
    bool ok = writeAll(fd, data);
    qsizetype written = data.size();
    ok = ok && writeMoves(fd, plan, written);
    data = "],";
    data += keys;
    data += "\"version\":";
    data += QByteArray::number(kVersion);
    data += "}\n";
    const qsizetype marksAt = written + data.size();
    data += QByteArray(plan.size(), kPending);
    data += '\n';
    ok = ok && writeAll(fd, data);
    written += data.size();
    if (!ok || ::fdatasync(fd) != 0) {
        ::close(fd);
        ::unlink(name.constData());
        return {};
    }
    return {fd, written, marksAt};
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

void syncFolder(const QString& folder)
{
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

// Plans a batch whose moves depend on one another (a swap, a shift along a row of names) without
// touching the disk. The decision has just asked the disk about every target: each one is free
// there unless a file of the batch starts at it. Anything else is asked of the real disk, and
// temporary names come from it so that the run proper can use the same ones.
class PlanningDisk : public BatchDisk {
public:
    PlanningDisk(BatchDisk& real, const MoveBatch& entries) : m_real(real)
    {
        m_now.reserve(2 * entries.size());
        for (const Move& e : entries)
            m_now.insert(e.to, false);
        for (const Move& e : entries)
            m_now.insert(e.from, true);
    }

    bool exists(const QString& path) const override
    {
        if (const auto it = m_now.constFind(path); it != m_now.cend())
            return *it;
        if (m_temporaries.contains(PathText::lastComponent(path)))
            return false;
        return m_real.exists(path);
    }
    bool sameFile(const QString& a, const QString& b) const override
    {
        if (a == b)
            return true;
        if (m_now.contains(a) || m_now.contains(b))
            return false;
        return m_real.sameFile(a, b);
    }
    std::optional<MoveError> move(const QString& from, const QString& to) override
    {
        if (exists(to))
            return MoveError{EEXIST, from, to};
        if (!m_now.value(from, true))
            return MoveError{ENOENT, from, to};
        m_now.insert(from, false);
        m_now.insert(to, true);
        return std::nullopt;
    }
    bool retryWithAccess(const QString&, const QString&, const std::optional<MoveError>&) override { return false; }
    QString temporaryName() override
    {
        const QString name = m_real.temporaryName();
        m_temporaries.insert(name);
        m_order << name;
        return name;
    }

    QStringList takeTemporaries() { return std::move(m_order); }

private:
    BatchDisk& m_real;
    QHash<QString, bool> m_now;
    QSet<QString> m_temporaries;
    QStringList m_order;
};

// The real disk, with every move recorded in the journal as it starts and ends.
class JournaledDisk : public BatchDisk {
public:
    JournaledDisk(BatchDisk& real, RenameJournal& journal, QStringList temporaries)
        : m_real(real), m_journal(journal), m_temporaries(std::move(temporaries))
    {}

    bool exists(const QString& path) const override { return m_real.exists(path); }
    bool sameFile(const QString& a, const QString& b) const override { return m_real.sameFile(a, b); }
    QList<bool> taken(const QString& folder, const QList<Move>& moves) const override
    {
        return m_real.taken(folder, moves);
    }
    bool takenOnRealDisk() const override { return m_real.takenOnRealDisk(); }
    std::optional<MoveError> move(const QString& from, const QString& to) override
    {
        const qsizetype token = m_journal.beginMove(from, to);
        auto err = m_real.move(from, to);
        m_journal.endMove(token, !err);
        return err;
    }
    bool retryWithAccess(const QString& from, const QString& to, const std::optional<MoveError>& error) override
    {
        const qsizetype token = m_journal.beginMove(from, to);
        const bool ok = m_real.retryWithAccess(from, to, error);
        m_journal.endMove(token, ok);
        return ok;
    }
    QString temporaryName() override
    {
        return m_nextTemporary < m_temporaries.size() ? m_temporaries[m_nextTemporary++] : m_real.temporaryName();
    }

private:
    BatchDisk& m_real;
    RenameJournal& m_journal;
    QStringList m_temporaries;
    qsizetype m_nextTemporary = 0;
};

}  // namespace

struct RenameJournal::Contents {
    // A move off the plan, recorded before it was made.
    struct OffPlan {
        qsizetype after = 0;  // made after the planned moves before this index
        Move move;
        std::optional<bool> done;  // nothing: the process died while it was under way
        bool unhides = false;      // recovery bringing a parked file out of hiding
    };
    // The part of an undo's plan that undoes one batch.
    struct Undone {
        QUuid id;
        qsizetype moves = 0;
    };

    QDateTime date;
    MoveBatch plan;
    QByteArray marks;
    QList<OffPlan> offPlan;
    QUuid batchId;
    std::optional<QList<Undone>> undo;
    RenameJournal::Kind kind = RenameJournal::Kind::apply;
    MadeFolders madeFolders;  // earlier versions listed them in the head, without ids
    QList<FileId> ids;        // per planned move, its file; none in journals of earlier versions
    qsizetype marksAt = 0;
    qsizetype whole = 0;  // the length up to the last line break: what a crash cut off is not kept
};

namespace {

using Contents = RenameJournal::Contents;
using OffPlan = Contents::OffPlan;

QByteArray batchKey(const QUuid& id)
{
    return "\"batch\":\"" + Json::uuidText(id).toLatin1() + "\",";
}

// The stored names of the kinds other than an apply, which is written as no key at all.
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
    if (head->contains("batch")) {
        c.batchId = QUuid::fromString(head->value("batch").toString());
        if (c.batchId.isNull())
            return std::nullopt;
    }
    if (head->contains("undo") && !(c.undo = undoneParts(head->value("undo"), c.plan.size())))
        return std::nullopt;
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
    if (auto ids = fileIdList(head->value("files"), c.plan.size()))
        c.ids = std::move(*ids);
    const qsizetype marksAt = headEnd + 1;
    c.marksAt = marksAt;
    if (data.size() < marksAt + c.plan.size() + 1 || data.at(marksAt + c.plan.size()) != '\n')
        return std::nullopt;
    c.marks = data.mid(marksAt, c.plan.size());
    for (char m : std::as_const(c.marks))
        if (m != kPending && m != kUnderWay && m != kDone)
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
        } else if ((line == "D" || line == "F") && !c.offPlan.isEmpty() && !c.offPlan.last().done) {
            c.offPlan.last().done = line == "D";
        } else {
            return std::nullopt;
        }
    }
    return c;
}

// The one move the record can't tell about: it was under way when the process died.
bool madeOnDisk(const Move& m)
{
    return !SafeMove::exists(m.from) && SafeMove::exists(m.to);
}

bool isTemporary(const QString& path)
{
    return SafeMove::isTemporaryName(PathText::lastComponent(path));
}

// What can still be made out of a journal this build cannot read as it reads its own (another
// version's or kind's, or one damaged past its head): the plan, its ids and its marks where they
// can be read, every move unmarked where they can't. Nothing when the plan can't be read.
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
    if (auto ids = fileIdList(head->value("files"), c.plan.size()))
        c.ids = std::move(*ids);
    c.marks = QByteArray(c.plan.size(), kPending);
    const QByteArray marks = headEnd < 0 ? QByteArray() : data.mid(headEnd + 1, c.plan.size());
    auto isMark = [](char m) { return m == kPending || m == kUnderWay || m == kDone; };
    if (marks.size() == c.plan.size() && std::all_of(marks.begin(), marks.end(), isMark))
        c.marks = marks;
    return c;
}

// Files parked under a temporary name that a journal names anywhere, for one whose plan can't be
// read at all: each quoted temporary name, whole or in the folder of the run it is in, that is
// still there, with the name before it as the one it had where that is in the same folder.
MoveBatch parksNamedIn(const QByteArray& data)
{
    static const QRegularExpression quoted(QStringLiteral(R"re("((?:[^"\\]|\\.)*)")re"));
    MoveBatch out;
    QString folder, before;
    for (auto it = quoted.globalMatch(QString::fromUtf8(data)); it.hasNext();) {
        const QString s =
            QJsonDocument::fromJson(('[' + it.next().captured(0) + ']').toUtf8()).array().at(0).toString();
        if (s.startsWith(u'/') && s.endsWith(u'/'))
            folder = s;
        const QString path = s.startsWith(u'/') ? s : folder + s;
        if (path.startsWith(u'/') && isTemporary(path) && SafeMove::exists(path)) {
            const QString home = PathText::parent(path);
            const bool named = !before.isEmpty() && PathText::parent(before) == home && !isTemporary(before);
            out << Move{named ? before : home + u'/' + PathText::lastComponent(path).mid(1), path};
        }
        before = path;
    }
    return out;
}

// The marks only say what was synced: a power cut can keep a move on disk and lose its mark.
// Each file's planned moves, one after another, are followed to where the file is now: every
// move up to there was made. A mark of a move made is kept (a file put back after a failed move
// is where it started).
void settleByFiles(Contents& c)
{
    if (c.ids.size() != c.plan.size())
        return;
    QList<qsizetype> next(c.plan.size(), -1);  // the move that takes the same file on
    QList<bool> continues(c.plan.size(), false);
    QHash<QString, qsizetype> arrived;  // path -> the move that brought a file there
    for (qsizetype i = 0; i < c.plan.size(); ++i) {
        const Move& m = c.plan.at(i);
        if (const auto it = arrived.constFind(m.from); it != arrived.cend() && c.ids[*it] == c.ids[i]) {
            next[*it] = i;
            continues[i] = true;
        }
        arrived.insert(m.to, i);
    }
    for (qsizetype first = 0; first < c.plan.size(); ++first) {
        if (continues[first] || !c.ids[first].known())
            continue;
        QList<qsizetype> way;
        for (qsizetype i = first; i >= 0; i = next[i])
            way << i;
        // Where the file is: after the move way[reached - 1] (0: still at its start).
        qsizetype reached = way.size();
        while (reached >= 0 && !c.ids[first].isAt(reached == 0 ? c.plan[way[0]].from : c.plan[way[reached - 1]].to))
            --reached;
        if (reached < 0) {
            // Rewritten since (a bin save's caption swaps in a new file): a lone move is settled
            // as the one under way is.
            if (way.size() == 1 && c.marks[first] != kDone)
                c.marks[first] = madeOnDisk(c.plan[first]) ? kDone : kPending;
            continue;
        }
        for (qsizetype k = 0; k < way.size(); ++k) {
            char& mark = c.marks[way[k]];
            if (k < reached)
                mark = kDone;
            else if (mark == kUnderWay)
                mark = kPending;
        }
    }
}

// What the crash left under way or unmarked, settled by the disk. A file under a temporary name
// of the plan was parked there, whatever its mark says.
void settle(Contents& c)
{
    settleByFiles(c);
    for (qsizetype i = 0; i < c.plan.size(); ++i) {
        if (c.marks[i] == kUnderWay)
            c.marks[i] = madeOnDisk(c.plan[i]) ? kDone : kPending;
        if (c.marks[i] != kDone && isTemporary(c.plan[i].to) && SafeMove::exists(c.plan[i].to))
            c.marks[i] = kDone;
    }
}

// Brings a parked file out to `meant` (when given), else to `home` or beside it under a visible
// name, each move recorded in `journal` as recovery's own; where it landed, or nothing when every
// name was refused.
std::optional<QString> unhide(RenameJournal& journal, const QString& parked, const QString& meant, const QString& home,
                              const RenameJournal::Mover& move)
{
    auto tryMove = [&](const QString& to) {
        const qsizetype token = journal.beginOffPlan(parked, to, true);
        const bool moved = !move(parked, to);
        journal.endMove(token, moved);
        return moved;
    };
    if (!meant.isEmpty() && tryMove(meant))
        return meant;
    return rescueTarget(home, tryMove);
}

}  // namespace

QString RenameJournal::newPathIn(const QString& supportFolder)
{
    if (supportFolder.isEmpty())
        return {};
    const QString stamp = QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMdd-HHmmss-zzz"));
    const QString tag = QUuid::createUuid().toString(QUuid::Id128).left(8).toUpper();
    return QDir(supportFolder).filePath(QStringLiteral("rename-journal-%1-%2.json").arg(stamp, tag));
}

QStringList RenameJournal::pathsIn(const QString& supportFolder)
{
    if (supportFolder.isEmpty())
        return {};
    const QDir dir(supportFolder);
    QStringList out;
    for (const QString& name :
         dir.entryList({QString::fromLatin1(kFilePattern)}, QDir::Files | QDir::Hidden, QDir::Name))
        out << dir.filePath(name);
    return out;
}

RenameJournal::RenameJournal(QString path) : m_path(std::move(path)), m_batchId(QUuid::createUuid()) {}

RenameJournal::~RenameJournal()
{
    if (m_fd < 0)
        return;
    m_chunkSync.waitForFinished();  // it writes through the descriptor closed here
    ::fdatasync(m_fd);
    ::munmap(m_map, size_t(m_mapSize));
    ::close(m_fd);
}

QString RenameJournal::partPath() const
{
    // Written under another name first, so that a crash while writing leaves no half plan.
    return m_path + QStringLiteral(".part");
}

bool RenameJournal::open(MoveBatch plan, const QByteArray& keys, bool chainFree)
{
    const WrittenPlan written = writePlan(partPath(), plan, filesKey(fileIdsOf(plan, chainFree)) + keys);
    if (written.fd < 0)
        return false;
    const QByteArray part = QFile::encodeName(partPath());
    if (::rename(part.constData(), QFile::encodeName(m_path).constData()) != 0) {
        ::close(written.fd);
        ::unlink(part.constData());
        return false;
    }
    syncFolder(PathText::parent(m_path));
    void* map = ::mmap(nullptr, size_t(written.size), PROT_READ | PROT_WRITE, MAP_SHARED, written.fd, 0);
    if (map == MAP_FAILED) {
        ::close(written.fd);
        discard(m_path);
        return false;
    }
    m_fd = written.fd;
    m_map = static_cast<char*>(map);
    m_mapSize = written.size;
    m_marks = m_map + written.marksAt;
    m_plan = std::move(plan);
    return true;
}

RenameBatchResult RenameJournal::run(const QList<FileItem>& items, const RenamePlan& plan, BatchDisk& disk)
{
    return run(decideBatch(items, plan, disk), disk);
}

// The disk is asked once which targets are taken; the plan and the run proper both follow that
// one decision.
RenameBatchResult RenameJournal::run(DecidedBatch decided, BatchDisk& disk)
{
    if (m_path.isEmpty() || m_fd >= 0 || decided.entries.size() == 0)
        return carryOutBatch(std::move(decided), disk);
    MoveBatch planned;
    QStringList temporaries;
    if (decided.chainFree()) {
        planned = decided.entries.moves;
    } else {
        PlanningDisk planning(disk, decided.entries.moves);
        planned = carryOutBatch(decided, planning).moves;
        temporaries = planning.takeTemporaries();
    }
    if (planned.isEmpty() || !open(std::move(planned), batchKey(m_batchId), temporaries.isEmpty()))
        return carryOutBatch(std::move(decided), disk);
    JournaledDisk journaled(disk, *this, std::move(temporaries));
    RenameBatchResult result = carryOutBatch(std::move(decided), journaled);
    syncNow();
    // Every move is marked: the plan's paths are needed no more.
    m_plan = {};
    m_planIndex = {};
    return result;
}

qsizetype RenameJournal::beginMove(const QString& from, const QString& to)
{
    if (m_fd < 0)
        return kNoRecord;
    auto planned = [&](qsizetype i) { return i < m_plan.size() && m_plan.at(i).from == from && m_plan.at(i).to == to; };
    qsizetype i = -1;
    // A move that finds its target taken is tried again once the holder is parked: the first try
    // comes just ahead of the park in the plan.
    if (planned(m_cursor))
        i = m_cursor;
    else if (planned(m_cursor + 1))
        i = m_cursor + 1;
    else {
        if (m_planIndex.isEmpty()) {
            m_planIndex.reserve(m_plan.size());
            for (qsizetype k = m_plan.size() - 1; k >= 0; --k)
                m_planIndex.insert(moveKey(m_plan.at(k).from, m_plan.at(k).to), k);
        }
        if (const qsizetype k = m_planIndex.value(moveKey(from, to), -1); k >= m_cursor)
            i = k;
    }
    if (i >= 0) {
        m_marks[i] = kUnderWay;
        return i;
    }
    // Off the plan (a file put back after a failed move).
    return beginOffPlan(from, to);
}

// On disk before the move is made, since it may leave a file under a name the plan doesn't know.
qsizetype RenameJournal::beginOffPlan(const QString& from, const QString& to, bool unhides)
{
    if (m_fd < 0)
        return kNoRecord;
    QJsonObject o{{"after", double(m_cursor)}, {"from", from}, {"to", to}};
    if (unhides)
        o.insert("unhides", true);
    writeAll(m_fd, 'E' + QJsonDocument(o).toJson(QJsonDocument::Compact) + '\n');
    ::fdatasync(m_fd);
    return kOffPlan;
}

void RenameJournal::beginPlanned(qsizetype index)
{
    if (m_fd >= 0)
        m_marks[index] = kUnderWay;
}

void RenameJournal::endPlanned(qsizetype index, bool done)
{
    if (m_fd >= 0)
        endMove(index, done);
}

void RenameJournal::endMove(qsizetype token, bool done)
{
    if (token == kNoRecord)
        return;
    if (token == kOffPlan) {
        writeAll(m_fd, done ? QByteArrayLiteral("D\n") : QByteArrayLiteral("F\n"));
        return;
    }
    m_marks[token] = done ? kDone : kPending;
    if (!done)
        return;
    m_cursor = token + 1;
    if (++m_sinceSync >= kSyncChunk)
        syncChunk();
}

// The marks are in the page cache the moment they are made: a sync only bounds what a power cut
// can take back, so the moves go on while it runs. One still running when the next chunk is due
// covers part of it; the chunk after it is synced in full.
void RenameJournal::syncChunk()
{
    m_sinceSync = 0;
    if (m_fd < 0 || m_chunkSync.isRunning())
        return;
    m_chunkSync = QtConcurrent::run([fd = m_fd] { ::fdatasync(fd); });
}

void RenameJournal::syncNow()
{
    m_sinceSync = 0;
    m_chunkSync.waitForFinished();
    if (m_fd >= 0)
        ::fdatasync(m_fd);
}

void RenameJournal::removeUnfinished(const QString& supportFolder)
{
    if (supportFolder.isEmpty())
        return;
    QDir dir(supportFolder);
    for (const QString& name :
         dir.entryList({QString::fromLatin1(kFilePattern) + QStringLiteral(".part")}, QDir::Files | QDir::Hidden))
        dir.remove(name);
}

void RenameJournal::discard(const QString& path)
{
    if (!path.isEmpty())
        QFile::remove(path);
}

std::optional<MoveBatch> RenameJournal::plannedMoves(const QString& path)
{
    const auto c = readJournal(path);
    if (!c)
        return std::nullopt;
    return c->plan;
}

bool RenameJournal::begin(const MoveBatch& plan, Kind kind)
{
    if (m_path.isEmpty() || m_fd >= 0 || plan.isEmpty())
        return false;
    QByteArray keys = batchKey(m_batchId);
    if (const char* name = kindName(kind))
        keys += QByteArray("\"kind\":\"") + name + "\",";
    return open(plan, keys);
}

MadeFolder RenameJournal::recordMadeFolder(const QString& path)
{
    const MadeFolder made{path, FileId::of(path)};
    if (m_fd >= 0) {
        writeAll(m_fd, 'M'
                           + QJsonDocument(QJsonObject{{"id", QString::fromLatin1(made.id.text())}, {"path", path}})
                                 .toJson(QJsonDocument::Compact)
                           + '\n');
        ::fdatasync(m_fd);
    }
    return made;
}

std::optional<MoveError> RenameJournal::move(const QString& from, const QString& to, const Mover& mover)
{
    const qsizetype token = beginMove(from, to);
    auto err = mover(from, to);
    endMove(token, !err);
    return err;
}

bool RenameJournal::beginUndo(const QList<UndoneBatch>& batches)
{
    if (m_path.isEmpty() || m_fd >= 0)
        return false;
    MoveBatch plan;
    plan.reserve(std::accumulate(batches.cbegin(), batches.cend(), qsizetype(0),
                                 [](qsizetype n, const UndoneBatch& b) { return n + b.moves.size(); }));
    QByteArray keys = "\"undo\":[";
    for (const UndoneBatch& b : batches) {
        for (qsizetype i = b.moves.size() - 1; i >= 0; --i)
            plan << Move{b.moves[i].to, b.moves[i].from};
        if (keys.endsWith('}'))
            keys += ',';
        keys += QJsonDocument(QJsonObject{{"id", Json::uuidText(b.id)}, {"moves", double(b.moves.size())}})
                    .toJson(QJsonDocument::Compact);
    }
    keys += "],";
    return !plan.isEmpty() && open(std::move(plan), keys);
}

std::optional<RenameJournal::Contents> RenameJournal::reopen()
{
    auto c = readJournal(m_path);
    if (!c)
        return std::nullopt;
    m_batchId = c->batchId;
    const int fd = ::open(QFile::encodeName(m_path).constData(), O_RDWR | O_APPEND | O_CLOEXEC);
    void* map = MAP_FAILED;
    if (fd >= 0 && ::ftruncate(fd, c->whole) == 0)
        map = ::mmap(nullptr, size_t(c->whole), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (map != MAP_FAILED) {
        m_fd = fd;
        m_map = static_cast<char*>(map);
        m_mapSize = c->whole;
        m_marks = m_map + c->marksAt;
        m_plan = c->plan;
        m_cursor = c->plan.size();
    } else if (fd >= 0) {
        ::close(fd);
    }
    // What the crash left under way or unmarked is settled by the disk, in the record too: what
    // happens next builds on it, and a crash then finds the same.
    settle(*c);
    if (m_fd >= 0)
        std::copy(c->marks.cbegin(), c->marks.cend(), m_marks);
    for (qsizetype k = 0; k < c->offPlan.size(); ++k) {
        OffPlan& o = c->offPlan[k];
        if (o.done)
            continue;
        o.done = madeOnDisk(o.move);
        if (k + 1 == c->offPlan.size())  // an outcome line belongs to the last record
            endMove(m_fd >= 0 ? kOffPlan : kNoRecord, *o.done);
    }
    syncNow();
    return c;
}

std::optional<QList<RenameJournal::UndoneBatch>> RenameJournal::resumeUndo()
{
    const auto c = reopen();
    if (!c || !c->undo)
        return std::nullopt;
    QList<UndoneBatch> out;
    qsizetype at = 0;
    for (const Contents::Undone& part : *c->undo) {
        UndoneBatch b{part.id, {}, {}, false, {}};
        QSet<QString> parks;  // temporary names this batch's undo moved files into
        for (qsizetype k = part.moves - 1; k >= 0; --k) {
            const Move& m = c->plan[at + k];
            b.moves << Move{m.to, m.from};
        }
        for (qsizetype k = 0; k < part.moves; ++k) {
            b.made << (c->marks[at + k] == kDone);
            if (isTemporary(c->plan[at + k].to))
                parks.insert(c->plan[at + k].to);
        }
        // Files are brought out of hiding once every move has been tried.
        for (const OffPlan& o : c->offPlan)
            if (parks.contains(o.move.from)) {
                b.triedAll = true;
                if (*o.done)
                    b.unhidden.insert(o.move.from, o.move.to);
            }
        at += part.moves;
        out << b;
    }
    return out;
}

RenameJournal::Recovery RenameJournal::recover(const QString& path, const Mover& move)
{
    Recovery out;
    RenameJournal journal(path);
    auto c = journal.reopen();
    if (!c) {
        recoverForeign(path, journal, move, out);
        return out;
    }
    // A folder replaced since is someone else's.
    for (const MadeFolder& folder : c->madeFolders)
        if (folder.id.isAt(folder.path))
            out.madeFolders << folder;
    if (c->undo) {
        out.undo = true;
        return out;
    }
    recoverMoves(*c, journal, move, out);
    return out;
}

// A journal this build did not write as it writes them: whatever can be made out of it is
// recovered, then it is set aside.
void RenameJournal::recoverForeign(const QString& path, RenameJournal& journal, const Mover& move, Recovery& out)
{
    const QByteArray data = readWhole(path).value_or(QByteArray());
    auto c = readLoosely(data);
    out.foreign = true;
    out.damaged = !c;
    if (c) {
        settle(*c);
        recoverMoves(*c, journal, move, out);
        if (c->undo) {  // its moves belong to a batch the history still holds: not recorded again
            out.moves.clear();
            out.completed = 0;
        }
    } else {
        recoverParks(parksNamedIn(data), journal, move, out);
    }
    const SetAside aside = setAside(path);
    out.keptAs = aside.newName;
    out.error = aside.error;
}

// The moves found made, in the order made, and the files the batch parked brought out of hiding.
void RenameJournal::recoverMoves(const Contents& c, RenameJournal& journal, const Mover& move, Recovery& out)
{
    out.date = c.date;
    out.batchId = c.batchId;
    out.kind = c.kind;
    MoveBatch& done = out.moves;
    QHash<QString, QString> unhidden;  // parked files an earlier recovery brought out: from -> to
    qsizetype next = 0;
    auto offPlanUpTo = [&](qsizetype index) {
        for (; next < c.offPlan.size() && c.offPlan[next].after <= index; ++next) {
            const OffPlan& o = c.offPlan[next];
            if (*o.done && o.unhides)
                unhidden.insert(o.move.from, o.move.to);
            else if (*o.done)
                done << o.move;
        }
    };
    for (qsizetype i = 0; i < c.plan.size(); ++i) {
        offPlanUpTo(i);
        if (c.marks[i] == kDone)
            done << c.plan[i];
    }
    offPlanUpTo(c.plan.size());
    out.completed = int(std::count_if(done.cbegin(), done.cend(), [](const Move& m) { return !isTemporary(m.to); }));

    // Files the batch parked and never moved on.
    QHash<QString, QString> intended;  // temporary path -> where the plan meant it to go
    for (const Move& m : c.plan)
        if (isTemporary(m.from))
            intended.insert(m.from, m.to);
    QSet<QString> movedOn;
    for (const Move& m : std::as_const(done))
        if (isTemporary(m.from))
            movedOn.insert(m.from);
    QList<qsizetype> putBack;  // parks undone by the file going back where it was
    const qsizetype count = done.size();
    for (qsizetype k = 0; k < count; ++k) {
        const Move park = done[k];
        if (!isTemporary(park.to) || movedOn.contains(park.to))
            continue;
        std::optional<QString> landed = unhidden.value(park.to);
        if (landed->isEmpty()) {
            if (!SafeMove::exists(park.to))
                continue;
            landed = unhide(journal, park.to, intended.value(park.to), park.from, move);
        }
        if (!landed) {
            out.stillHidden << park.to;
            continue;
        }
        ++out.unhidden;
        out.named << *landed;
        if (*landed == park.from)
            putBack << k;
        else
            done << Move{park.to, *landed};
    }
    std::sort(putBack.begin(), putBack.end(), std::greater<>());
    for (qsizetype k : std::as_const(putBack))
        done.removeAt(k);
}

// Parked files of a journal whose plan can't be read: each brought out to the name it had where
// that is free; the moves are not recorded, since the batch they belonged to is not known.
void RenameJournal::recoverParks(const MoveBatch& parks, RenameJournal& journal, const Mover& move, Recovery& out)
{
    for (const Move& park : parks) {
        if (const auto landed = unhide(journal, park.to, {}, park.from, move)) {
            ++out.unhidden;
            out.named << *landed;
        } else {
            out.stillHidden << park.to;
        }
    }
}

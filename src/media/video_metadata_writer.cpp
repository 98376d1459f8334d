#include "media_functions.h"
#include "metadata/file_swap.h"
#include "movie_rewrite.h"
#include "movie_tag_boxes.h"
#include "movie_tag_edit.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>

extern "C" {
#include <libavutil/log.h>
}

namespace {

// The movie's tags while the fields are set, by libavformat's names, and the order the fields
// first touched them in: the order the edit makes its changes in, and so where new texts, items
// and keys go.
struct Tags {
    QHash<QByteArray, QByteArray> values;
    QList<QByteArray> touched;

    bool has(const QByteArray& key) const { return values.contains(key); }
    void set(const QByteArray& key, const std::optional<QByteArray>& value)
    {
        if (!touched.contains(key))
            touched.append(key);
        if (value)
            values.insert(key, *value);
        else
            values.remove(key);
    }
};

// A key as cameras, phones and exiftool name it in a key table: the reader takes it for the
// plain one.
QByteArray namespaced(const QByteArray& key)
{
    return "com.apple.quicktime." + key;
}

// The tag under whichever of its two names the movie holds; a movie holding neither gets the
// plain one, as the muxer names it in every kind of box.
void setOrRemove(Tags& tags, const QByteArray& key, const QString& value)
{
    const std::optional<QByteArray> v = value.isEmpty() ? std::nullopt : std::optional(value.toUtf8());
    const QByteArray other = namespaced(key);
    const bool hasOther = tags.has(other);
    if (hasOther)
        tags.set(other, v);
    if (!hasOther || tags.has(key))
        tags.set(key, v);
}

// The movie holds the tag under either name.
bool holds(const Tags& tags, const QByteArray& key)
{
    return tags.has(key) || tags.has(namespaced(key));
}

// Where a tag the movie holds nowhere goes: into keys wherever the movie has them, else into the
// kind of box the container's own tags use (an item list in MPEG-4, user-data texts in a
// QuickTime movie that has them); a QuickTime movie without either gets keys.
TagBoxes tagBoxesFor(const MovieTagBoxes& found, bool quickTime)
{
    if (found.keys)
        return TagBoxes::keys;
    if (!quickTime)
        return TagBoxes::itemList;
    return found.userData ? TagBoxes::userData : TagBoxes::keys;
}

// The description is whichever of the description and the comment the movie holds (the
// reader falls back from one to the other), so both change together and a cleared
// description leaves no comment to come back from. User-data texts hold no description item:
// there it is the comment (©des and ©cmt).
void applyDescription(Tags& tags, const QString& desc, TagBoxes boxes)
{
    const bool description = holds(tags, "description");
    const bool comment = holds(tags, "comment");
    if (description || (!comment && boxes != TagBoxes::userData))
        setOrRemove(tags, "description", desc);
    if (comment || (!description && boxes == TagBoxes::userData))
        setOrRemove(tags, "comment", desc);
}

// One date everywhere the movie keeps one: the movie header, the creation-date key where keys
// are written, and the ©day date where the movie has one. UTC, whole seconds, "Z".
void applyDate(Tags& tags, const QDateTime& date, TagBoxes boxes)
{
    const QString iso = date.toUTC().toString(Qt::ISODate);
    setOrRemove(tags, "creation_time", iso);
    if (boxes == TagBoxes::keys || tags.has("com.apple.quicktime.creationdate"))
        setOrRemove(tags, "com.apple.quicktime.creationdate", iso);
    if (holds(tags, "date"))
        setOrRemove(tags, "date", iso);
}

// The movie's metadata as it was, with only the changed fields set; an empty field removes its
// item, a date that is no instant leaves the date items as they were.
void applyFields(Tags& tags, const MetaFields& f, const QList<EditedField>& changes, TagBoxes boxes)
{
    using F = EditedField;
    if (changes.contains(F::title))
        setOrRemove(tags, "title", f.title);
    if (changes.contains(F::author)) {
        setOrRemove(tags, "artist", f.author);
        if (holds(tags, "author"))
            setOrRemove(tags, "author", f.author);
        // The reader falls back to a contributor: a cleared author leaves none to come back from.
        if (f.author.isEmpty() && holds(tags, "contributor"))
            setOrRemove(tags, "contributor", {});
    }
    if (changes.contains(F::desc))
        applyDescription(tags, f.desc, boxes);
    if (changes.contains(F::copyright))
        setOrRemove(tags, "copyright", f.copyright);
    if (changes.contains(F::date) && f.date && f.date->isValid())
        applyDate(tags, *f.date, boxes);
}

// The tags the fields changed, added or removed, in the order they were first set.
QList<TagChange> changedTags(const QHash<QByteArray, QByteArray>& before, const Tags& after)
{
    QList<TagChange> out;
    for (const QByteArray& key : after.touched) {
        const auto old = before.constFind(key);
        const auto now = after.values.constFind(key);
        if (now != after.values.cend() && (old == before.cend() || *old != *now))
            out.append({key, *now});
        else if (now == after.values.cend() && old != before.cend())
            out.append({key, std::nullopt});
    }
    return out;
}

// The tags the fields change, and where one the movie holds nowhere goes.
struct TagPlan {
    QList<TagChange> changes;
    TagBoxes fresh = TagBoxes::keys;
    std::optional<QDateTime> created;  // the movie header's creation time, where it changes
};

// The fields applied to the tags the movie's tag boxes hold as the reader reads them.
TagPlan planTags(const QList<TagNode>& boxes, bool quickTime, const MetaFields& f, const QList<EditedField>& changes)
{
    const MovieTagBoxes found = movieTagBoxes(boxes);
    QHash<QByteArray, QByteArray> before = tagsAsRead(boxes, found);
    // Every movie header holds a creation time, which a date always sets: the value held there
    // never matches the text a date is written as.
    before.insert("creation_time", {});
    Tags tags{before, {}};
    TagPlan plan;
    plan.fresh = tagBoxesFor(found, quickTime);
    applyFields(tags, f, changes, plan.fresh);
    plan.changes = changedTags(before, tags);
    for (const TagChange& c : plan.changes)
        if (c.key == "creation_time" && c.value)
            plan.created = QDateTime::fromString(QString::fromUtf8(*c.value), Qt::ISODate);
    return plan;
}

// A field the rewritten movie, read as the reader reads it, does not give back as saved: by its
// tag's name, and whether the save cleared it (the movie then still holds it somewhere the edit
// did not reach, such as tag boxes beside the movie box).
struct LostTag {
    QString tag;
    bool cleared = false;
};

std::optional<LostTag> lostTag(const MetaFields& read, const MetaFields& f, const QList<EditedField>& changes)
{
    using F = EditedField;
    const auto lost = [](const QString& wanted, const QString& got) { return got != wanted; };
    for (EditedField field : changes) {
        if (field == F::title && lost(f.title, read.title))
            return LostTag{QStringLiteral("title"), f.title.isEmpty()};
        if (field == F::author && lost(f.author, read.author))
            return LostTag{QStringLiteral("artist"), f.author.isEmpty()};
        if (field == F::desc && lost(f.desc, read.desc))
            return LostTag{QStringLiteral("description"), f.desc.isEmpty()};
        if (field == F::copyright && lost(f.copyright, read.copyright))
            return LostTag{QStringLiteral("copyright"), f.copyright.isEmpty()};
        if (field == F::date && f.date && f.date->isValid()
            && (!read.date || read.date->toSecsSinceEpoch() != f.date->toSecsSinceEpoch()))
            return LostTag{QStringLiteral("creation_time")};
    }
    return std::nullopt;
}

// Why the rewritten movie may not replace the old one: a reader that opened the old one (the
// box reader of the next save, libavformat and this program's reader on it) can't open it, or
// it does not give back a field the save set. The box reader goes first: its one walk also finds
// the tag boxes and whether the key tables fit, which the reader would otherwise walk for again.
MediaProblem unreadableRewrite(const QString& temp, const MetaFields& f, const QList<EditedField>& changes)
{
    const MovieRewrite next(temp);
    std::optional<MetaFields> read;
    if (next.problem() == MovieRewrite::Problem::none && next.keyTablesFit())
        read = Media::readOpenedVideo(temp, movieTagBoxes(tagTree(next.tagBoxes())));
    if (!read)
        return {MediaProblem::Kind::rewrittenMovieUnopenable, {}};
    if (const std::optional<LostTag> lost = lostTag(*read, f, changes); lost && lost->cleared)
        return {MediaProblem::Kind::heldWhereUnclearable, lost->tag};
    else if (lost)
        return {MediaProblem::Kind::notKept, lost->tag};
    return {};
}

MediaProblem rewriteProblem(MovieRewrite::Problem problem)
{
    using P = MovieRewrite::Problem;
    using K = MediaProblem::Kind;
    switch (problem) {
    case P::none: return {};
    case P::unreadable: return {K::unreadable, {}};
    case P::damagedBox: return {K::movieBoxPastEnd, {}};
    case P::damagedIndex: return {K::movieIndexPastEnd, {}};
    case P::noMovie: return {K::noMovieBox, {}};
    case P::twoMovies: return {K::twoMovieBoxes, {}};
    case P::unknownOffsets: return {K::unmovableOffsets, {}};
    case P::fragmented: return {K::fragmentedTagsFixed, {}};
    case P::offsetsTooLarge: return {K::offsetsTooLarge, {}};
    case P::io: return {K::newFileUnwritten, {}};
    }
    return {};
}

bool writable(const QString& path)
{
    const QString ext = QFileInfo(path).suffix().toLower();
    return ext == QLatin1String("mov") || ext == QLatin1String("mp4") || ext == QLatin1String("m4v");
}

}  // namespace

bool Media::writeVideo(const MetaFields& fields, const QList<EditedField>& changes, const QString& path, FileSwap& swap,
                       MediaProblem* problem)
{
    if (!writable(path)) {
        *problem = {MediaProblem::Kind::notWritableMovie, {}};
        return false;
    }
    // A damaged movie is reported through the result, not on stderr.
    static const bool quiet = [] {
        av_log_set_level(AV_LOG_FATAL);
        return true;
    }();
    (void)quiet;
    const QString real = FileSwap::resolveTarget(path);
    if (real.isEmpty()) {
        *problem = {MediaProblem::Kind::unreadable, {}};
        return false;
    }
    SwapProblem swapProblem;
    if (!FileSwap::mayRewrite(real, &swapProblem)) {
        *problem = MediaProblem::ofSwap(swapProblem);
        return false;
    }
    MovieRewrite rewrite(real);
    if (!rewrite.keyTablesFit()) {
        *problem = {MediaProblem::Kind::keyTableOverfull, {}};
        return false;
    }
    if (rewrite.problem() != MovieRewrite::Problem::none) {
        *problem = rewriteProblem(rewrite.problem());
        return false;
    }
    const QList<TagNode> tagBoxes = tagTree(rewrite.tagBoxes());
    const bool quickTime = QFileInfo(path).suffix().toLower() == QLatin1String("mov");
    const TagPlan plan = planTags(tagBoxes, quickTime, fields, changes);
    const std::optional<QList<QByteArray>> boxes = editedTagBoxes(tagBoxes, plan.changes, plan.fresh);
    if (!boxes) {
        *problem = {MediaProblem::Kind::textTooLongForMovie, {}};
        return false;
    }
    const QString temp = swap.newTemporary(real, TemporaryFiles::Kind::movie, QFileInfo(path).suffix(), &swapProblem);
    if (temp.isEmpty()) {
        *problem = MediaProblem::ofSwap(swapProblem);
        return false;
    }
    if (const auto wrote = rewrite.write(temp, *boxes, plan.created); wrote != MovieRewrite::Problem::none) {
        QFile::remove(temp);
        *problem = rewriteProblem(wrote);
        return false;
    }
    if (const MediaProblem unread = unreadableRewrite(temp, fields, changes); !unread.empty()) {
        QFile::remove(temp);
        *problem = unread;
        return false;
    }
    const bool done = swap.swapIn(temp, path, &swapProblem);
    if (!done)
        *problem = MediaProblem::ofSwap(swapProblem);
    return done;
}

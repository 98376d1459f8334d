#pragma once
// A movie rewritten box by box: every box but the movie box's tag boxes is copied as the file
// holds it, so that tracks, chapters, XMP and boxes of other tools stay byte for byte.
#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <memory>
#include <optional>

// What a movie's layout allows, read once before anything is written.
struct MovieLayout;

class MovieRewrite {
public:
    enum class Problem {
        none,
        unreadable,
        damagedBox,
        damagedIndex,
        noMovie,
        twoMovies,
        fragmented,
        offsetsTooLarge,
        unknownOffsets,
        io
    };

    explicit MovieRewrite(const QString& source);
    ~MovieRewrite();
    MovieRewrite(const MovieRewrite&) = delete;
    MovieRewrite& operator=(const MovieRewrite&) = delete;

    // Why the file can't be rewritten; none when its boxes are whole and its index points into it.
    Problem problem() const { return m_problem; }
    // Whether every key table of the file can hold the keys it counts (keyTablesFit in
    // movie_tag_boxes.h), known whatever the problem.
    bool keyTablesFit() const;
    // The movie box's own "udta" and "meta" boxes, whole and in file order.
    QList<QByteArray> tagBoxes() const;
    // Writes the movie to `target` with its tag boxes replaced by `boxes` (as many as tagBoxes(),
    // each in its place, then any new ones after the movie box's last box) and, where given, the
    // movie header's creation time set. The media data is copied once, as it is; every file
    // offset the file holds (chunks, encryption data, items) is moved with the bytes it points
    // at, or the write refused.
    Problem write(const QString& target, const QList<QByteArray>& boxes, const std::optional<QDateTime>& created);

private:
    QString m_source;
    std::unique_ptr<MovieLayout> m_layout;
    Problem m_problem = Problem::none;
};

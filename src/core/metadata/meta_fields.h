#pragma once
// The media kind of a file (from its extension alone) and the per-file metadata record.
#include <QDateTime>
#include <QMap>
#include <QString>
#include <optional>

enum class MetaKind { image, pdf, video, unsupported };

// Only the lower-cased extension counts; the file is never looked at.
MetaKind metaKindForPath(const QString& path);

enum class EditedField;

// The record the readers fill, the editor edits and the writers write back. A default record
// is the empty one: kind unsupported, no date, empty texts, zero numbers, no custom texts.
struct MetaFields {
    MetaKind kind = MetaKind::unsupported;
    std::optional<QDateTime> date;  // capture or creation date
    QString caption;                // IPTC caption/abstract
    QString byline;                 // IPTC by-line
    QString copyright;
    QString keywords;  // as typed; only the writers split it
    QString title;
    QString author;
    QString subject;  // PDF subject
    QString city;
    QString country;
    QString gps;  // "lat, lon" in signed decimal degrees
    QString album;
    QString genre;
    QString desc;
    QString clipName;  // display name for editing systems; never renames the file
    QString info;      // one-line technical summary built by the readers
    double durSec = 0;
    qint64 vidW = 0;
    qint64 vidH = 0;
    double fps = 0;
    QMap<QString, QString> custom;  // technical and logging texts by column name
    // How many texts of each field a movie holds, in every language: what a save of the field
    // cleared removes. What the file holds, not a value of the record: not compared below.
    QMap<EditedField, int> textVersions;

    // Every member, the date by its reading: QDateTime holds all invalid times equal, and a wall
    // time the local zone skips is one. A member added above is compared there too.
    bool operator==(const MetaFields& o) const;
};

// The fields of a record the screens edit, each of which a save carries over on its own.
enum class EditedField {
    date,
    caption,
    byline,
    copyright,
    keywords,
    title,
    author,
    subject,
    city,
    country,
    gps,
    desc,
    clipName
};

// Whether the two records hold different values in the field.
bool fieldDiffers(const MetaFields& a, const MetaFields& b, EditedField field);
// `to` taking the field's value from `from`.
void copyField(MetaFields& to, const MetaFields& from, EditedField field);

// `read` with every field that `cells` holds (a text or custom text that is not empty, a date, a
// number that is not 0) laid over it: what a file says, under what was typed before it was read.
MetaFields overlaidBy(MetaFields read, const MetaFields& cells);

#pragma once
// The named parts of one file that an e-mail text is written about: what Smart Rename hands to
// the Email tab, and what the Email tab renders. Plain values, so that both sides can use them
// without knowing each other.
#include <QMap>
#include <QString>

// A part not found is empty, never absent. originalName is the file's full name; correctedName
// is the recognised delivery name with the file's extension; path is where the file is, empty
// for a name that came without a file.
struct EmailFileContext {
    QString originalName, correctedName, code, spotName, cutType, timing, version;
    QString path = {};
    bool operator==(const EmailFileContext&) const = default;

    // The seven tokens a template can name for one file.
    QMap<QString, QString> tokens() const
    {
        return {{"original_name", originalName},
                {"corrected_name", correctedName},
                {"code", code},
                {"spotname", spotName},
                {"cuttype", cutType},
                {"timing", timing},
                {"version", version}};
    }
};

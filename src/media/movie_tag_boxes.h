#pragma once
// Where a QuickTime or MPEG-4 movie keeps its descriptive tags. libavformat hands every kind of
// tag over as one dictionary and its muxer writes them all into one kind of box, so a rewrite
// asks the file itself which boxes it used.
#include <QString>

struct MovieTagBoxes {
    bool itemList = false;    // an iTunes item list (meta handler "mdir")
    bool keys = false;        // QuickTime metadata keys (meta handler "mdta")
    bool userData = false;    // QuickTime user-data texts (©nam, ©ART, ©cpy...)
    QString userDescription;  // the ©des text, which libavformat does not read
};

// The movie's top-level "moov" box looked through; nothing found when the file has none or
// can't be read.
MovieTagBoxes movieTagBoxes(const QString& path);

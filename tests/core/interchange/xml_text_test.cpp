/*
 * Checks three Exporter functions that read the media URLs found in interchange files, using one
 * table of cases. urlFileName gives the file name, urlLocalPath gives the path on this computer,
 * and isOtherScheme tells whether the URL uses a scheme other than file. Every row goes through
 * all three, so each row fixes every answer for one input.
 */
#include "interchange/xml_text.h"

#include <gtest/gtest.h>

// Media URLs as other tools write them into FCPXML src and FCP7 pathurl: the file name each
// names, and the path on this computer where it names one here.
TEST(MediaUrl, FileNameAndLocalPathOfWhatOtherToolsWrite)
{
    // Each row holds the input, the expected name, the expected local path and the scheme flag.
    // The table expects percent escapes to be decoded only where they form valid text: %20 and %25
    // become a space and %, while 100%, %zz, a lone %E9 and %00 stay as typed. It also expects "#"
    // and "?" to stay part of the name, not to start a fragment or query.
    struct Case {
        const char* url;
        const char* name;  // "" when refused
        const char* path;  // "" when not on this computer; relative to the document's folder
        // True only in the http, https and ftp rows, which also expect an empty name and path.
        // Other refused inputs leave this false.
        bool otherScheme = false;
    } cases[] = {
        {"file:///Volumes/Media/R23976_C003 long.mov", "R23976_C003 long.mov", "/Volumes/Media/R23976_C003 long.mov"},
        {"file:///media/day 1/shot#2?.mov", "shot#2?.mov", "/media/day 1/shot#2?.mov"},
        {"file:///media/100%.mov", "100%.mov", "/media/100%.mov"},
        {"file:///media/50%zz%4.mov", "50%zz%4.mov", "/media/50%zz%4.mov"},
        {"file://localhost/Volumes/Media/a%20b%25.mov", "a b%.mov", "/Volumes/Media/a b%.mov"},
        {"file://LOCALHOST/v/a.mov", "a.mov", "/v/a.mov"},
        {"file:/media/single.mov", "single.mov", "/media/single.mov"},
        {"FILE:///media/upper.mov", "upper.mov", "/media/upper.mov"},
        {"file:///media/%E5%A4%96%e6%99%af.mov", "外景.mov", "/media/外景.mov"},
        {"file:///media/外景 日落.mov", "外景 日落.mov", "/media/外景 日落.mov"},
        {"file:///media/  padded  .mov", "  padded  .mov", "/media/  padded  .mov"},
        {"file:///media/latin%E9.mov", "latin%E9.mov", "/media/latin%E9.mov"},
        {"file:///etc/passwd%00.mov", "passwd%00.mov", "/etc/passwd%00.mov"},
        {"file:///media/folder/", "folder", "/media/folder"},
        // Dot segments resolved as a URL resolver does.
        {"file:///media/sub/../lead.mov", "lead.mov", "/media/lead.mov"},
        {"file://localhost/media/./day%201/../lead.mov", "lead.mov", "/media/lead.mov"},
        {"\n          file:///media/laid%20out.mov\n        ", "laid out.mov", "/media/laid out.mov"},
        {"/Volumes/Media/bare a%20b.mov", "bare a%20b.mov", "/Volumes/Media/bare a%20b.mov"},
        {"file:///C:/Media/clip.mov", "clip.mov", ""},
        {"file://localhost/C%3a/Media/clip%201.mov", "clip 1.mov", ""},
        {"file:///D:\\Media\\back.mov", "back.mov", ""},
        {"file://server/share/remote.mov", "remote.mov", ""},
        {"http://example.com/media/a.mov", "", "", true},
        {"https://example.com/a.mov", "", "", true},
        {"ftp://host/a.mov", "", "", true},
        {"clip.mov", "clip.mov", "clip.mov"},
        {"R25_A001.mov", "R25_A001.mov", "R25_A001.mov"},
        {"media/day%201/clip.mov", "clip.mov", "media/day 1/clip.mov"},
        {"./clip 2.mov", "clip 2.mov", "./clip 2.mov"},
        {"../up/c.mov", "c.mov", "../up/c.mov"},
        {"  padded  .mov", "  padded  .mov", "  padded  .mov"},
        {"..", "", ""},
        {"C:\\Media\\drive.mov", "drive.mov", ""},
        {"file:clip.mov", "", ""},
        {"file://host", "", ""},
        {"file:///", "", ""},
        {"", "", ""},
    };
    // A Windows drive, a backslash path or a host other than localhost still gives a name but an
    // empty path. A bare relative path with folders comes back relative with %20 decoded, while a
    // bare absolute path keeps its escapes.
    for (const Case& c : cases) {
        const QString url = QString::fromUtf8(c.url);
        // Streaming c.url after each expectation names the failing row in the test output.
        EXPECT_EQ(Exporter::urlFileName(url), QString::fromUtf8(c.name)) << c.url;
        EXPECT_EQ(Exporter::urlLocalPath(url), QString::fromUtf8(c.path)) << c.url;
        EXPECT_EQ(Exporter::isOtherScheme(url), c.otherScheme) << c.url;
    }
}

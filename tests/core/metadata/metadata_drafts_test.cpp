// The Metadata editor's drafts on real files: which files a selection shows and saves to,
// loading (stills at once, movies on a worker), saving to one and several files, Apply to all,
// Revert, and the undo history's limit.
#include "bin/bin_columns.h"
#include "media_tools.h"
#include "metadata/media_info.h"
#include "metadata/metadata_drafts.h"
#include "metadata/metadata_reader.h"
#include "platform/settings.h"
#include "root/store.h"
#include "test_support.h"

#include <QFile>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

// Owns a TestEnv and a Store built from it; env is declared first, so it exists when the
// initializer calls env.makeStore and is destroyed after the store. The helpers create real files
// in env's folder and put file items for them into the store's list, which the drafts then load
// and save.
struct DraftsFixture {
    TestEnv env;
    std::unique_ptr<Store> store;
    explicit DraftsFixture(const QStringList& languages = {"en-US"}) : store(env.makeStore(languages)) {}

    MetadataDrafts& drafts() { return store->metaDrafts(); }
    // Replaces the store's list with one file item per path and returns those same items, so the
    // test holds the ids the store knows.
    QList<FileItem> list(const QStringList& paths)
    {
        QList<FileItem> items;
        for (const QString& p : paths)
            items << FileItem::file(p);
        store->setItems(items);
        return items;
    }
    // A failed ffmpeg run is recorded as a test failure, but the path is still returned.
    QString image(const QString& name, int width = 64, int height = 48)
    {
        const QString p = env.path(name);
        EXPECT_TRUE(makeImage(p, width, height));
        return p;
    }
    QString movie(const QString& name)
    {
        const QString p = env.path(name);
        // Tagged through ffmpeg's title and artist keys; the tests below expect these to read back
        // as the title and author fields.
        EXPECT_TRUE(makeMovie(p, {"title=Read title", "artist=Read artist"}));
        return p;
    }
    QString pdf(const QString& name) { return env.makeFile(name, handWrittenPdf("/Title (Call sheet)")); }
    // A file of an image's name that no writer can rewrite.
    QString brokenImage(const QString& name) { return env.makeFile(name, "not a picture"); }
    const MetaFields* draftOf(const FileItem& f) const
    {
        // Null when the store holds no draft for the id, which the tests use to tell loaded files
        // from never-loaded, reverted and failed ones.
        const auto& m = store->meta().metaDraft;
        return m.contains(f.id) ? &*m.constFind(f.id) : nullptr;
    }
    const MetaFields* originalOf(const FileItem& f) const
    {
        const auto& m = store->meta().metaOriginal;
        return m.contains(f.id) ? &*m.constFind(f.id) : nullptr;
    }
    bool waitIdle()
    {
        // qWaitFor keeps processing events while it polls, so worker results sent to the main
        // thread arrive during the wait; returns false if still busy after 60 s.
        return QTest::qWaitFor([&] { return !drafts().busy(); }, 60000);
    }
};

// The file's inode and modification time: a rewrite swapped in changes both.
std::pair<ino_t, qint64> identity(const QString& path)
{
    struct stat st {};
    // A failed stat gives {0, 0}.
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return {};
    // The modification time is kept in nanoseconds, so two writes within the same second still
    // differ.
    return {st.st_ino, qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec};
}

QString missingMediaTools()
{
    // These tests need ffmpeg to make the media and exiftool to check what was written.
    return missingTool({"ffmpeg", "exiftool"});
}

TEST(MetadataSelection, PrimaryAndTargetsFollowListOrderAndKind)
{
    TestEnv env;
    const auto store = env.makeStore();
    // Indexes 0 to 6: image, PDF, image with an upper-case extension, video, folder, text file,
    // image.
    QList<FileItem> items{FileItem::file("/m/a.jpg"), FileItem::file("/m/b.pdf"),  FileItem::file("/m/c.JPG"),
                          FileItem::file("/m/d.mov"), FileItem::folder("/m/Reel"), FileItem::file("/m/e.txt"),
                          FileItem::file("/m/f.jpeg")};
    struct Case {
        QList<int> selected;  // in click order
        int primary;          // -1: none
        QList<int> targets;
    };
    // The primary is the selected item earliest in the list, whatever the click order: {2, 0}
    // gives 0, and with {3, 1} the PDF at 1 comes first and is primary. The targets are the
    // selected items of the primary's kind, in list order.
    const QList<Case> cases{
        {{}, -1, {}},     {{2, 0}, 0, {0, 2}}, {{1, 0, 2}, 0, {0, 2}},  // a PDF between two images is no target
        {{3, 1}, 1, {1}}, {{6, 3}, 3, {3}},     // a video first in the list: the image is left out
        {{4}, 4, {4}},    {{5, 4}, 4, {4, 5}},  // a folder and a text file are both of no kind
    };
    for (const Case& c : cases) {
        QSet<QUuid> sel;
        for (int i : c.selected)
            sel.insert(items[i].id);
        sel.insert(QUuid::createUuid());  // an id that has left the list is ignored
        const auto primary = primaryItem(items, sel);
        EXPECT_EQ(primary ? int(items.indexOf(*primary)) : -1, c.primary);
        QList<int> targets;
        for (const FileItem& t : targetItems(items, sel))
            targets << int(items.indexOf(t));
        EXPECT_EQ(targets, c.targets);
    }
    // The text file has no kind and shows a dash in both languages.
    const QStringList en{"Image", "PDF", "Image", "Video", "Folder", "—", "Image"};
    const QStringList zh{"图片", "PDF", "图片", "视频", "文件夹", "—", "图片"};
    for (bool chinese : {false, true}) {
        store->setLangZh(chinese);
        for (int i = 0; i < items.size(); ++i)
            EXPECT_EQ(metaKindLabel(items[i]), (chinese ? zh : en)[i]) << i;
    }
}

TEST(MetadataSelection, EditedFieldsGoOverTheFilesOwnRecord)
{
    MetaFields own;
    own.kind = MetaKind::video;
    own.info = "1920×1080";
    own.vidW = 1920;
    own.durSec = 12;
    own.album = "own album";
    own.custom = {{"Resolution", "1920×1080"}, {"File Size", "3 MB"}, {"Scene", "9"}, {"Mood", "dark"}};
    MetaFields edited;
    edited.kind = MetaKind::video;
    edited.title = "Ad";
    edited.date = QDateTime(QDate(2024, 1, 2), QTime(3, 4));
    edited.clipName = "A001";
    edited.vidW = 640;
    edited.custom = {{"Resolution", "640×480"}, {"Scene", "4"}, {"Take", "2"}};

    // The edited title, date and clip name win, while the own record's info, vidW, durSec and
    // album stay. In custom, Resolution and File Size keep their own values, Scene and Take come
    // from the edited record, and Mood, present only in own, is dropped.
    const MetaFields out = withEditedFields(own, edited);
    EXPECT_EQ(out.title, "Ad");
    EXPECT_EQ(out.date, edited.date);
    EXPECT_EQ(out.clipName, "A001");
    EXPECT_EQ(out.info, "1920×1080");
    EXPECT_EQ(out.vidW, 1920);
    EXPECT_EQ(out.durSec, 12);
    EXPECT_EQ(out.album, "own album");
    const QMap<QString, QString> custom{{"Resolution", "1920×1080"},
                                        {"File Size", "3 MB"},
                                        {"Scene", "4"},
                                        {"Take", "2"}};
    EXPECT_EQ(out.custom, custom);  // "Mood", absent from the edited record, is gone
}

TEST(MetadataSelection, ChangesAreTheEditedFieldsThatDiffer)
{
    MetaFields read;
    read.kind = MetaKind::image;
    read.caption = "Pier";
    read.keywords = "a, b";
    read.date = QDateTime(QDate(2020, 1, 2), QTime(3, 4));
    read.custom = {{"Scene", "1"}, {"Take", "2"}, {"File Size", "1 MB"}};
    struct Case {
        const char* what;
        std::function<void(MetaFields&)> edit;
        QList<EditedField> fields;
        QStringList customKeys;
    };
    // Each case edits a copy of read and lists what changedFields must report. The lists follow a
    // fixed order, not the edit order: clearing the caption before the date still gives date,
    // caption. Custom keys come sorted, a removed key included, and File Size is left out.
    const QList<Case> cases{
        {"nothing", [](MetaFields&) {}, {}, {}},
        {"copyright", [](MetaFields& f) { f.copyright = "(c)"; }, {EditedField::copyright}, {}},
        {"caption cleared, date off",
         [](MetaFields& f) {
             f.caption.clear();
             f.date.reset();
         },
         {EditedField::date, EditedField::caption},
         {}},
        {"a text set back as it was",
         [](MetaFields& f) {
             f.gps = "1, 2";
             f.gps.clear();
         },
         {},
         {}},
        {"logging values and a technical text",
         [](MetaFields& f) {
             f.custom["Scene"] = "9";
             f.custom.remove("Take");
             f.custom["Mood"] = "dark";
             f.custom["File Size"] = "2 MB";
         },
         {},
         {"Mood", "Scene", "Take"}},
        {"fields of the record no form shows",
         [](MetaFields& f) {
             f.album = "x";
             f.info = "y";
             f.vidW = 3;
         },
         {},
         {}},
    };
    for (const Case& c : cases) {
        MetaFields edited = read;
        c.edit(edited);
        const FieldChanges changes = changedFields(read, edited);
        EXPECT_EQ(changes.fields, c.fields) << c.what;
        EXPECT_EQ(changes.customKeys, c.customKeys) << c.what;
        EXPECT_EQ(changes.isEmpty(), c.fields.isEmpty() && c.customKeys.isEmpty()) << c.what;
    }

    // Another file takes exactly those fields and keeps the rest of its own.
    MetaFields own;
    own.kind = MetaKind::image;
    own.caption = "Own caption";
    own.keywords = "own";
    own.copyright = "old";
    own.date = QDateTime(QDate(2019, 5, 6), QTime(7, 8));
    own.custom = {{"Take", "7"}, {"Camera", "Own cam"}};
    MetaFields edited = read;
    edited.copyright = "(c)";
    edited.custom.remove("Take");
    const MetaFields out = withChanges(own, edited, changedFields(read, edited));
    MetaFields expected = own;
    expected.copyright = "(c)";
    expected.custom.remove("Take");
    EXPECT_EQ(out, expected);
}

TEST(MetadataDraftHistory, KeepsTheNewestHundred)
{
    DraftHistory h;
    // 101 pushes against a limit the test expects to be 100: the first, titled 1, is dropped, and
    // takeNewest returns 101 down to 2 before the history is empty.
    for (int i = 1; i <= 101; ++i) {
        MetaFields f;
        f.title = QString::number(i);
        h.push(f);
    }
    EXPECT_EQ(h.size(), DraftHistory::kLimit);
    for (int i = 101; i >= 2; --i)
        EXPECT_EQ(h.takeNewest()->title, QString::number(i));
    EXPECT_TRUE(h.isEmpty());
    EXPECT_FALSE(h.takeNewest());
}

TEST(MetadataDrafts, StillIsReadOnceAndItsEditsCountAsUnsaved)
{
    if (const QString m = missingMediaTools(); !m.isEmpty())
        GTEST_SKIP() << m.toStdString();
    DraftsFixture f;
    const QString photo = f.image("a.jpg");
    ASSERT_TRUE(setTags(photo, {{"Iptc.Application2.Caption", "On the pier"}}));
    const auto items = f.list({photo, f.pdf("b.pdf")});

    // A still is read on the calling thread, so load returns the file's values with reading false
    // and stores them as the draft.
    const auto loaded = f.drafts().load(items[0]);
    EXPECT_FALSE(loaded.reading);
    EXPECT_EQ(loaded.draft.caption, "On the pier");
    ASSERT_TRUE(f.draftOf(items[0]));
    EXPECT_EQ(*f.draftOf(items[0]), loaded.draft);
    EXPECT_EQ(f.store->unsavedMetaItems(), 0);

    MetaFields edited = loaded.draft;
    edited.caption = "Off the pier";
    f.drafts().storeDraft(items[0].id, edited);
    EXPECT_EQ(f.store->unsavedMetaItems(), 1);  // the quit question will ask

    // The stored draft is shown again without reading the file: the file still says otherwise.
    EXPECT_EQ(f.drafts().load(items[0]).draft.caption, "Off the pier");
    // The PDF's title comes from its information dictionary.
    EXPECT_EQ(f.drafts().load(items[1]).draft.title, "Call sheet");

    // The unknown id is ignored; both known files lose their draft and original, so the next load
    // reads the file again.
    f.drafts().revert({items[0].id, items[1].id, QUuid::createUuid()});
    EXPECT_FALSE(f.draftOf(items[0]));
    EXPECT_FALSE(f.draftOf(items[1]));
    EXPECT_FALSE(f.originalOf(items[1]));  // nothing left to count a later draft against
    EXPECT_EQ(f.drafts().load(items[0]).draft.caption, "On the pier");
    EXPECT_EQ(f.store->unsavedMetaItems(), 0);
}

TEST(MetadataDrafts, MovieReadLandsOnlyWhileItsFileIsShown)
{
    if (const QString m = missingMediaTools(); !m.isEmpty())
        GTEST_SKIP() << m.toStdString();
    DraftsFixture f;
    const auto items = f.list({f.movie("a.mov"), f.image("b.jpg")});
    QSignalSpy landed(&f.drafts(), &MetadataDrafts::draftRead);

    // A movie load returns at once with reading true and a placeholder holding only the kind,
    // while the read runs on a worker.
    auto loaded = f.drafts().load(items[0]);
    EXPECT_TRUE(loaded.reading);
    EXPECT_EQ(loaded.draft.kind, MetaKind::video);
    EXPECT_EQ(loaded.draft, [] {
        MetaFields empty;
        empty.kind = MetaKind::video;
        return empty;
    }());
    // The placeholder is never stored, so a Save cannot write its empty texts into the movie.
    f.drafts().storeDraft(items[0].id, loaded.draft);
    EXPECT_FALSE(f.draftOf(items[0]));
    // The signal's first argument is the item id; once it arrives, the draft and the original both
    // hold the values read.
    ASSERT_TRUE(landed.wait(30000));
    EXPECT_EQ(landed.at(0).at(0).toUuid(), items[0].id);
    ASSERT_TRUE(f.draftOf(items[0]));
    EXPECT_EQ(f.draftOf(items[0])->title, "Read title");
    EXPECT_EQ(f.draftOf(items[0])->author, "Read artist");
    EXPECT_EQ(*f.originalOf(items[0]), *f.draftOf(items[0]));

    // Read again after a revert, but another file is shown before the read ends: dropped.
    f.drafts().revert({items[0].id});
    EXPECT_TRUE(f.drafts().load(items[0]).reading);
    EXPECT_TRUE(f.drafts().load(items[0]).reading);  // one read, not two
    // Showing the image means the movie is no longer shown, so its read result is discarded when
    // it arrives.
    f.drafts().load(items[1]);
    // The test waits for the read to end rather than for the signal, which must not come.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !f.drafts().isReading(items[0].id); }, 30000));
    EXPECT_EQ(landed.size(), 1);
    EXPECT_FALSE(f.draftOf(items[0]));
    // So the next visit reads the movie again instead of showing empty fields.
    EXPECT_TRUE(f.drafts().load(items[0]).reading);
    ASSERT_TRUE(landed.wait(30000));
    EXPECT_EQ(f.draftOf(items[0])->title, "Read title");
}

TEST(MetadataDrafts, SaveToOneFileInBothLanguages)
{
    if (const QString m = missingMediaTools(); !m.isEmpty())
        GTEST_SKIP() << m.toStdString();
    struct Case {
        const char* language;
        bool broken;
        const char* status;
    };
    const QList<Case> cases{
        {"en-US", false, "Metadata saved: a.jpg"},
        {"zh-CN", false, "元数据已保存：a.jpg"},
        {"en-US", true, "Failed to save metadata."},
        {"zh-CN", true, "保存元数据失败。"},
    };
    for (const Case& c : cases) {
        DraftsFixture f({c.language});
        // The broken file keeps the .jpg name but holds plain text, so the writer fails on it.
        const QString path = c.broken ? f.brokenImage("a.jpg") : f.image("a.jpg");
        {
            QFile file(path);  // last changed long ago: the save's own date must show
            ASSERT_TRUE(file.open(QIODevice::ReadWrite));
            file.setFileTime(QDateTime(QDate(2020, 1, 2), QTime(3, 4, 5)), QFileDevice::FileModificationTime);
        }
        const auto items = f.list({path});
        MetaFields draft = f.drafts().load(items[0]).draft;
        draft.kind = MetaKind::image;
        draft.caption = "Saved caption";
        f.drafts().storeDraft(items[0].id, draft);
        // Kept to show that a failed save leaves the original untouched.
        const MetaFields originalBefore = *f.originalOf(items[0]);
        QSignalSpy busy(&f.drafts(), &MetadataDrafts::busyChanged);
        // busy turns true inside save and false when the write ends, so two busyChanged signals
        // are expected.
        f.drafts().save(items, items[0].id, draft);
        EXPECT_TRUE(f.drafts().busy());
        ASSERT_TRUE(f.waitIdle());
        EXPECT_EQ(busy.size(), 2);
        if (c.broken) {
            // The writer's message follows, naming the file and why.
            EXPECT_TRUE(f.store->status().startsWith(QString::fromUtf8(c.status))) << f.store->status().toStdString();
            EXPECT_TRUE(f.store->status().contains("a.jpg"));
            EXPECT_EQ(*f.originalOf(items[0]), originalBefore);
            EXPECT_EQ(f.store->unsavedMetaItems(), 1);
        } else {
            EXPECT_EQ(f.store->status(), QString::fromUtf8(c.status));
            // What was typed, with the size and dates the write left (a stale date would show).
            MetaFields written = draft;
            // fileFacts fills in size and dates from the file as it is now; the 2020 modification
            // time set above would show if the original kept stale facts.
            MediaInfo::fileFacts(written, items[0].url);
            EXPECT_EQ(*f.originalOf(items[0]), written);
            EXPECT_EQ(f.store->unsavedMetaItems(), 0);
            EXPECT_EQ(exiftool(items[0].url, {"-IPTC:Caption-Abstract"}).value("Caption-Abstract").toString(),
                      "Saved caption");
        }
    }
}

TEST(MetadataDrafts, SaveToSeveralKeepsEachFilesOwnFacts)
{
    if (const QString m = missingMediaTools(); !m.isEmpty())
        GTEST_SKIP() << m.toStdString();
    DraftsFixture f;
    // c.jpg is the broken one; b.jpg is larger, so its own size can be told apart from a's.
    const auto items = f.list({f.image("a.jpg", 64, 48), f.image("b.jpg", 320, 200), f.brokenImage("c.jpg")});
    MetaFields draft = f.drafts().load(items[0]).draft;
    draft.caption = "Shared caption";
    // Caption and Scene are the fields changed against a's original, so only these go to the other
    // files.
    draft.custom["Scene"] = "12";
    f.drafts().storeDraft(items[0].id, draft);
    MetaFields otherDraft = f.drafts().load(items[1]).draft;
    // b's own unsaved Scene, which the save replaces with 12.
    otherDraft.custom["Scene"] = "99";
    f.drafts().storeDraft(items[1].id, otherDraft);
    ASSERT_EQ(otherDraft.vidW, 320);

    QSignalSpy busy(&f.drafts(), &MetadataDrafts::busyChanged);
    f.drafts().save(items, items[0].id, draft);
    f.drafts().save(items, items[0].id, draft);  // refused while the first runs
    ASSERT_TRUE(f.waitIdle());
    // Only the first save ran: one signal when busy turned on and one when it turned off.
    EXPECT_EQ(busy.size(), 2);
    EXPECT_TRUE(f.store->status().startsWith(
        "Saved metadata to 2/3 selected file(s). 1 file(s) could not be written. Metadata not written to c.jpg"))
        << f.store->status().toStdString();
    for (int i : {0, 1})
        EXPECT_EQ(exiftool(items[i].url, {"-IPTC:Caption-Abstract"}).value("Caption-Abstract").toString(),
                  "Shared caption");
    const MetaFields& b = *f.draftOf(items[1]);
    EXPECT_EQ(b.caption, "Shared caption");
    EXPECT_EQ(b.custom.value("Scene"), "12");
    // Source Path stays b's own path, not a's.
    EXPECT_EQ(b.custom.value("Source Path"), items[1].url);
    EXPECT_EQ(b.vidW, 320);
    EXPECT_EQ(b.info, otherDraft.info);
    EXPECT_EQ(*f.originalOf(items[1]), b);
    EXPECT_FALSE(f.draftOf(items[2]));  // the failed file records nothing
    EXPECT_EQ(f.store->unsavedMetaItems(), 0);
}

// Each still with its own capture date, keywords, position and caption; only the copyright is
// changed in the shown one's draft.
TEST(MetadataDrafts, SaveToSeveralWritesOnlyTheChangedFields)
{
    if (const QString m = missingTool({"ffmpeg", "exiv2", "exiftool"}); !m.isEmpty())
        GTEST_SKIP() << m.toStdString();
    DraftsFixture f;
    QStringList paths;
    for (int i = 1; i <= 3; ++i) {
        const QString n = QString::number(i);
        paths << f.image(QString("s%1.jpg").arg(i));
        // File n gets its own date (month and day n), keyword, caption, a position of n°30'N
        // n°15'W and an XMP-only country; file 2 sits at latitude 2.5 and longitude -2.25.
        ASSERT_TRUE(setTags(paths.last(), {{"Exif.Photo.DateTimeOriginal", "2021:0" + n + ":0" + n + " 10:00:00"},
                                           {"Iptc.Application2.Keywords", "kw" + n},
                                           {"Iptc.Application2.Caption", "Caption " + n},
                                           {"Exif.GPSInfo.GPSLatitudeRef", "N"},
                                           {"Exif.GPSInfo.GPSLatitude", n + "/1 30/1 0/1"},
                                           {"Exif.GPSInfo.GPSLongitudeRef", "W"},
                                           {"Exif.GPSInfo.GPSLongitude", n + "/1 15/1 0/1"},
                                           {"Xmp.photoshop.Country", "Xmp country " + n}}));
    }
    const auto items = f.list(paths);
    // The second file has an unsaved edit of its own, which it keeps and which is written too.
    MetaFields second = f.drafts().load(items[1]).draft;
    second.city = "Own city";
    f.drafts().storeDraft(items[1].id, second);
    MetaFields draft = f.drafts().load(items[0]).draft;
    draft.copyright = QString::fromUtf8("© Brindle");
    f.drafts().storeDraft(items[0].id, draft);

    f.drafts().save(items, items[0].id, draft);
    ASSERT_TRUE(f.waitIdle());
    EXPECT_EQ(f.store->status(), "Saved metadata to 3/3 selected file(s).");
    for (int i = 0; i < 3; ++i) {
        const QString n = QString::number(i + 1);
        const QJsonObject seen = exiftool(items[i].url, {"-IPTC:all", "-ExifIFD:DateTimeOriginal",
                                                         "-Composite:GPSLatitude", "-Composite:GPSLongitude"});
        EXPECT_EQ(seen["CopyrightNotice"].toString(), QString::fromUtf8("© Brindle")) << i;
        EXPECT_EQ(seen["DateTimeOriginal"].toString(), "2021:0" + n + ":0" + n + " 10:00:00") << i;
        EXPECT_EQ(seen["Keywords"].toVariant().toString(), "kw" + n) << i;
        EXPECT_EQ(seen["Caption-Abstract"].toString(), "Caption " + n) << i;
        EXPECT_NEAR(seen["GPSLatitude"].toDouble(), n.toDouble() + 0.5, 1e-9) << i;
        EXPECT_NEAR(seen["GPSLongitude"].toDouble(), -(n.toDouble() + 0.25), 1e-9) << i;
        EXPECT_EQ(seen["City"].toString(), i == 1 ? "Own city" : "") << i;
        // A text the file keeps only as XMP stays too.
        EXPECT_EQ(exiftool(items[i].url, {"-XMP-photoshop:Country"})["Country"].toString(), "Xmp country " + n) << i;
        // Each file's entries are the record written, so nothing counts as unsaved.
        ASSERT_TRUE(f.draftOf(items[i])) << i;
        EXPECT_EQ(f.draftOf(items[i])->caption, "Caption " + n) << i;
        EXPECT_EQ(*f.originalOf(items[i]), *f.draftOf(items[i])) << i;
    }
    EXPECT_EQ(f.store->unsavedMetaItems(), 0);
}

// One file: what was typed goes onto what the file holds when it is written, so a keyword another
// tool added after the file was read stays, and the draft shows it.
TEST(MetadataDrafts, SaveToOneFileKeepsWhatChangedInTheFileSinceItWasRead)
{
    if (const QString m = missingTool({"ffmpeg", "exiv2", "exiftool"}); !m.isEmpty())
        GTEST_SKIP() << m.toStdString();
    DraftsFixture f;
    const auto items = f.list({f.image("a.jpg"), f.image("b.jpg")});
    MetaFields draft = f.drafts().load(items[0]).draft;
    draft.caption = "Typed";
    f.drafts().storeDraft(items[0].id, draft);
    // Written after the load, so the stored original lacks this keyword.
    ASSERT_TRUE(setTags(items[0].url, {{"Iptc.Application2.Keywords", "added elsewhere"}}));
    QSignalSpy replaced(&f.drafts(), &MetadataDrafts::draftReplaced);
    f.drafts().save({items[0]}, items[0].id, draft);
    ASSERT_TRUE(f.waitIdle());
    const QJsonObject seen = exiftool(items[0].url, {"-IPTC:all"});
    EXPECT_EQ(seen["Caption-Abstract"].toString(), "Typed");
    EXPECT_EQ(seen["Keywords"].toVariant().toString(), "added elsewhere");
    EXPECT_EQ(f.draftOf(items[0])->keywords, "added elsewhere");
    EXPECT_EQ(*f.originalOf(items[0]), *f.draftOf(items[0]));
    // draftReplaced fires once, when the draft is swapped for the record written.
    EXPECT_EQ(replaced.size(), 1);
}

// Values that live only in the drafts (the clip name, logging values) are nothing to write: no
// file is rewritten and the status says so.
TEST(MetadataDrafts, SaveWithNothingToWriteLeavesTheFilesAlone)
{
    if (const QString m = missingTool({"ffmpeg", "exiftool"}); !m.isEmpty())
        GTEST_SKIP() << m.toStdString();
    struct Case {
        const char* language;
        int files;
        const char* status;
    };
    const QList<Case> cases{
        {"en-US", 2, "Nothing to write: no field these files hold was changed."},
        {"zh-CN", 1, "没有要写入的内容：这些文件所存的字段都未更改。"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.language);
        DraftsFixture f({c.language});
        // first(c.files) keeps one or both files, so the message is checked with a single file
        // too.
        const auto items = f.list({f.image("a.jpg"), f.image("b.jpg")}).first(c.files);
        MetaFields draft = f.drafts().load(items[0]).draft;
        // The clip name and a logging value are kept only in the drafts, not in the file.
        draft.clipName = "A001_C002";
        draft.custom["Scene"] = "4";
        f.drafts().storeDraft(items[0].id, draft);
        QList<std::pair<ino_t, qint64>> before;
        for (const FileItem& item : items)
            before << identity(item.url);
        // A rewrite from now on would show in the modification time.
        qint64 latest = 0;
        for (const auto& [inode, mtime] : before)
            latest = std::max(latest, mtime);
        // A probe file is written again and again until its modification time passes the newest of
        // the files, so any rewrite during the save would carry a later time and show in identity.
        const QString probe = f.env.path("clock probe");
        const auto touched = [&probe] {
            QFile file(probe);
            // -1 keeps the wait going when the probe cannot be written.
            if (!file.open(QIODevice::WriteOnly) || file.write("x") != 1)
                return qint64(-1);
            file.close();
            return identity(probe).second;
        };
        ASSERT_TRUE(QTest::qWaitFor([&] { return touched() > latest; }, 30000));
        f.drafts().save(items, items[0].id, draft);
        ASSERT_TRUE(f.waitIdle());
        EXPECT_EQ(f.store->status(), QString::fromUtf8(c.status));
        for (qsizetype i = 0; i < items.size(); ++i)
            EXPECT_EQ(identity(items[i].url), before[i]) << i;
        EXPECT_EQ(f.store->unsavedMetaItems(), 0);
    }
}

// Values kept only in the bin go to the other files only when changed in the editor: the shown
// file's own Tape and Reel stay with it, another file keeps its own Tape.
TEST(MetadataDrafts, BinValuesReachOtherFilesOnlyWhenChangedInTheEditor)
{
    if (const QString m = missingMediaTools(); !m.isEmpty())
        GTEST_SKIP() << m.toStdString();
    struct Case {
        const char* language;
        bool apply;
        const char* typedTake;  // typed into the editor before the save; none when empty
    };
    const QList<Case> cases{
        {"zh-CN", false, ""},
        {"en-US", true, ""},
        {"en-US", false, "7"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.language) + (c.apply ? " apply" : " save") + " take " + c.typedTake);
        DraftsFixture f({c.language});
        const auto items = f.list({f.image("IMG_0001.jpg"), f.image("IMG_0002.jpg"), f.image("IMG_0003.jpg")});
        // Typed in the bin before the editor was opened: drafts with values their originals lack.
        for (int i : {0, 1, 2})
            f.drafts().load(items[i]);
        // The drafts are edited directly, so items 0 and 1 hold a Tape, and item 0 a Reel, that
        // their originals lack.
        f.store->editMeta([&](MetaDrafts& m) {
            m.metaDraft[items[0].id].custom.insert("Tape", "T01");
            m.metaDraft[items[0].id].custom.insert("Reel", QString::fromUtf8("卷A"));
            m.metaDraft[items[1].id].custom.insert("Tape", "T02");
        });
        MetaFields draft = f.drafts().load(items[0]).draft;
        const QString take = QString::fromUtf8(c.typedTake);
        // Only the third case types a Take, and only then is the draft stored again.
        if (!take.isEmpty()) {
            draft.custom.insert("Take", take);
            f.drafts().storeDraft(items[0].id, draft);
        }
        if (c.apply)
            f.drafts().applyToAll(items[0].id, draft);
        else
            f.drafts().save(items, items[0].id, draft);
        ASSERT_TRUE(f.waitIdle());
        // Of the two cases without a typed Take, only the Chinese save reaches this check; Apply
        // is not held to the message.
        if (take.isEmpty() && !c.apply) {
            EXPECT_EQ(f.store->status(), QString::fromUtf8("没有要写入的内容：这些文件所存的字段都未更改。"));
        }
        EXPECT_EQ(f.draftOf(items[0])->custom.value("Tape"), "T01");
        EXPECT_EQ(f.draftOf(items[1])->custom.value("Tape"), "T02");
        EXPECT_FALSE(f.draftOf(items[1])->custom.contains("Reel"));
        EXPECT_FALSE(f.draftOf(items[2])->custom.contains("Tape"));
        EXPECT_FALSE(f.draftOf(items[2])->custom.contains("Reel"));
        // With a typed Take both other files get 7; otherwise value returns an empty string, so
        // neither may hold a Take.
        for (int i : {1, 2})
            EXPECT_EQ(f.draftOf(items[i])->custom.value("Take"), take) << i;
    }
}

// Every file that could not be written is named with its reason, and counted, in both languages.
TEST(MetadataDrafts, EveryFailedFileIsNamedAndCounted)
{
    if (const QString m = missingMediaTools(); !m.isEmpty())
        GTEST_SKIP() << m.toStdString();
    struct Case {
        const char* language;
        bool apply;
        const char* status;  // the start of the status line
    };
    const QList<Case> cases{
        {"en-US", false, "Saved metadata to 2/4 selected file(s). 2 file(s) could not be written. "},
        {"zh-CN", false, "已保存到 2/4 个所选文件。2 个文件未能写入。"},
        {"en-US", true, "Metadata applied to 2 file(s). 2 file(s) could not be written. "},
        {"zh-CN", true, "元数据已应用到 2 个文件。2 个文件未能写入。"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.language) + (c.apply ? " apply" : " save"));
        DraftsFixture f({c.language});
        // Files 2 and 3 are the broken ones, in list order.
        const auto items = f.list({f.image("IMG_0001.jpg"), f.brokenImage("IMG_0002.jpg"),
                                   f.brokenImage("IMG_0003.jpg"), f.image("IMG_0004.jpg")});
        MetaFields draft = f.drafts().load(items[0]).draft;
        draft.copyright = "(c) New";
        f.drafts().storeDraft(items[0].id, draft);
        if (c.apply)
            f.drafts().applyToAll(items[0].id, draft);
        else
            f.drafts().save(items, items[0].id, draft);
        ASSERT_TRUE(f.waitIdle());
        const QString status = f.store->status();
        EXPECT_TRUE(status.startsWith(QString::fromUtf8(c.status))) << status.toStdString();
        // One line per failed file, in list order.
        const QStringList detail = f.store->statusDetail().split('\n');
        ASSERT_EQ(detail.size(), 2) << f.store->statusDetail().toStdString();
        EXPECT_TRUE(detail[0].contains("IMG_0002.jpg")) << detail[0].toStdString();
        EXPECT_TRUE(detail[1].contains("IMG_0003.jpg")) << detail[1].toStdString();
        // The status ends with the first failed file's line.
        EXPECT_TRUE(status.endsWith(detail[0])) << status.toStdString();
    }
}

// Apply to all after changing only the author: every PDF keeps its own title.
TEST(MetadataDrafts, ApplyToAllWritesOnlyTheChangedFields)
{
    if (const QString m = missingTool({"exiftool"}); !m.isEmpty())
        GTEST_SKIP() << m.toStdString();
    DraftsFixture f;
    QStringList paths;
    // Each PDF gets its own title and subject, Doc n and Part n.
    for (int i = 1; i <= 5; ++i)
        paths << f.env.makeFile(QString("doc%1.pdf").arg(i),
                                handWrittenPdf(QString("/Title (Doc %1) /Subject (Part %1)").arg(i).toLatin1()));
    const auto items = f.list(paths);
    // The third file is the shown one, so its title Doc 3 must not spread to the others.
    MetaFields draft = f.drafts().load(items[2]).draft;
    ASSERT_EQ(draft.title, "Doc 3");
    draft.author = "Jane";
    f.drafts().storeDraft(items[2].id, draft);
    f.drafts().applyToAll(items[2].id, draft);
    ASSERT_TRUE(f.waitIdle());
    EXPECT_EQ(f.store->status(), "Metadata applied to 5 file(s).");
    for (int i = 0; i < 5; ++i) {
        const QJsonObject seen = exiftool(items[i].url, {"-PDF:all"});
        EXPECT_EQ(seen["Title"].toString(), QString("Doc %1").arg(i + 1)) << i;
        EXPECT_EQ(seen["Subject"].toString(), QString("Part %1").arg(i + 1)) << i;
        EXPECT_EQ(seen["Author"].toString(), "Jane") << i;
    }
}

TEST(MetadataDrafts, ApplyToAllRefreshesTheWrittenFilesDrafts)
{
    if (const QString m = missingMediaTools(); !m.isEmpty())
        GTEST_SKIP() << m.toStdString();
    DraftsFixture f({"zh-CN"});
    // The PDF is of a different kind from the shown image, so Apply reaches only the three images
    // and the status counts 3.
    const auto items = f.list({f.image("a.jpg"), f.pdf("b.pdf"), f.image("c.jpg"), f.image("d.jpg")});
    MetaFields stale = f.drafts().load(items[2]).draft;
    stale.copyright = "old";
    f.drafts().storeDraft(items[2].id, stale);
    MetaFields draft = f.drafts().load(items[0]).draft;
    draft.copyright = "© Brindle";
    f.drafts().storeDraft(items[0].id, draft);

    f.drafts().applyToAll(items[0].id, draft);
    ASSERT_TRUE(f.waitIdle());
    EXPECT_EQ(f.store->status(), "元数据已应用到 3 个文件。");
    for (int i : {0, 2, 3})
        EXPECT_EQ(exiftool(items[i].url, {"-IPTC:CopyrightNotice"}).value("CopyrightNotice").toString(), "© Brindle");
    // A later Save of c.jpg must not put "old" back.
    EXPECT_EQ(f.draftOf(items[2])->copyright, "© Brindle");
    EXPECT_EQ(*f.originalOf(items[2]), *f.draftOf(items[2]));
    EXPECT_FALSE(f.draftOf(items[3]));  // never loaded: read from the file when shown
    EXPECT_FALSE(f.draftOf(items[1]));
    EXPECT_EQ(f.store->unsavedMetaItems(), 0);
}

TEST(MetadataDrafts, MovieIsSavedOffTheMainThread)
{
    if (const QString m = missingMediaTools(); !m.isEmpty())
        GTEST_SKIP() << m.toStdString();
    DraftsFixture f;
    const auto items = f.list({f.movie("a.mov"), f.movie("b.mp4")});
    QSignalSpy landed(&f.drafts(), &MetadataDrafts::draftRead);
    // The movie draft exists only after the worker read arrives.
    f.drafts().load(items[0]);
    ASSERT_TRUE(landed.wait(30000));
    MetaFields draft = *f.draftOf(items[0]);
    draft.title = "Spot 30";
    f.drafts().storeDraft(items[0].id, draft);

    f.drafts().applyToAll(items[0].id, draft);
    // Still busy right after applyToAll returns: the movie write runs off the main thread.
    EXPECT_TRUE(f.drafts().busy());
    ASSERT_TRUE(f.waitIdle());
    EXPECT_EQ(f.store->status(), "Metadata applied to 2 file(s).");
    for (const FileItem& item : items)
        EXPECT_EQ(exiftool(item.url, {"-QuickTime:Title"}).value("Title").toString(), "Spot 30")
            << item.name.toStdString();
}

TEST(MetadataDrafts, CustomKeysAreRememberedOnce)
{
    DraftsFixture f;
    const QStringList before = f.store->meta().binCustomCols;
    // An exact duplicate is kept once; keys that differ only in case count as different.
    f.drafts().rememberCustomKey("Mood");
    f.drafts().rememberCustomKey("Mood");
    f.drafts().rememberCustomKey("mood");
    EXPECT_EQ(f.store->meta().binCustomCols, before + QStringList({"Mood", "mood"}));
}

}  // namespace

// A movie read that is over before load() returns (a small file, a busy main thread) lands after
// load() has handed its caller the placeholder, never inside it: the editor would otherwise show
// the placeholder over the read and wait for it forever.
TEST(MetadataDrafts, AReadOverAtOnceLandsAfterThePlaceholder)
{
    // A reader whose future has already finished when read returns.
    struct ReadyReader : EmptyMetadataReader {
        QFuture<MetaFields> read(const QString&) const override
        {
            MetaFields read;
            read.kind = MetaKind::video;
            read.title = "Read title";
            return QtFuture::makeReadyFuture(read);
        }
    };
    TestEnv env;
    StoreServices services;
    services.settings = std::make_shared<MemorySettings>();
    services.supportFolder = env.path("support");
    services.metadataReader = std::make_shared<ReadyReader>();
    Store store(services);
    LaunchOrder::run(store);
    const QList<FileItem> items{FileItem::file(env.path("a.mov"))};
    store.setItems(items);
    QSignalSpy landed(&store.metaDrafts(), &MetadataDrafts::draftRead);
    // Even with a finished future, load reports reading and has emitted nothing yet; the signal
    // comes only once the event loop runs inside wait.
    EXPECT_TRUE(store.metaDrafts().load(items[0]).reading);
    EXPECT_EQ(landed.size(), 0);
    ASSERT_TRUE(landed.wait(30000));
    EXPECT_EQ(store.meta().metaDraft.value(items[0].id).title, "Read title");
}

// The bin after the Metadata editor, over real files and the real readers: what the editor saved
// or reverted reaches the bin as what the files hold, never as blanks to be saved.
#include "../metadata/media_tools.h"
#include "bin/bin_controller.h"
#include "bin/bin_save.h"
#include "metadata/metadata_drafts.h"
#include "root/store.h"
#include "test_support.h"

#include <QTest>
#include <gtest/gtest.h>

namespace {

struct EditorThenBin {
    TestEnv env;
    std::unique_ptr<Store> store = env.makeStore();
    QList<FileItem> items;

    // Six stills, each with its own IPTC texts.
    bool make()
    {
        for (int i = 1; i <= 6; ++i) {
            const QString path = env.path(QStringLiteral("IMG_000%1.jpg").arg(i));
            const QString n = QString::number(i);
            if (!makeImage(path)
                || !setTags(path, {{"Iptc.Application2.Caption", "Caption " + n},
                                   {"Iptc.Application2.Byline", "Byline " + n},
                                   {"Iptc.Application2.Copyright", "(c) " + n},
                                   {"Iptc.Application2.Keywords", "kw" + n},
                                   {"Iptc.Application2.City", "City " + n},
                                   {"Iptc.Application2.CountryName", "Country " + n}}))
                return false;
            items << FileItem::file(path);
        }
        store->setItems(items);
        return true;
    }
    MetadataDrafts& drafts() { return store->metaDrafts(); }
    BinController& bin() { return store->bin(); }
    bool idle()
    {
        return QTest::qWaitFor([&] { return !drafts().busy() && !bin().loading(); }, 60000);
    }
    // The editor: the first five selected, the first shown, one field typed, Save to 5 selected.
    void saveToFive(const std::function<void(MetaFields&)>& edit)
    {
        MetaFields draft = drafts().load(items[0]).draft;
        edit(draft);
        drafts().storeDraft(items[0].id, draft);
        drafts().save(items.first(5), items[0].id, draft);
    }
    QSet<QUuid> firstFive() const
    {
        QSet<QUuid> ids;
        for (qsizetype i = 0; i < 5; ++i)
            ids.insert(items[i].id);
        return ids;
    }
    const BinRow* row(int i)
    {
        for (const BinRow& r : bin().rows())
            if (r.id == items[i].id)
                return &r;
        return nullptr;
    }
};

// Revert after Save to 5 selected (one that wrote and one that had nothing to write), with the bin
// opened only afterwards or already open before: every row shows what its file holds and nothing
// is pending.
TEST(BinAfterEditor, RevertedRowsShowTheirFilesAndSaveNothing)
{
    if (const QString m = missingTool({"ffmpeg", "exiv2"}); !m.isEmpty())
        GTEST_SKIP() << m.toStdString();
    struct Case {
        const char* name;
        bool binOpenBefore;
        std::function<void(MetaFields&)> edit;
    };
    const QList<Case> cases{
        {"copyright written, bin opened after", false, [](MetaFields& d) { d.copyright = "(c) New"; }},
        {"nothing to write, bin opened after", false, [](MetaFields& d) { d.clipName = "A001"; }},
        {"copyright written, bin open before", true, [](MetaFields& d) { d.copyright = "(c) New"; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EditorThenBin f;
        ASSERT_TRUE(f.make());
        if (c.binOpenBefore) {
            f.bin().onAppear();
            ASSERT_TRUE(f.idle());
            f.bin().commitFieldEdit("typed in the bin", f.items[2].id, "city");
            f.bin().onDisappear();
        }
        f.saveToFive(c.edit);
        ASSERT_TRUE(f.idle());
        f.drafts().revert(f.firstFive());
        f.drafts().load(f.items[0]);  // the editor shows the first file again
        f.bin().onAppear();
        ASSERT_TRUE(f.idle());

        const bool written = QString::fromUtf8(c.name).startsWith("copyright");
        for (int i = 0; i < 6; ++i) {
            const QString n = QString::number(i + 1);
            const BinRow* row = f.row(i);
            ASSERT_TRUE(row) << i;
            EXPECT_EQ(row->fields.caption, "Caption " + n) << i;
            EXPECT_EQ(row->fields.byline, "Byline " + n) << i;
            EXPECT_EQ(row->fields.copyright, written && i < 5 ? QString("(c) New") : "(c) " + n) << i;
            EXPECT_EQ(row->fields.keywords, "kw" + n) << i;
            // A file's own unsaved edit is saved with it.
            EXPECT_EQ(row->fields.city, c.binOpenBefore && i == 2 ? QString("typed in the bin") : "City " + n) << i;
            EXPECT_EQ(row->fields.country, "Country " + n) << i;
            EXPECT_EQ(row->fields.clipName, "") << i;
        }
        EXPECT_EQ(BinSave::pendingCount(f.bin().rows(), f.store->meta()), 0);
        EXPECT_EQ(f.store->unsavedMetaItems(), 0);
    }
}

}  // namespace

// A photo's capture date has no zone: it shows and exports as the file holds it, also a time the
// local zone skips at the change to summer time.
#include "../bin/bin_view_fixture.h"
#include "bin/bin_toolbar.h"
#include "media_tools.h"
#include "metadata/metadata_editor.h"
#include "metadata/metadata_view.h"
#include "platform/date_text.h"

#include <QDateTimeEdit>
#include <QDir>
#include <QFile>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

QString exported(BinViewFixture& f, const QString& format, const QString& name)
{
    const QString out = f.env.path("out/" + name);
    QDir().mkpath(f.env.path("out"));
    f.dialogs.saveAnswers.push_back(out);
    QMenu* menu = f.toolbar()->importExportButton()->menu();
    ui::menuAction(menu->actions()[1]->menu(), format)->trigger();
    QFile file(out);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

TEST(DateWithoutZone, ATimeTheLocalZoneSkipsShowsAndExportsAsTheFileHoldsIt)
{
    if (const QString m = missingTool({"ffmpeg", "exiftool"}); !m.isEmpty())
        GTEST_SKIP() << m.toStdString();
    const LocalZone zone("Europe/Berlin");
    BinViewFixture f;
    const QString path = f.env.path("a.jpg");
    ASSERT_TRUE(makeImage(path));
    ASSERT_TRUE(runTool("exiftool", {"-q", "-overwrite_original", "-DateTimeOriginal=2024:03:31 02:30:00", path}).ok());
    const FileItem item = FileItem::file(path);
    f.store->editItems([&item](QList<FileItem>& all) { all.append(item); });
    ASSERT_TRUE(QTest::qWaitFor([&] { return !f.bin().rows().isEmpty() && f.row(0).fields.date.has_value(); }, 30000));

    EXPECT_EQ(f.data(0, "date").toString(), "2024-03-31 02:30:00");
    EXPECT_TRUE(exported(f, "CSV / TSV", "bin.csv").contains("2024-03-31 02:30:00"));

    MetadataView view(*f.store, f.dialogs);
    view.show();
    MetadataEditor& editor = *view.editor();
    editor.setSelection({item.id});
    ASSERT_TRUE(QTest::qWaitFor([&] { return !editor.reading() && editor.draft().date.has_value(); }, 30000));
    EXPECT_EQ(editor.datePicker()->text(), "2024-03-31 02:30");
    // A quarter of an hour later, still inside the skipped hour, is a change of its own.
    editor.datePicker()->setTime(QTime(2, 45));
    ASSERT_TRUE(editor.draft().date);
    EXPECT_EQ(dateText(*editor.draft().date), "2024-03-31 02:45:00");
}

}  // namespace

// Writes pictures of the bin with technical and logging columns, an offline row and formula
// cells, of its open Tools and Import / Export menus and of the CSV column sheet, in both
// languages, when BRINDLECOVE_SCREENSHOTS names a folder; skipped otherwise.
#include "bin/bin_columns.h"
#include "bin/bin_custom_columns.h"
#include "bin/bin_export_presets.h"
#include "bin/csv_field_map_view.h"
#include "bin_view_fixture.h"

#include <QDir>
#include <QMenu>
#include <QPointer>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

TEST(BinScreenshot, TechnicalAndLoggingColumnsInBothLanguages)
{
    // The target folder comes from an environment variable. When it is unset the test skips, so
    // ordinary runs write no files.
    const QString dir = qEnvironmentVariable("BRINDLECOVE_SCREENSHOTS");
    if (dir.isEmpty())
        GTEST_SKIP() << "set BRINDLECOVE_SCREENSHOTS to a folder to write the pictures";
    BinViewFixture f;
    f.list({"A001_C001_0531XY.mov", "A001_C002_0531XY.mov", "still_0001.jpg", "call sheet.pdf", "notes.txt"});
    // Appends the logging columns and then the technical ones. The shots below scroll to
    // custom:Tape and custom:Format.
    f.bin().customColumns().addColumns(BinColumns::logging() + BinColumns::technical());
    QList<BinRow> rows = f.bin().rows();
    // Appended after the five listed files, so there are six rows, matching the six scene and take
    // entries.
    BinRow offline = offlineRow("A002_C010_0601ZZ.mov");
    offline.setValue("/Volumes/CARD_B/A002_C010_0601ZZ.mov", "custom:Source Path");
    rows.append(offline);
    // Entry i belongs to row i. The empty entries leave the PDF and text rows without a scene or
    // take.
    const QStringList scenes = {"12", "12", "14", "", "", "15"};
    const QStringList takes = {"1", "2", "1", "", "", "3"};
    for (int i = 0; i < rows.size(); ++i) {
        rows[i].setValue(scenes[i], "custom:Scene");
        rows[i].setValue(takes[i], "custom:Take");
        // Only the first three rows get a clip name formula. For row 0 it combines scene 12 with
        // take 1.
        if (i < 3)
            rows[i].setValue("%scene_%take", "clipname");
        // Technical values are given only to rows that the listing classed as video.
        if (rows[i].kind == MetaKind::video) {
            rows[i].fields.info = "ProRes 422 HQ · 3840×2160 · 25 fps · 00:00:12:05";
            rows[i].setValue("QuickTime", "custom:Format");
            rows[i].setValue("3840×2160", "custom:Resolution");
            rows[i].setValue("25", "custom:Frame Rate");
        }
    }
    rows[0].setValue("1", "custom:Circle");
    // A title formula that also names shot and lens, which none of the rows shown here fill in.
    rows[1].setValue("%scene_%shot_%lens", "title");
    rows[2].setValue("2024-05-31 09:12:00", "date");
    f.bin().setRows(rows);
    f.store->setQuickEditMode(true);
    // Quick edit mode is on and row 1 is selected, so the pictures show both.
    f.select({1});
    f.view->resize(1500, 560);
    EXPECT_TRUE(ui::settled(f.view.get()));
    QDir().mkpath(dir);
    // The first columns, then from the first logging and from the first technical column on.
    const auto shoot = [&](const QString& lang) {
        const QList<QPair<QString, QString>> views = {{"name", ""},
                                                      {"custom:Tape", "_logging"},
                                                      {"custom:Format", "_technical"}};
        for (const auto& [key, suffix] : views) {
            QHeaderView* header = f.table()->horizontalHeader();
            // Scrolls the table sideways so that the key's column begins at the left edge. The
            // model gives the logical index, and the header converts it to a pixel offset.
            f.table()->horizontalScrollBar()->setValue(header->sectionPosition(f.model()->columnOf(key)));
            EXPECT_TRUE(ui::settled(f.view.get()));
            // Each shot is saved as bin_view_ plus the language and the suffix, for example
            // bin_view_zh_logging.png.
            EXPECT_TRUE(f.view->grab().save(QDir(dir).filePath("bin_view_" + lang + suffix + ".png")));
        }
    };
    shoot("en");
    // Switches the language and takes the same three shots again.
    f.store->setLangZh(true);
    shoot("zh");
}

TEST(BinScreenshot, ToolsMenuInBothLanguages)
{
    const QString dir = qEnvironmentVariable("BRINDLECOVE_SCREENSHOTS");
    if (dir.isEmpty())
        GTEST_SKIP() << "set BRINDLECOVE_SCREENSHOTS to a folder to write the pictures";
    BinViewFixture f;
    f.list({"A001_C001_0531XY.mov", "still_0001.jpg"});
    QDir().mkpath(dir);
    for (const bool zh : {false, true}) {
        f.store->setLangZh(zh);
        QMenu* menu = f.toolbar()->toolsMenu();
        // Pops the menu up at the button's bottom-left corner in global coordinates, where a click
        // on the button would open it.
        menu->popup(f.toolbar()->toolsButton()->mapToGlobal(QPoint(0, f.toolbar()->toolsButton()->height())));
        // The fifth action is taken to carry the translate submenu. It is marked active and its
        // submenu opened beside it, so both are grabbed open together.
        QMenu* translate = menu->actions().at(4)->menu();
        menu->setActiveAction(menu->actions().at(4));
        translate->popup(menu->mapToGlobal(menu->actionGeometry(menu->actions().at(4)).topRight()));
        // Grabs only after both menus have settled, so neither picture catches a half-drawn menu.
        EXPECT_TRUE(ui::settled(menu) && ui::settled(translate));
        const QString lang = zh ? "zh" : "en";
        EXPECT_TRUE(menu->grab().save(QDir(dir).filePath("bin_tools_menu_" + lang + ".png")));
        EXPECT_TRUE(translate->grab().save(QDir(dir).filePath("bin_tools_translate_" + lang + ".png")));
        // Closes the submenu before its parent, so the next language starts with no menu open.
        translate->hide();
        menu->hide();
    }
}

TEST(BinScreenshot, ExportMenuAndCsvFieldMappingSheetInBothLanguages)
{
    const QString dir = qEnvironmentVariable("BRINDLECOVE_SCREENSHOTS");
    if (dir.isEmpty())
        GTEST_SKIP() << "set BRINDLECOVE_SCREENSHOTS to a folder to write the pictures";
    BinViewFixture f;
    f.list({"A001_C001_0531XY.mov", "still_0001.jpg"});
    // Three custom columns and a five-entry CSV mapping, one entry naming a custom column, so the
    // field map sheet has rows to show.
    f.bin().setCustomCols({"Scene", "Take", "Zoom"});
    f.bin().setCsvFields(QList<Exporter::CSVFieldMap>{{"name", "File Name"},
                                                      {"custom:Scene", "Sc"},
                                                      {"custom:Take", "Tk"},
                                                      {"clipName", "Clip"},
                                                      {"fps", "FPS"}});
    QDir().mkpath(dir);
    // A saved export preset gives the sheet's presets menu an entry to show.
    f.bin().exportPresets().saveExportPreset("Dailies", {{"name", "File Name"}});
    for (const bool zh : {false, true}) {
        f.store->setLangZh(zh);
        const QString lang = zh ? "zh" : "en";
        QMenu* menu = f.toolbar()->importExportButton()->menu();
        menu->popup(
            f.toolbar()->importExportButton()->mapToGlobal(QPoint(0, f.toolbar()->importExportButton()->height())));
        // The second top-level action holds the Export submenu, which is opened beside its parent
        // as in the Tools test.
        QMenu* out = menu->actions().at(1)->menu();
        menu->setActiveAction(menu->actions().at(1));
        out->popup(menu->mapToGlobal(menu->actionGeometry(menu->actions().at(1)).topRight()));
        EXPECT_TRUE(ui::settled(menu) && ui::settled(out));
        EXPECT_TRUE(menu->grab().save(QDir(dir).filePath("bin_import_export_menu_" + lang + ".png")));
        EXPECT_TRUE(out->grab().save(QDir(dir).filePath("bin_export_submenu_" + lang + ".png")));
        out->hide();
        menu->hide();

        f.view->openFieldMapSheet();
        CSVFieldMapView* sheet = f.view->fieldMapSheet();
        ASSERT_NE(sheet, nullptr);
        EXPECT_TRUE(ui::settled(sheet));
        EXPECT_TRUE(sheet->grab().save(QDir(dir).filePath("csv_field_map_sheet_" + lang + ".png")));
        QMenu* presets = sheet->presetsButton()->menu();
        presets->popup(sheet->presetsButton()->mapToGlobal(QPoint(0, sheet->presetsButton()->height())));
        EXPECT_TRUE(ui::settled(presets));
        EXPECT_TRUE(presets->grab().save(QDir(dir).filePath("csv_field_map_presets_" + lang + ".png")));
        presets->hide();
        QMenu* add = sheet->addFieldButton()->menu();
        add->popup(sheet->addFieldButton()->mapToGlobal(QPoint(0, sheet->addFieldButton()->height())));
        EXPECT_TRUE(ui::settled(add));
        EXPECT_TRUE(add->grab().save(QDir(dir).filePath("csv_field_map_add_" + lang + ".png")));
        add->hide();
        // The QPointer turns null if rejecting deletes the sheet. The wait then ends whether the
        // sheet is gone or only hidden, without touching a deleted object.
        const QPointer<CSVFieldMapView> closing(sheet);
        sheet->reject();
        // Allows up to 20 seconds for the sheet to close before the next language opens it again.
        EXPECT_TRUE(QTest::qWaitFor([&closing] { return !closing || !closing->isVisible(); }, 20000));
    }
}

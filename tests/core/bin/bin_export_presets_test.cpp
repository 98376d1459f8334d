// Export presets: saved CSV column lists in the support folder, listed in the file manager's
// order, and the CSV column sheet built over the bin.
#include "bin/bin_columns.h"
#include "bin/bin_export_presets.h"
#include "bin_support.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace {
using Fields = BinExportPresets::Fields;

// ASSERT_TRUE can return only from a void function, hence a helper that returns nothing.
void write(const QString& path, const QByteArray& data)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(data);
}

TEST(BinExportPresets, SaveListLoadAndDelete)
{
    BinFixture f;
    BinExportPresets& p = f.bin().exportPresets();
    p.refreshExportPresetNames();
    EXPECT_TRUE(p.exportPresetNames().isEmpty());
    EXPECT_FALSE(QDir(p.presetFolder()).exists());  // listing never creates the folder
    EXPECT_EQ(p.presetFolder(), QDir(f.store->supportFolder()).filePath("exportpresets"));

    const Fields columns = {{"name", "Clip"}, {"custom:Scene", "Sc"}};
    // A second save under the same name replaces the first.
    p.saveExportPreset("a/b", {{"name", "first"}});
    p.saveExportPreset("a/b", columns);  // replaces without asking
    EXPECT_EQ(f.store->status(), "Saved export preset: a/b.");
    EXPECT_EQ(p.exportPresetNames(), QStringList{"a_b"});
    // Each column is an object holding its header and key.
    EXPECT_EQ(readFile(QDir(p.presetFolder()).filePath("a_b.exportpreset")),
              R"([{"header":"Clip","key":"name"},{"header":"Sc","key":"custom:Scene"}])");
    EXPECT_EQ(p.loadExportPreset("a_b"), columns);
    EXPECT_EQ(f.store->status(), "Loaded export preset: a_b.");

    // Names are ordered as a file manager shows them: numbers by value, so 2 comes before 10, and
    // letters without regard to case, so apple comes before Banana. The upper-case extension is
    // not listed.
    for (const char* name : {"10", "2", "Banana", "apple", "x.EXPORTPRESET"})
        write(QDir(p.presetFolder()).filePath(QString(name) + (QString(name).contains('.') ? "" : ".exportpreset")),
              "[]");
    // The second entry has no header, so loading this preset fails.
    write(QDir(p.presetFolder()).filePath("no header.exportpreset"),
          R"([{"key":"name","header":"Clip"},{"key":"title"}])");
    p.refreshExportPresetNames();
    EXPECT_EQ(p.exportPresetNames(), (QStringList{"2", "10", "a_b", "apple", "Banana", "no header"}));

    f.store->setStatus("before");
    // A failed or missing load returns nullopt and leaves the status alone.
    EXPECT_FALSE(p.loadExportPreset("no header").has_value());
    EXPECT_FALSE(p.loadExportPreset("missing").has_value());
    EXPECT_EQ(f.store->status(), "before");
    EXPECT_EQ(p.loadExportPreset("2"), Fields{});  // an empty list is a list

    f.store->setStatus("before");
    // Deleting sets no status, and a name that was never saved raises nothing.
    p.deleteExportPreset("a_b");
    p.deleteExportPreset("never there");
    EXPECT_EQ(p.exportPresetNames(), (QStringList{"2", "10", "apple", "Banana", "no header"}));
    EXPECT_EQ(f.store->status(), "before");
}

TEST(BinExportPresets, AFailedSaveSaysSoInBothLanguages)
{
    BinFixture f;
    BinExportPresets& p = f.bin().exportPresets();
    // A folder at the file's path makes the save fail.
    QDir().mkpath(QDir(p.presetFolder()).filePath("Mine.exportpreset"));  // a folder in the way
    p.saveExportPreset("Mine", {{"name", "File Name"}});
    EXPECT_EQ(f.store->status(), "Couldn't save export preset: Mine.");
    f.store->setLangZh(true);
    p.saveExportPreset("Mine", {{"name", "File Name"}});
    EXPECT_EQ(f.store->status(), QString::fromUtf8("无法保存导出预设：Mine。"));
    p.saveExportPreset("Ok", {{"name", "File Name"}});
    EXPECT_EQ(f.store->status(), QString::fromUtf8("已保存导出预设：Ok。"));
    f.store->setLangZh(false);
}

TEST(BinExportPresets, CandidatesAreTheGroupsThenTheBinsOwnColumnsOnce)
{
    BinFixture f;
    f.bin().setCustomCols({"Scene", "Zoom", "Format"});
    const QStringList keys = f.bin().exportPresets().candidateCustomKeys();
    // The logging group comes first, then the technical group, then the bin's own columns.
    EXPECT_EQ(keys.mid(0, 3), (QStringList{"Tape", "Reel", "Scene"}));
    // Only Zoom is added after the groups, since Scene and Format already belong to them.
    EXPECT_EQ(keys.size(), 15 + 27 + 1);
    EXPECT_EQ(keys.last(), "Zoom");
    EXPECT_EQ(keys.count("Scene"), 1);
}

TEST(BinExportPresets, TheSheetEditsTheBinsListAndItsPresets)
{
    BinFixture f;
    f.bin().setCustomCols({"Zoom"});
    BinExportPresets& p = f.bin().exportPresets();
    CSVFieldMapState sheet = p.fieldMapSheet();
    sheet.loadInitialState();
    // The 17 built-in fields, the 15 + 27 group columns and Zoom, none excluded at first.
    EXPECT_EQ(sheet.included().size(), 17 + 15 + 27 + 1);
    EXPECT_TRUE(sheet.excludedKeys().isEmpty());

    sheet.removeColumn("custom:Zoom");
    sheet.savePreset(QString("short"));
    EXPECT_EQ(sheet.presetNames(), QStringList{"short"});
    // Saving a preset leaves the bin's own list unset.
    EXPECT_FALSE(f.bin().csvFields().has_value());  // presets never reach the bin's list
    sheet.saveAndDismiss();
    ASSERT_TRUE(f.bin().csvFields().has_value());
    // saveAndDismiss writes the list without Zoom: 17 + 15 + 27.
    EXPECT_EQ(f.bin().csvFields()->size(), 17 + 15 + 27);

    CSVFieldMapState again = p.fieldMapSheet();
    again.loadInitialState();
    // A new sheet starts from the bin's saved list, so Zoom is excluded.
    EXPECT_EQ(again.excludedKeys(), QStringList{"custom:Zoom"});
    again.deletePreset("short");
    EXPECT_TRUE(again.presetNames().isEmpty());
    // Resetting to automatic clears the bin's list again.
    again.resetToAutomatic();
    EXPECT_FALSE(f.bin().csvFields().has_value());
}

}  // namespace

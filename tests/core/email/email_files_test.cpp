/*
 * Tests how e-mail contexts are made from listed files and how a context follows its file
 * afterwards. The first test reads each file name through EmailFiles::fromFile with a naming style
 * and custom layout, and compares the original name, corrected name and name parts it finds. The
 * second test moves a context with EmailFiles::followFile to a new path. It then checks the
 * context's corrected name, its original name ("was" name) and its stored path. Together they show
 * that a context names the file as it is on disk, and that its original name stays the name before
 * the rename.
 */
#include "email/email_files.h"
#include "model/file_item.h"
#include "smartrename/smart_rename_recognize.h"

#include <gtest/gtest.h>

TEST(EmailFileContexts, ListedFilesAreReadWithBothRetries)
{
    SmartRename::CustomNamingConfig dashed;
    dashed.separator = "-";
    struct Case {
        const char* what;
        const char* file;
        SmartRenameStyle style;
        SmartRename::CustomNamingConfig config;
        EmailFileContext expected;
    };
    const Case cases[] = {
        {"first reading finds a version",
         "ABC_Summer Sale_Trlr_30_V2.mov",
         SmartRenameStyle::finishing,
         {},
         {"ABC_Summer Sale_Trlr_30_V2.mov", "ABC_SummerSale_Trlr_30_V2.mov", "ABC", "SummerSale", "Trlr", "30", "2"}},
        {"no extension, no trailing dot",
         "ABC_SummerSale_30_V1",
         SmartRenameStyle::finishing,
         {},
         {"ABC_SummerSale_30_V1", "ABC_SummerSale_30_V1", "ABC", "SummerSale", "", "30", "1"}},
        {"the layout's separator read as \"_\"",
         "ABC-SummerSale-Trlr-30-V2.mov",
         SmartRenameStyle::custom,
         dashed,
         {"ABC-SummerSale-Trlr-30-V2.mov", "ABC-SummerSale-Trlr-30-V2.mov", "ABC", "SummerSale", "Trlr", "30", "2"}},
        {"\"_\" layout: no separator retry",
         "ABC-SummerSale-Trlr-30-V2.mov",
         SmartRenameStyle::finishing,
         {},
         {"ABC-SummerSale-Trlr-30-V2.mov", "AbcSummerSaleTrlr30V2.mov", "", "AbcSummerSaleTrlr30V2", "", "", ""}},
        {"e-mail style name read again without a code",
         "\"Summer Sale\" Trlr :30 V.2.mov",
         SmartRenameStyle::finishing,
         {},
         {"\"Summer Sale\" Trlr :30 V.2.mov", "SummerSale_Trlr_30_V2.mov", "", "SummerSale", "Trlr", "30", "2"}},
        {"no version anywhere: the first reading stands",
         "ABC_Spot_Trlr_30.mov",
         SmartRenameStyle::finishing,
         {},
         {"ABC_Spot_Trlr_30.mov", "ABC_Spot_Trlr_30.mov", "ABC", "Spot", "Trlr", "30", ""}},
    };
    for (const Case& c : cases) {
        const FileItem item = FileItem::file(QString("/tmp/") + c.file);
        EmailFileContext expected = c.expected;
        // Only the path comes from the FileItem; the other expected fields are the ones read from
        // the name.
        expected.path = item.url;
        EXPECT_EQ(EmailFiles::fromFile(item, c.style, SmartRename::builtInCutTypes(), c.config, {}), expected)
            << c.what;
    }
}

// Where a file goes after its context was made: the context names it as it is on disk, and its
// "(was …)" the name before a rename it was about, never the name it now has.
TEST(EmailFileContexts, FollowingAFileKeepsTheNameBefore)
{
    struct Case {
        const char* what;
        // The corrected name the context holds before it is moved; the second case gives it
        // without an extension.
        const char* corrected;
        const char* to;
        const char* expectCorrected;
        const char* expectOriginal;
    };
    const Case cases[] = {
        {"renamed to the name it was to get", "ABC_Spot_V1.mov", "ABC_Spot_V1.mov", "ABC_Spot_V1.mov",
         "abc_spot_v1.mov"},
        {"the same without the extension shown", "ABC_Spot_V1", "ABC_Spot_V1.mov", "ABC_Spot_V1.mov",
         "abc_spot_v1.mov"},
        {"a name for the file as it was", "abc_spot_v1.mov", "X_abc_spot_v1.mov", "X_abc_spot_v1.mov",
         "abc_spot_v1.mov"},
        {"moved elsewhere: still an offer", "ABC_Spot_V1.mov", "other.mp4", "ABC_Spot_V1.mp4", "other.mp4"},
    };
    for (const Case& c : cases) {
        // Every case starts from the same context for /m/abc_spot_v1.mov, with only the corrected
        // name varying.
        EmailFileContext context{"abc_spot_v1.mov", c.corrected, "ABC", "Spot", "", "", "1", "/m/abc_spot_v1.mov"};
        // The new path is always under /m/; each case's to name is the file's name after the move.
        EmailFiles::followFile(context, QString("/m/") + c.to);
        EXPECT_EQ(context.correctedName, c.expectCorrected) << c.what;
        // When the file goes to the corrected name, the original stays abc_spot_v1.mov. When it
        // goes elsewhere, as with other.mp4, the corrected name keeps its stem with the new
        // extension and the new name becomes the original.
        EXPECT_EQ(context.originalName, c.expectOriginal) << c.what;
        EXPECT_EQ(context.path, QString("/m/") + c.to) << c.what;
    }
}

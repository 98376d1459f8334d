/*
 * Checks the previews loadPreview builds for each file kind, and the shared QuickLook window that
 * shows them. Test files are made in a TestEnv: a PNG, text, a generated one-page PDF, bytes of no
 * known format and, when ffmpeg is installed, short solid-blue clips. The window tests all use the
 * one QuickLook::shared() instance. So each test closes or reshows it and sets the language back
 * to English before it ends. A last test covers the shared prompt helpers over FakeDialogs.
 */
#include "common/prompts.h"
#include "common/quick_look.h"
#include "platform/lang.h"
#include "test_support.h"

#include <QImage>
#include <QLabel>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>
#include <algorithm>
#include <gtest/gtest.h>

namespace {
// A one-page PDF with a filled square; offsets computed so the cross-reference table is valid.
QByteArray tinyPdf()
{
    // Objects are numbered from 1 in list order. The page is 200×100, a 2:1 shape the fit checks
    // rely on, and its content fills a blue square.
    const QList<QByteArray> objects = {
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 100] /Contents 4 0 R >>",
        "<< /Length 31 >>\nstream\n0 0 1 rg 20 20 60 60 re f\nendstream",
    };
    QByteArray pdf = "%PDF-1.4\n";
    QList<int> offsets;
    for (int i = 0; i < objects.size(); ++i) {
        // Each object's byte offset is taken before the object is appended, because the xref table
        // lists where each object starts.
        offsets << int(pdf.size());
        pdf += QByteArray::number(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
    }
    const int xref = int(pdf.size());
    // Entry 0 is the free-list head, so the table has one more entry than there are objects: 5
    // here.
    pdf += "xref\n0 " + QByteArray::number(objects.size() + 1) + "\n0000000000 65535 f \n";
    for (int o : offsets)
        pdf += QByteArray::number(o).rightJustified(10, '0') + " 00000 n \n";
    // startxref gives the offset of the xref keyword, captured before the table was written.
    pdf += "trailer\n<< /Size " + QByteArray::number(objects.size() + 1) + " /Root 1 0 R >>\nstartxref\n"
         + QByteArray::number(xref) + "\n%%EOF\n";
    return pdf;
}
}  // namespace

TEST(QuickLook, PreviewsEachKindAndFallsBackToTheIcon)
{
    TestEnv env;
    QImage img(64, 32, QImage::Format_RGB32);
    img.fill(Qt::red);
    ASSERT_TRUE(img.save(env.path("shot.png")));
    env.makeFile("notes.txt", "Reel 42\nTake 7\n");
    env.makeFile("page.pdf", tinyPdf());
    // Four bytes of no recognizable format, to reach the icon fallback.
    env.makeFile("blob.bin", QByteArray("\x00\x01\x02\x03", 4));

    const QSize room(400, 400);
    PreviewContent png = loadPreview(env.path("shot.png"), room);
    EXPECT_EQ(png.kind, PreviewContent::Kind::Image);
    EXPECT_EQ(png.image.size(), QSize(64, 32));
    EXPECT_EQ(png.image.pixelColor(5, 5), QColor(Qt::red));
    PreviewContent text = loadPreview(env.path("notes.txt"), room);
    EXPECT_EQ(text.kind, PreviewContent::Kind::Text);
    EXPECT_EQ(text.text, "Reel 42\nTake 7\n");
    PreviewContent pdf = loadPreview(env.path("page.pdf"), room);
    EXPECT_EQ(pdf.kind, PreviewContent::Kind::Pdf);
    ASSERT_FALSE(pdf.image.isNull());
    EXPECT_EQ(pdf.image.width(), 400);  // a 2:1 page fitted into the room
    PreviewContent blob = loadPreview(env.path("blob.bin"), room);
    EXPECT_EQ(blob.kind, PreviewContent::Kind::Icon);
    // Icon previews carry a facts text that starts with the file name on its own line.
    EXPECT_TRUE(blob.facts.startsWith("blob.bin\n"));
    // A damaged picture shows the facts rather than nothing.
    env.makeFile("broken.png", "not a png");
    EXPECT_EQ(loadPreview(env.path("broken.png"), room).kind, PreviewContent::Kind::Icon);
}

TEST(QuickLook, VideoShowsItsFirstFrame)
{
    const QString ffmpeg = QStandardPaths::findExecutable("ffmpeg");
    if (ffmpeg.isEmpty())
        GTEST_SKIP() << "ffmpeg not installed";
    TestEnv env;
    const QString clip = env.path("clip.mp4");
    // ffmpeg's lavfi colour source makes a 160×90, 0.2-second solid-blue clip without any input
    // file.
    const int rc = QProcess::execute(ffmpeg, {"-v", "error", "-y", "-f", "lavfi", "-i", "color=c=blue:s=160x90:d=0.2",
                                              "-pix_fmt", "yuv420p", clip});
    ASSERT_EQ(rc, 0);
    PreviewContent c = loadPreview(clip, QSize(400, 400));
    EXPECT_EQ(c.kind, PreviewContent::Kind::Video);
    ASSERT_EQ(c.image.size(), QSize(160, 90));
    // The centre pixel is checked loosely because yuv420p encoding does not give back exact blue.
    const QColor px = c.image.pixelColor(80, 45);
    EXPECT_GT(px.blue(), 200);
    EXPECT_LT(px.red(), 40);
}

TEST(QuickLook, TheWindowDrawsAClipOrAPageAsLargeAsItsRoom)
{
    const QString ffmpeg = QStandardPaths::findExecutable("ffmpeg");
    if (ffmpeg.isEmpty())
        GTEST_SKIP() << "ffmpeg not installed";
    TestEnv env;
    const QString clip = env.path("clip.mov");
    ASSERT_EQ(QProcess::execute(ffmpeg, {"-v", "error", "-y", "-f", "lavfi", "-i", "color=c=blue:s=320x240:d=0.2",
                                         "-pix_fmt", "yuv420p", clip}),
              0);
    const QString page = env.makeFile("page.pdf", tinyPdf());
    QuickLook& ql = QuickLook::shared();
    ql.resize(720, 560);
    ql.show({clip, page});
    // Lets pending events run, so the window is laid out before the picture size is read.
    QCoreApplication::processEvents();
    const int roomHeight = ql.pictureSize().height();
    EXPECT_GT(roomHeight, 240);  // enlarged to the window, not left at its own size
    // Width × 3 / height near 4 means the 320×240 clip kept its 4:3 shape while it was enlarged.
    EXPECT_NEAR(ql.pictureSize().width() * 3.0 / roomHeight, 4.0, 0.05);
    QTest::keyClick(&ql, Qt::Key_Right);
    EXPECT_EQ(ql.content().kind, PreviewContent::Kind::Pdf);
    EXPECT_GT(ql.pictureSize().width(), 400);
    // The page is white paper with its blue square, not a transparent sheet.
    EXPECT_EQ(ql.content().image.pixelColor(2, 2), QColor(Qt::white));
    ql.close();
}

TEST(QuickLook, ShowsOnlyExistingFilesAndStepsWithTheArrowKeys)
{
    TestEnv env;
    QuickLook& ql = QuickLook::shared();
    // Closed first because the shared window may still be open from an earlier test.
    ql.close();
    ql.show({env.path("missing.txt")});
    EXPECT_FALSE(ql.isVisible());
    EXPECT_EQ(ql.numberOfPreviewItems(), 0);

    const QString a = env.makeFile("a.txt", "A");
    const QString b = env.makeFile("b.txt", "B");
    // The deleted path is dropped, so b is the second item and the title counts 2.
    ql.show({a, env.path("deleted.txt"), b});
    ASSERT_TRUE(ql.isVisible());
    EXPECT_EQ(ql.urls(), (QStringList{a, b}));
    EXPECT_EQ(ql.content().text, "A");
    ui::key(&ql, Qt::Key_Right);
    EXPECT_EQ(ql.currentIndex(), 1);
    EXPECT_EQ(ql.content().text, "B");
    const auto titled = [&ql](const QString& text) {
        const QList<QLabel*> labels = ql.findChildren<QLabel*>();
        return std::any_of(labels.cbegin(), labels.cend(), [&](const QLabel* l) { return l->text() == text; });
    };
    EXPECT_TRUE(titled("b.txt  (2 / 2)"));
    Lang::setZh(true);
    ui::key(&ql, Qt::Key_Left);
    EXPECT_TRUE(titled(QString::fromUtf8("a.txt（1 / 2）")));
    Lang::setZh(false);
    ui::key(&ql, Qt::Key_Right);
    // Right on the last item, then Down, both leave it on the last.
    ui::key(&ql, Qt::Key_Down);
    EXPECT_EQ(ql.currentIndex(), 1);  // stays on the last
    ui::key(&ql, Qt::Key_Left);
    EXPECT_EQ(ql.currentIndex(), 0);
    // Space closes the window; Escape does the same below.
    ui::key(&ql, Qt::Key_Space);
    EXPECT_FALSE(ql.isVisible());
    ql.show({a});
    ui::key(&ql, Qt::Key_Escape);
    EXPECT_FALSE(ql.isVisible());
}

TEST(SharedPrompts, TextIsTrimmedAndACustomColumnNeedsAName)
{
    FakeDialogs d;
    // Three scripted answers, used in order by the three promptText calls.
    d.promptAnswers = {QString("  Reel A \n"), QString("   "), std::nullopt};
    EXPECT_EQ(promptText(d, "Save Preset", "Name:", "x"), QString("Reel A"));
    EXPECT_EQ(promptText(d, "Save Preset", "Name:", "x"), QString(""));  // blanks give empty, not nothing
    EXPECT_EQ(promptText(d, "Save Preset", "Name:", "x"), std::nullopt);
    EXPECT_EQ(d.prompts[0].okText, "OK");
    EXPECT_EQ(d.prompts[0].cancelText, "Cancel");
    EXPECT_EQ(d.prompts[0].text, "x");

    // promptCustomColumn trims the name. A blank name gives no column even with the box ticked,
    // and so does a cancelled prompt.
    d.checkedPromptAnswers = {Dialogs::CheckedText{" Good ", true}, Dialogs::CheckedText{"  ", true}, std::nullopt};
    auto col = promptCustomColumn(d);
    ASSERT_TRUE(col.has_value());
    EXPECT_EQ(col->name, "Good");
    EXPECT_TRUE(col->isCheckbox);
    EXPECT_FALSE(promptCustomColumn(d).has_value());
    EXPECT_FALSE(promptCustomColumn(d).has_value());
    // Index 3 because the three promptText calls were recorded first, so the first column prompt
    // is the fourth entry.
    EXPECT_EQ(d.prompts[3].title, "Add custom column");
    EXPECT_EQ(d.prompts[3].message, "Column name and type:");
    EXPECT_EQ(d.checkBoxTexts[0], "Checkbox (yes / no) field");
}

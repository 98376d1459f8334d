#include "../batch/batch_fixture.h"
#include "app/app_updater.h"
#include "app/install_location.h"
#include "app/quit_guard.h"
#include "app/updater_ui.h"
#include "common/dialogs.h"
#include "common/dialogs_panels.h"
#include "common/prompts.h"
#include "platform/lang.h"

#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <unicode/brkiter.h>

namespace {
// Shows the alert in a real message box and lets `act` look at it and answer it. A box that
// ignores the answer is closed by its first button after a while, so a failing test never hangs.
Dialogs::AlertResult answerReally(const Dialogs::Alert& alert, std::function<void(QMessageBox*)> act)
{
    // Over a window, as the application shows them.
    QWidget window;
    window.resize(1200, 760);
    window.show();
    QtDialogs dialogs(&window);
    QTimer::singleShot(0, [&] {
        QPointer<QMessageBox> box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box)
            return;
        act(box);
        QTimer::singleShot(1500, [box] {
            if (box)
                box->buttons().first()->click();
        });
    });
    return dialogs.alert(alert);
}

// The alerts the screens raise with two answers, each with the text of its refusing answer.
QList<QPair<Dialogs::Alert, QString>> twoButtonAlerts(bool zh)
{
    QList<QPair<Dialogs::Alert, QString>> out;
    const QString cancel = zh ? "取消" : "Cancel";
    const QString notNow = zh ? "以后再说" : "Not Now";
    FakeDialogs fake;

    BatchFixture batch;
    batch.store->setLangZh(zh);
    batch.list(batch.numbered(100));
    batch.prefix("x_");
    batch.view->refreshConflicts();
    batch.view->confirmLargeRename();
    out.append({batch.dialogs.alerts.takeLast(), cancel});

    TestEnv env;
    auto store = env.makeStore();
    store->setLangZh(zh);
    store->setItems({FileItem::file("/tmp/clip.mov")});
    store->editMeta([&](MetaDrafts& m) {
        MetaFields edited;
        edited.title = "changed";
        m.metaOriginal.insert(store->items().first().id, MetaFields());
        m.metaDraft.insert(store->items().first().id, edited);
    });
    confirmQuitWithUnsavedMetadata(*store, fake);
    out.append({fake.alerts.takeLast(), cancel});

    fake.question(zh ? "要清空全部改名记录吗？" : "Clear the whole rename log?", "", cancel, zh ? "清空" : "Clear",
                  true);
    out.append({fake.alerts.takeLast(), cancel});

    AppUpdater updater(QUrl(), "1.0");
    UpdateNotifier notifier(updater, fake, [](const QUrl&) { return true; });
    UpdateCheckResult update;
    update.kind = UpdateCheckResult::Kind::updateAvailable;
    update.release.displayVersion = "2.0";
    notifier.show(update);
    out.append({fake.alerts.takeLast(), notNow});

    InstallLocation outside;
    outside.imagePath = env.makeFile("Downloads/Brindlecove.AppImage", "image");
    outside.applications = env.path("home/Applications");
    moveToApplicationsIfNeeded(outside, fake);
    out.append({fake.alerts.takeLast(), notNow});

    DialogsAccessPrompter prompter(fake);
    prompter.confirm({"Allow access?", "", "Continue", cancel});
    out.append({fake.alerts.takeLast(), cancel});
    Lang::setZh(false);
    return out;
}
}  // namespace

TEST(AlertAnswers, EscapeAndTheCloseButtonGiveTheRefusingAnswer)
{
    const auto alerts = twoButtonAlerts(false) + twoButtonAlerts(true);
    ASSERT_EQ(alerts.size(), 12);
    for (const auto& [alert, refusal] : alerts) {
        const int expected = int(alert.buttons.indexOf(refusal));
        ASSERT_GE(expected, 0) << alert.message.toStdString();
        const auto escape = answerReally(alert, [](QMessageBox* box) { QTest::keyClick(box, Qt::Key_Escape); });
        EXPECT_EQ(escape.button, expected) << "Escape: " << alert.message.toStdString();
        const auto closed = answerReally(alert, [](QMessageBox* box) { box->close(); });
        EXPECT_EQ(closed.button, expected) << "close: " << alert.message.toStdString();
    }
}

TEST(AlertAnswers, AnAlertWithoutANamedRefusalStillAnswersEscape)
{
    Dialogs::Alert a;
    a.message = "Three ways";
    a.buttons = {"One", "Two", "Three"};
    EXPECT_EQ(answerReally(a, [](QMessageBox* box) { QTest::keyClick(box, Qt::Key_Escape); }).button, -1);
    Dialogs::Alert single;
    single.message = "Done";
    EXPECT_EQ(answerReally(single, [](QMessageBox* box) { QTest::keyClick(box, Qt::Key_Escape); }).button, 0);
}

// Where a word-wrapped label starts each line, read from the text document a selectable label
// (as a message box's are) lays its text out in.
QList<int> lineStarts(const QLabel* label)
{
    QList<int> starts;
    const auto* document = label->findChild<QTextDocument*>();
    if (!document)
        return starts;
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next())
        for (int i = 0; block.layout() && i < block.layout()->lineCount(); ++i)
            starts.append(block.position() + block.layout()->lineAt(i).textStart());
    return starts;
}

// Word boundaries as a reader of either language sees them: Chinese words come from ICU's
// dictionary, since the text has no blanks between them.
bool isWordBoundary(const QString& text, int offset)
{
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::BreakIterator> words(
        icu::BreakIterator::createWordInstance(icu::Locale::getChinese(), status));
    if (U_FAILURE(status))
        return true;
    words->setText(icu::UnicodeString(reinterpret_cast<const UChar*>(text.utf16()), int32_t(text.size())));
    return words->isBoundary(offset);
}

// With BRINDLECOVE_SCREENSHOTS naming a folder it also writes a picture of each box for a person
// to look at.
TEST(AlertAnswers, BoxesAreWideEnoughAndBreakLinesOnlyBetweenWords)
{
    const QString pictures = qEnvironmentVariable("BRINDLECOVE_SCREENSHOTS");
    int n = 0;
    for (bool zh : {false, true}) {
        for (const auto& [alert, refusal] : twoButtonAlerts(zh)) {
            Lang::setZh(zh);
            const QString picture = QStringLiteral("%1/alert-%2-%3.png").arg(pictures, zh ? "zh" : "en").arg(++n);
            QStringList broken;
            int textWidth = 0;
            int boxWidth = 0;
            answerReally(alert, [&](QMessageBox* box) {
                EXPECT_TRUE(ui::settled(box));        // what follows the box's first show may resize it again
                const QPixmap grabbed = box->grab();  // lays the labels' text out at their final width, as a paint does
                if (!pictures.isEmpty())
                    grabbed.save(picture);
                boxWidth = box->width();
                for (const char* name : {"qt_msgbox_label", "qt_msgbox_informativelabel"}) {
                    const auto* label = box->findChild<QLabel*>(name);
                    if (!label || !label->isVisible() || label->text().isEmpty())
                        continue;
                    textWidth = std::max(textWidth, label->width());
                    const QList<int> starts = lineStarts(label);
                    EXPECT_FALSE(starts.isEmpty()) << "no laid-out text in " << name;
                    for (int start : starts.mid(1))
                        if (!isWordBoundary(label->text(), start))
                            broken << label->text().left(start) + " / " + label->text().mid(start);
                }
                QTest::keyClick(box, Qt::Key_Escape);
            });
            Lang::setZh(false);
            const std::string what = alert.message.toStdString();
            EXPECT_GE(textWidth, 420) << what;
            EXPECT_GE(boxWidth, textWidth) << what;
            EXPECT_TRUE(broken.isEmpty()) << broken.join(QLatin1String(" | ")).toStdString();
        }
    }
}

// The AI server settings stay within reach while a server answers: from the File menu and from
// the AI section beside its naming controls.
#include "ai/ai_name.h"
#include "common/ai_server_dialog.h"
#include "fake_model_server.h"
#include "platform/settings.h"
#include "shell_fixture.h"
#include "test_support.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <gtest/gtest.h>

namespace {

bool shown(QWidget* root, const char* name)
{
    auto* w = root->findChild<QWidget*>(name);
    return w && w->isVisible();
}

// Waits for a probe of the current settings, started by reading on the window's thread.
bool probed()
{
    return QTest::qWaitFor(
        [] {
            AIName::availability();
            return AIName::availabilityCache().fresh().has_value();
        },
        5000);
}

}  // namespace

TEST(AIServerSettings, OpenFromTheFileMenuWhileAServerAnswersInBothLanguages)
{
    FakeModelServer server(FakeModelServer::answering([](const FakeRequest&) { return QString("x"); }));
    ShellFixture f;
    ModelServerConfig config = ModelServerConfig::load(f.store->settings());
    config.address = server.address();
    config.save(f.store->settings());
    AIName::setServerConfig(config);
    ASSERT_TRUE(probed());
    ASSERT_EQ(AIName::availability(), AIName::Availability::available);
    f.window->show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return shown(f.window.get(), "aiControls"); }, 30000));
    EXPECT_TRUE(shown(f.window.get(), "aiServerSettings"));

    for (bool zh : {false, true}) {
        f.store->setLangZh(zh);
        QAction* item = ui::menuAction(f.window->fileMenu(), zh ? "AI 服务设置…" : "AI Server Settings…");
        ASSERT_NE(item, nullptr) << zh;
        item->trigger();
        QPointer<AIServerDialog> dialog = f.window->findChild<AIServerDialog*>();
        ASSERT_NE(dialog, nullptr) << zh;
        EXPECT_TRUE(dialog->isVisible());
        EXPECT_EQ(dialog->windowTitle(), zh ? "AI 服务设置" : "AI Server Settings");
        EXPECT_NE(ui::findByText<QCheckBox>(dialog, zh ? "使用语言模型服务" : "Use a language model server"), nullptr);
        EXPECT_TRUE(dialog->enabledBox()->isChecked());
        EXPECT_EQ(dialog->addressField()->text(), server.address());
        dialog->reject();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(dialog.isNull());
    }

    // The model can be changed while the server answers; a model the server lacks is then named,
    // and the way back to the settings stays beside the message.
    f.store->setLangZh(false);
    ui::menuAction(f.window->fileMenu(), "AI Server Settings…")->trigger();
    auto* dialog = f.window->findChild<AIServerDialog*>();
    ASSERT_NE(dialog, nullptr);
    dialog->modelField()->setText("other-model");
    dialog->accept();
    EXPECT_TRUE(f.dialogs.alerts.isEmpty());  // a local address is not asked about
    EXPECT_EQ(ModelServerConfig::load(f.store->settings()).model, "other-model");
    ASSERT_TRUE(probed());
    ASSERT_TRUE(QTest::qWaitFor([&] { return shown(f.window.get(), "aiUnavailable"); }, 30000));
    EXPECT_FALSE(shown(f.window.get(), "aiControls"));
    EXPECT_EQ(f.window->findChild<QLabel*>("aiUnavailable")->text(),
              "AI unavailable: the server at " + server.address()
                  + " has no model named “other-model”. Choose another in AI Server Settings…");
    EXPECT_TRUE(shown(f.window.get(), "aiServerSettings"));
    AIName::setServerConfig(ModelServerConfig{});
}

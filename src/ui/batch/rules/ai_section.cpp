/*
 * Builds the AI Rename section of the rules panel and keeps it in step with the Store through
 * closures registered with RuleControls::onSync, each of which rereads Store or probe state
 * whenever syncAll runs. The title row holds an indeterminate busy indicator with a Stop button,
 * and a link to the server settings. Below it, an explanation and a fallback Use AI names switch
 * appear when the probe reports the model unavailable, and the naming controls appear when it is
 * available. Those controls are built only after the first paint. The probe and the naming run can
 * be replaced through setServices.
 */
#include "ai_section.h"

#include "ai/ai_name.h"
#include "ai/ai_naming_runner.h"
#include "common/ai_server_dialog.h"
#include "common/first_paint.h"
#include "common/icons.h"
#include "files/item_bookkeeping.h"
#include "platform/lang.h"
#include "root/store.h"
#include "rules_style.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

AISection::AISection(RuleControls& bound, Dialogs& dialogs, QWidget* parent)
    : QWidget(parent), m_c(bound), m_dialogs(dialogs)
{
    // w is the context object of the availability connection at the end, so that connection ends
    // when the section is destroyed.
    QWidget* w = this;
    auto* layout = new QVBoxLayout(w);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);

    auto* icon = new QLabel;
    icon->setPixmap(symbolIcon("sparkles").pixmap(14, 14));
    auto* title = new QLabel;
    QFont medium = title->font();
    medium.setWeight(QFont::Medium);
    title->setFont(medium);
    m_c.tr().bindText(title, "AI Rename", "AI 重命名");

    auto* progress = new QWidget;
    progress->setObjectName("aiProgressGroup");
    auto* progressRow = new QHBoxLayout(progress);
    progressRow->setContentsMargins(0, 0, 0, 0);
    auto* progressText = new QLabel;
    progressText->setFont(captionFont());
    setSecondary(progressText);
    auto* spinner = new QProgressBar;
    // A range of 0 to 0 turns the bar into an indeterminate busy indicator instead of a
    // percentage.
    spinner->setRange(0, 0);
    spinner->setTextVisible(false);
    spinner->setMaximumSize(40, 10);
    auto* stop = new QPushButton;
    stop->setObjectName("aiStop");
    connect(stop, &QPushButton::clicked, this, &AISection::stop);
    progressRow->addWidget(progressText);
    progressRow->addWidget(spinner);
    progressRow->addWidget(stop);
    // The progress group is visible only while aiBusy is set, and its text is whatever progress
    // string the Store currently holds.
    m_c.onSync([this, progress, progressText, stop] {
        const Activity& a = m_c.store().activity();
        progress->setVisible(a.aiBusy);
        progressText->setText(a.aiProgress);
        // Pressed, until the run has ended.
        const bool stopping = a.aiBusy && a.aiStopRequested;
        // For example, aiBusy and aiStopRequested both true give a disabled Stopping… button. Once
        // aiBusy turns false the button reads Stop and is enabled again, even if the request flag
        // is still set.
        stop->setText(stopping ? L("Stopping…", "正在停止…") : L("Stop", "停止"));
        stop->setEnabled(!stopping);
    });

    auto* settings = new QPushButton;
    settings->setObjectName("aiServerSettings");
    settings->setFlat(true);
    settings->setCursor(Qt::PointingHandCursor);
    settings->setFont(caption2Font());
    settings->setStyleSheet(QStringLiteral("QPushButton { color: palette(link); border: none; padding: 0; }"));
    m_c.tr().bindText(settings, "AI Server Settings…", "AI 服务设置…");
    connect(settings, &QPushButton::clicked, this, &AISection::openServerSettings);
    auto* titleRow = new QHBoxLayout;
    titleRow->addWidget(icon);
    titleRow->addWidget(title);
    titleRow->addStretch(1);
    titleRow->addWidget(progress);
    titleRow->addWidget(settings);
    layout->addLayout(titleRow);

    auto* message = new QLabel;
    message->setObjectName("aiUnavailable");
    message->setWordWrap(true);
    message->setFont(captionFont());
    setWarningColour(message);
    layout->addWidget(message);

    // AI names already stored keep driving the preview while the server is away: their switch
    // stays within reach.
    QCheckBox* inUse = m_c.checkBox(m_c.section(&NameSections::useAIName), "Use AI names", "使用 AI 名称", true);
    inUse->setObjectName("aiInUseWhileUnavailable");
    layout->addWidget(inUse);

    // The naming controls show only once the model answers, which it cannot before the first
    // frame: they are built after it.
    auto* controls = new QWidget;
    auto* controlsLayout = new QVBoxLayout(controls);
    controlsLayout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(controls);
    // After adding the controls, syncAll runs every syncer, including those buildControls just
    // added. This sets the enabled state and visibility of the new widgets at once instead of at
    // the next store change.
    FirstPaint::defer(this, [this, controlsLayout] {
        controlsLayout->addWidget(m_c.guarded(buildControls()));
        m_c.syncAll();
    });
    // Availability is asked of m_services on every sync, so a probe supplied through setServices
    // takes effect at the next syncAll.
    m_c.onSync([this, message, controls, inUse] {
        const AIName::Probe probe = m_services.availability();
        const bool available = probe.state == AIName::Availability::available;
        message->setVisible(!available);
        message->setText(AIName::unavailableMessage(probe));
        // Left out, not disabled, while the model can't answer.
        controls->setVisible(available);
        // The fallback switch shows only while the model is unavailable and AI names are on. If it
        // is switched off here, it disappears at the next sync.
        inUse->setVisible(!available && m_c.store().sections().useAIName);
    });
    // A probe started by a screen reports back here.
    connect(&AIName::AvailabilityNotifier::instance(), &AIName::AvailabilityNotifier::availabilityChanged, w,
            [this] { m_c.syncAll(); });
}

void AISection::stop()
{
    // This always goes to the Store's runner, even when a replacement run was supplied through
    // setServices.
    m_c.store().aiRunner().stop();
}

void AISection::openServerSettings()
{
    AIServerDialog::openOver(this, m_c.store(), m_dialogs);
}

QWidget* AISection::buildControls()
{
    auto* w = new QWidget;
    w->setObjectName("aiControls");
    auto* layout = new QVBoxLayout(w);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);

    auto* suggest = new QPushButton(symbolIcon("wand.and.stars"), {});
    suggest->setObjectName("aiSuggestAll");
    m_c.tr().bindText(suggest, "Suggest names for all", "为全部生成名称");
    connect(suggest, &QPushButton::clicked, this, &AISection::startNaming);
    // Suggest is enabled only when at least one item is listed and no AI run is busy.
    m_c.onSync(
        [this, suggest] { suggest->setEnabled(!m_c.store().items().isEmpty() && !m_c.store().activity().aiBusy); });
    // This checkbox and the fallback one in the constructor edit the same useAIName field. Each
    // follows the Store through its own syncer.
    layout->addWidget(
        row({suggest, m_c.checkBox(m_c.section(&NameSections::useAIName), "Use AI names", "使用 AI 名称", true)}));

    auto* langLabel = new QLabel;
    m_c.tr().bindText(langLabel, "Name language", "命名语言");
    langLabel->setFont(captionFont());
    setSecondary(langLabel);
    // The get/set pair holds a reference to the Store, which must outlive the picker.
    const RuleControls::Field<NameLang> lang{[&store = m_c.store()] { return store.sections().aiLang; },
                                             [&store = m_c.store()](const NameLang& l) { store.setAiLang(l); }};
    const auto langs = allCases<NameLang>();
    layout->addWidget(row({langLabel, m_c.enumPicker(lang, QList<NameLang>(langs.begin(), langs.end()), 170)}));

    auto* checkLabel = new QLabel;
    m_c.tr().bindText(checkLabel, "Check rows to apply:", "勾选要应用的文件：");
    checkLabel->setFont(caption2Font());
    setSecondary(checkLabel);
    // Each link button passes its fixed flag to setUseAIForNamedItems: true for All, false for
    // None.
    auto linkButton = [this](const char* en, const char* zh, bool on) {
        auto* b = new QPushButton;
        b->setFlat(true);
        b->setCursor(Qt::PointingHandCursor);
        b->setFont(caption2Font());
        b->setStyleSheet(QStringLiteral("QPushButton { color: palette(link); border: none; padding: 0; }"));
        m_c.tr().bindText(b, en, zh);
        connect(b, &QPushButton::clicked, this, [this, on] { m_c.store().bookkeeping().setUseAIForNamedItems(on); });
        return b;
    };
    QWidget* checkRow = row({checkLabel, linkButton("All", "全选", true), linkButton("None", "全不选", false)}, 8);
    checkRow->setObjectName("aiCheckRows");
    // The All/None row shows only when AI names are on and at least one item already has an AI
    // name.
    m_c.onSync([this, checkRow] {
        checkRow->setVisible(m_c.store().sections().useAIName && m_c.store().bookkeeping().aiNamedItemCount() > 0);
    });
    layout->addWidget(checkRow);

    // Where the names come from: the server of the settings, on this computer or elsewhere.
    const auto origin = [] {
        const QString address = AIName::serverConfig().address.trimmed();
        return L(QStringLiteral("From the model server at %1, using each file's content (text & PDF). Rules below "
                                "still apply."),
                 QStringLiteral("由 %1 上的模型服务根据每个文件内容生成（文本与 PDF）。下方规则仍会叠加。"))
            .arg(address);
    };
    QLabel* help = m_c.smallHelp(origin);
    help->setObjectName("aiOrigin");
    m_c.onSync([help, origin] { help->setText(origin()); });
    layout->addWidget(help);
    return w;
}

void AISection::startNaming()
{
    // A runNaming supplied through setServices replaces the Store's runner. An empty one falls
    // back to it.
    if (m_services.runNaming)
        m_services.runNaming();
    else
        m_c.store().aiRunner().run();
}

void AISection::setServices(Services services)
{
    // The availability syncer calls this function unconditionally, so an empty one is replaced
    // with AIName::status before it is stored.
    if (!services.availability)
        services.availability = [] { return AIName::status(); };
    m_services = std::move(services);
    m_c.syncAll();
}

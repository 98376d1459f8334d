/*
 * Builds the Smart Rename action row: Recognize, Clear, Teach, Apply Rename, a progress bar with a
 * counter, and right-aligned Variants, Copy All and Email buttons. Clicks go to the store's
 * SmartRenameRun or its hand-off object. The teach button gets no handler here. refresh derives
 * each button's enabled or visible state from the run's progress and the smart settings. It runs
 * again on language, preset, progress and smart-setting changes, so the row follows the store
 * without polling.
 */
#include "smartrename/smart_rename_toolbar.h"

#include "common/icons.h"
#include "common/lang_binder.h"
#include "platform/lang.h"
#include "root/store.h"
#include "smartrename/smart_rename_handoff.h"
#include "smartrename/smart_rename_run.h"
#include "smartrename/smart_rename_widgets.h"
#include "smartrename/variants_menu.h"

#include <QClipboard>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>

SmartRenameToolbar::SmartRenameToolbar(Store& store, QWidget* parent) : QWidget(parent), m_store(store)
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    m_recognize = new QPushButton(symbolIcon("wand.and.stars"), {}, this);
    m_recognize->setObjectName("recognizeButton");
    m_recognize->setDefault(true);
    m_progressBar = new QProgressBar(this);
    m_progressBar->setFixedWidth(80);
    m_progressBar->setTextVisible(false);
    m_progressLabel = new QLabel(this);
    m_progressLabel->setObjectName("progressLabel");
    // Uses a fixed-width font so every digit has the same width and the counter does not jitter
    // while it counts.
    QFont digits = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    digits.setPointSizeF(font().pointSizeF() * 0.85);
    m_progressLabel->setFont(digits);
    // A disabled label draws with the disabled palette, which dims the counter text.
    m_progressLabel->setEnabled(false);
    m_clear = new QPushButton(this);
    m_clear->setObjectName("clearButton");
    m_teach = new QPushButton(symbolIcon("text.badge.plus"), {}, this);
    m_teach->setObjectName("teachButton");
    m_applyRename = new QPushButton(symbolIcon("checkmark.seal.fill"), {}, this);
    m_applyRename->setObjectName("applyRenameButton");
    m_applyRename->setStyleSheet("QPushButton { color: #1E8E3E; font-weight: bold; }");
    m_variants = new QPushButton(symbolIcon("rectangle.stack"), {}, this);
    m_variants->setObjectName("variantsButton");
    m_variants->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // The menu starts empty and is filled on every aboutToShow, so it always lists the current
    // variants and presets.
    auto* variantsMenu = new QMenu(m_variants);
    m_variants->setMenu(variantsMenu);
    m_copyAll = new QPushButton(symbolIcon("doc.on.doc"), {}, this);
    m_copyAll->setObjectName("copyAllButton");
    m_generateEmail = new QPushButton(symbolIcon("envelope"), {}, this);
    m_generateEmail->setObjectName("generateEmailButton");
    for (QWidget* w : {static_cast<QWidget*>(m_recognize), static_cast<QWidget*>(m_progressBar),
                       static_cast<QWidget*>(m_progressLabel), static_cast<QWidget*>(m_clear),
                       static_cast<QWidget*>(m_teach), static_cast<QWidget*>(m_applyRename)})
        row->addWidget(w);
    row->addStretch(1);
    row->addWidget(m_variants);
    row->addWidget(m_copyAll);
    row->addWidget(m_generateEmail);

    LangBinder tr(store);
    tr.bindText(m_recognize, "Recognize", "识别");
    tr.bindText(m_clear, "Clear", "清空");
    tr.bindText(m_copyAll, "Copy All Results", "复制全部结果");
    tr.bindText(m_teach, "Teach Word Split", "教一个词的拆分");
    tr.bindText(m_applyRename, "Apply Rename", "应用重命名");
    tr.bindToolTip(m_applyRename, "Renames the real files on disk for every row loaded from Use Loaded Files.",
                   "对每一行来自「使用已加载文件」的行，真正重命名磁盘上的文件。");
    tr.bindText(m_variants, "Variants", "变体");
    tr.bindText(m_generateEmail, "Generate Email", "生成邮件");
    // The progress label text is built with L() rather than bound, so it must be rebuilt when the
    // language changes.
    tr.bind(this, [this] { refresh(); });

    SmartRenameRun& run = store.smartRun();
    connect(m_recognize, &QPushButton::clicked, &run, &SmartRenameRun::recognize);
    connect(m_clear, &QPushButton::clicked, &run, &SmartRenameRun::clear);
    connect(m_copyAll, &QPushButton::clicked, this, &SmartRenameToolbar::copyAllResults);
    connect(m_applyRename, &QPushButton::clicked, this, [this] { m_store.smartHandOff().applyRename(); });
    // Uses emailAfterClick so that the hand-off runs after this click has finished being
    // delivered.
    connect(m_generateEmail, &QPushButton::clicked, this, [this] { emailAfterClick(m_store); });
    connect(variantsMenu, &QMenu::aboutToShow, this,
            [this, variantsMenu] { fillToolbarVariantsMenu(variantsMenu, m_store); });
    connect(&store, &Store::presetsChanged, this, &SmartRenameToolbar::refresh);
    connect(&run, &SmartRenameRun::progressChanged, this, &SmartRenameToolbar::refresh);
    connect(&store, &Store::smartChanged, this, &SmartRenameToolbar::refresh);
}

void SmartRenameToolbar::refresh()
{
    const auto& progress = m_store.smartRun().progress();
    const SmartSettings& s = m_store.smart();
    // A set progress value means a run is under way. Recognize stays disabled until it finishes.
    m_recognize->setEnabled(!progress);
    // Clear is enabled only when idle and when there is input text or at least one result row to
    // remove.
    m_clear->setEnabled(!progress && (!s.smartRenameInputText.isEmpty() || !s.smartRenameRows.isEmpty()));
    const bool anyRows = !s.smartRenameRows.isEmpty();
    m_copyAll->setVisible(anyRows);
    m_generateEmail->setVisible(anyRows);
    m_variants->setVisible(anyRows && hasVariantsToOffer(m_store));
    // Apply Rename appears only when at least one row came from a loaded file, which is when
    // sourceItem is set.
    m_applyRename->setVisible(std::any_of(s.smartRenameRows.cbegin(), s.smartRenameRows.cend(),
                                          [](const SmartRenameRow& r) { return r.sourceItem.has_value(); }));
    m_progressBar->setVisible(progress.has_value());
    m_progressLabel->setVisible(progress.has_value());
    if (!progress)
        return;
    // progress holds done and total. For example, 3 of 10 gives a bar range of 0..10, a value of 3
    // and the label "Recognizing 3 / 10".
    m_progressBar->setRange(0, progress->second);
    m_progressBar->setValue(progress->first);
    m_progressLabel->setText(L("Recognizing ", "识别中 ") + QString::number(progress->first) + " / "
                             + QString::number(progress->second));
}

void SmartRenameToolbar::copyAllResults()
{
    QClipboard* clipboard = QGuiApplication::clipboard();
    clipboard->clear();
    clipboard->setText(m_store.smartHandOff().allResultsText());
}

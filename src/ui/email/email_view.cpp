/*
 * The email tab page: a scrolling column that stacks the template row, the template editor, a
 * divider, the sources view, the Generate and Clear buttons and the results view, all built on one
 * Store. Building the page calls enter() on the EmailTab before any child exists. Each
 * Store::emailChanged first takes any pending email contexts, then calls refresh(). refresh()
 * pushes the tab state into each child in order and sets both buttons from canGenerate() and
 * canClear().
 */
#include "email/email_view.h"

#include "common/icons.h"
#include "common/lang_binder.h"
#include "common/wheel_focus.h"
#include "email/email_results_view.h"
#include "email/email_tab.h"
#include "email/email_template_editor.h"
#include "email/email_template_row.h"
#include "root/store.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

EmailView::EmailView(Store& store, Dialogs& dialogs, Clipboard& clipboard, QWidget* parent)
    : QWidget(parent), m_store(store)
{
    // The tab is entered before the children are built, so their first refresh reads the entered
    // state.
    store.emailTab().enter();

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea(this);
    scroll->setObjectName("emailScroll");
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    // With the bar always shown, the content width does not jump when the results grow past the
    // viewport.
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    outer->addWidget(scroll);

    auto* content = new QWidget(scroll);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(14);
    // Together with the closing stretch, this packs the sections against the top-left corner
    // instead of spreading them out.
    column->setAlignment(Qt::AlignTop | Qt::AlignLeft);

    m_row = new EmailTemplateRow(store, dialogs, content);
    m_editor = new EmailTemplateEditor(store, content);
    auto* divider = new QFrame(content);
    divider->setFrameShape(QFrame::HLine);
    divider->setFrameShadow(QFrame::Sunken);
    m_sources = new EmailSourcesView(store, content);

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(10);
    m_generate = new QPushButton(symbolIcon(QStringLiteral("wand.and.stars")), QString(), content);
    m_generate->setObjectName("generateButton");
    m_generate->setDefault(true);
    m_clear = new QPushButton(content);
    m_clear->setObjectName("clearButton");
    buttons->addWidget(m_generate);
    buttons->addWidget(m_clear);
    buttons->addStretch(1);

    m_results = new EmailResultsView(store, clipboard, content);

    column->addWidget(m_row);
    column->addWidget(m_editor);
    column->addWidget(divider);
    column->addWidget(m_sources);
    column->addLayout(buttons);
    column->addWidget(m_results);
    column->addStretch(1);
    // The content is set only after every section is added, and the column sizes to them because
    // the scroll area is resizable.
    scroll->setWidget(content);
    // The tab scrolls: the wheel must not change the template picker it passes over.
    takeWheelOnlyWithFocus(content);

    LangBinder tr(store);
    tr.bindText(m_generate, "Generate", "生成");
    tr.bindText(m_clear, "Clear", "清空");

    EmailTab& tab = store.emailTab();
    connect(m_generate, &QPushButton::clicked, this, [&tab] { tab.generate(); });
    connect(m_clear, &QPushButton::clicked, this, [&tab] { tab.clearResults(); });
    connect(&store, &Store::emailChanged, this, [this, &tab] {
        // A hand-over while the tab is shown is taken at once.
        if (m_store.email().pendingEmailContexts)
            tab.takePendingContexts();
        // The refresh runs after the contexts are taken, so the sources and buttons already
        // reflect them.
        refresh();
    });
    refresh();
}

void EmailView::refresh()
{
    EmailTab& tab = m_store.emailTab();
    m_row->refresh();
    // The editor is shown only while it is toggled on and the tab has a template binding.
    m_editor->setVisible(tab.state().showEditor && tab.templateBinding().has_value());
    // isVisibleTo checks visibility relative to this view, so the editor is refreshed even while
    // the whole page is hidden, and a hidden editor is skipped.
    if (m_editor->isVisibleTo(this))
        m_editor->refresh();
    m_sources->refresh();
    m_generate->setEnabled(tab.canGenerate());
    m_clear->setEnabled(tab.canClear());
    m_results->refresh();
}

/*
 * Applies two-language texts to widgets and applies them again whenever the Store switches
 * language. bind runs the relabel callback once at once, then listens to the Store's prefsChanged
 * signal. It keeps the last language it saw and runs the callback again only when that language
 * has changed. bindText and bindToolTip are bind with a callback that sets a widget's text or its
 * tooltip from L(en, zh).
 */
#include "lang_binder.h"

#include "platform/lang.h"
#include "root/store.h"

#include <QAbstractButton>
#include <QAction>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <memory>

void LangBinder::bind(QObject* context, std::function<void()> relabel) const
{
    relabel();
    // prefsChanged also carries mode switches and feature flags: relabel only on a real switch.
    auto last = std::make_shared<bool>(m_store.langZh());
    Store* store = &m_store;
    // context is the receiver, so Qt drops the connection when context is destroyed, and the
    // callback never runs against a deleted widget.
    QObject::connect(store, &Store::prefsChanged, context, [store, last, relabel = std::move(relabel)] {
        if (store->langZh() == *last)
            return;
        *last = store->langZh();
        relabel();
    });
}

QString literalAmpersands(QString text)
{
    return text.replace(u'&', QStringLiteral("&&"));
}

void setVisibleText(QObject* target, const QString& text)
{
    if (auto* b = qobject_cast<QAbstractButton*>(target))
        b->setText(literalAmpersands(text));
    else if (auto* l = qobject_cast<QLabel*>(target))
        l->setText(text);
    else if (auto* a = qobject_cast<QAction*>(target))
        a->setText(literalAmpersands(text));
    else if (auto* m = qobject_cast<QMenu*>(target))
        m->setTitle(literalAmpersands(text));
    else if (auto* g = qobject_cast<QGroupBox*>(target))
        g->setTitle(literalAmpersands(text));
    else if (auto* e = qobject_cast<QLineEdit*>(target))
        e->setPlaceholderText(text);
    else
        qWarning("setVisibleText: unsupported target %s", target->metaObject()->className());
}

void LangBinder::bindText(QObject* target, const char* en, const char* zh) const
{
    // en and zh are kept as raw pointers and read again on every switch, so they must outlive the
    // target; string literals do.
    bind(target, [target, en, zh] { setVisibleText(target, L(en, zh)); });
}

void LangBinder::bindToolTip(QWidget* target, const char* en, const char* zh) const
{
    bind(target, [target, en, zh] { target->setToolTip(L(en, zh)); });
}

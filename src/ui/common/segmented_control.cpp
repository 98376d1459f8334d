/*
 * Lays out checkable tool buttons side by side as one control in which at most one button is
 * checked. Each button carries an int tag in a dynamic property. A click checks that button,
 * unchecks the others and emits activated with the tag. setCurrentTag with a tag that no button
 * has leaves them all unchecked, and currentTag then returns -1.
 */
#include "segmented_control.h"

#include "lang_binder.h"

#include <QHBoxLayout>
#include <QToolButton>

namespace {
const char* kTag = "segmentTag";
}  // namespace

SegmentedControl::SegmentedControl(QWidget* parent) : QWidget(parent), m_layout(new QHBoxLayout(this))
{
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
}

QToolButton* SegmentedControl::addSegment(const QString& text, int tag)
{
    auto* b = new QToolButton(this);
    b->setText(literalAmpersands(text));
    b->setCheckable(true);
    b->setAutoRaise(false);
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // The tag is stored on the button itself, so the click handler and the lookups below need no
    // separate table.
    b->setProperty(kTag, tag);
    // Exclusivity is kept by hand: QButtonGroup's exclusive mode cannot show "none".
    connect(b, &QToolButton::clicked, this, [this, b] { onClicked(b); });
    m_layout->addWidget(b);
    m_buttons.append(b);
    return b;
}

int SegmentedControl::currentTag() const
{
    // If several buttons share a tag, the first checked one in insertion order decides the result.
    for (QToolButton* b : m_buttons)
        if (b->isChecked())
            return b->property(kTag).toInt();
    return -1;
}

void SegmentedControl::setCurrentTag(int tag)
{
    for (QToolButton* b : m_buttons)
        b->setChecked(b->property(kTag).toInt() == tag);
}

void SegmentedControl::onClicked(QToolButton* button)
{
    const int tag = button->property(kTag).toInt();
    setCurrentTag(tag);  // a click on the checked segment keeps it checked
    emit activated(tag);
}

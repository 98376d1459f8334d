/*
 * Shows the naming-preset styles as a row of draggable chips in the order stored in the store, and
 * marks the chip for the current section style as selected. rebuild recreates the chips only when
 * the stored order differs from the order on screen; otherwise it only calls restyle, which also
 * runs on every sections change. A click on a chip goes to selectStyle. A drop onto a chip goes to
 * moveStyle, which writes a new order to the store, and the store's smartChanged signal then
 * rebuilds the row.
 */
#include "smart_rename_style_picker.h"

#include "common/internal_drags.h"
#include "preview/name_preview.h"
#include "root/store.h"

#include <QHBoxLayout>

SmartRenameStylePicker::SmartRenameStylePicker(Store& store, bool isDisabled, QWidget* parent)
    : QWidget(parent), m_store(store), m_disabled(isDisabled), m_layout(new QHBoxLayout(this))
{
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(4);
    setEnabled(!isDisabled);
    rebuild();
    connect(&m_store, &Store::smartChanged, this, &SmartRenameStylePicker::rebuild);
    connect(&m_store, &Store::sectionsChanged, this, &SmartRenameStylePicker::restyle);
}

void SmartRenameStylePicker::rebuild()
{
    const QList<SmartRenameStyle>& order = m_store.smart().smartRenameStyleOrder;
    // An unchanged order only needs restyling. An empty chip list forces a build, so the first
    // call always creates the chips.
    if (order == m_shownOrder && !m_chips.isEmpty()) {
        restyle();
        return;
    }
    // A drop on a chip rebuilds the row from inside that chip's handler: delete later.
    for (StyleChip* chip : std::as_const(m_chips)) {
        chip->hide();
        chip->deleteLater();
    }
    m_chips.clear();
    // Removes every layout item, including both stretches from the previous build. The chip
    // widgets were already scheduled for deletion above, so only the layout items are deleted
    // here.
    while (QLayoutItem* item = m_layout->takeAt(0))
        delete item;
    // Equal stretches on both sides keep the chips centred in the row.
    m_layout->addStretch(1);
    for (SmartRenameStyle style : order) {
        auto* chip = new StyleChip(style, this);
        m_layout->addWidget(chip);
        chip->show();
        m_chips.append(chip);
    }
    m_layout->addStretch(1);
    m_shownOrder = order;
    restyle();
}

void SmartRenameStylePicker::restyle()
{
    for (StyleChip* chip : std::as_const(m_chips))
        chip->setSelected(chip->style() == m_store.sections().smartRenameStyle);
}

void SmartRenameStylePicker::selectStyle(SmartRenameStyle style)
{
    m_store.editSections([&](NameSections& s) { s.smartRenameStyle = style; });
    m_store.preview().dropSmartFixes();
}

bool SmartRenameStylePicker::moveStyle(const QStringList& dropped, SmartRenameStyle target)
{
    if (dropped.isEmpty())
        return false;
    // Only the first dropped string counts. Text that names no style rejects the drop.
    const std::optional<SmartRenameStyle> style = lookupRawValue<SmartRenameStyle>(dropped.first());
    if (!style)
        return false;
    QList<SmartRenameStyle> order = m_store.smart().smartRenameStyleOrder;
    const qsizetype from = order.indexOf(*style);
    const qsizetype to = order.indexOf(target);
    // A negative index means the dragged style or the target is not in the stored order. from ==
    // to is a drop onto itself. Example: order [a, b, c] with c dropped on a gives from 2 and to
    // 0, and move yields [c, a, b].
    if (from < 0 || to < 0 || from == to)
        return false;
    order.move(from, to);
    m_store.setSmartRenameStyleOrder(order);
    return true;
}

StyleChip::StyleChip(SmartRenameStyle style, SmartRenameStylePicker* picker)
    : DragChip(rawValue(style), InternalDrag::styleChip, rawValue(style), picker), m_style(style)
{
    setOnClick([picker, style] { picker->selectStyle(style); });
    setOnDrop([picker, style](const QStringList& dropped) { return picker->moveStyle(dropped, style); });
}

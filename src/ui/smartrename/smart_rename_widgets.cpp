/*
 * Creates the widgets the Smart Rename screens share: captions and headings with scaled-down
 * fonts, flat link-style buttons, and sunken dividers, coloured through palette roles.
 * emailAfterClick queues the email hand-off on the store instead of running it inside the current
 * click.
 */
#include "smartrename/smart_rename_widgets.h"

#include "root/store.h"
#include "smartrename/smart_rename_handoff.h"

#include <QFrame>
#include <QLabel>
#include <QPushButton>

QLabel* smartCaption(QWidget* parent, const QString& objectName, bool smaller)
{
    auto* label = new QLabel(parent);
    label->setObjectName(objectName);
    QFont f = label->font();
    // Scales the label's own font. For example, 12 pt becomes 10.2 pt, or 9 pt for the smaller
    // caption.
    f.setPointSizeF(f.pointSizeF() * (smaller ? 0.75 : 0.85));
    label->setFont(f);
    label->setStyleSheet("color: palette(mid);");
    return label;
}

QLabel* smartHeading(QWidget* parent, const QString& objectName)
{
    auto* label = new QLabel(parent);
    label->setObjectName(objectName);
    QFont f = label->font();
    f.setPointSizeF(f.pointSizeF() * 0.85);
    f.setBold(true);
    label->setFont(f);
    return label;
}

QPushButton* smartLinkButton(QWidget* parent, const QString& objectName)
{
    auto* button = new QPushButton(parent);
    button->setObjectName(objectName);
    button->setFlat(true);
    button->setCursor(Qt::PointingHandCursor);
    QFont f = button->font();
    f.setPointSizeF(f.pointSizeF() * 0.85);
    button->setFont(f);
    button->setStyleSheet("QPushButton { color: palette(link); border: none; padding: 0 2px; }"
                          "QPushButton:disabled { color: palette(mid); }");
    return button;
}

QFrame* smartDivider(QWidget* parent)
{
    auto* line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    return line;
}

void emailAfterClick(Store& store, std::optional<QUuid> rowId)
{
    // Queued on the store, so it runs from the event loop after the click returns. The lambda
    // captures only the store and a copy of rowId, never the calling widget.
    QMetaObject::invokeMethod(
        &store,
        [&store, rowId] {
            // With a row id only that row is handed off; without one, every row is.
            if (rowId)
                store.smartHandOff().generateEmailForRow(*rowId);
            else
                store.smartHandOff().generateEmail();
        },
        Qt::QueuedConnection);
}

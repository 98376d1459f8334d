/*
 * Paints a result row's marks as a left-to-right strip of coloured text, with badges on a rounded
 * tinted box, and sizes the cell to fit. Both paint and sizeHint take the row's marks from the
 * model's markList and measure them with the same reduced font and padding constants, so the hint
 * matches what is drawn.
 */
#include "smartrename/smart_rename_marks_delegate.h"

#include "smartrename/smart_rename_results_model.h"

#include <QApplication>
#include <QPainter>
#include <QPainterPath>

namespace {
// Padding inside a badge horizontally and vertically, the gap between marks, and the margin around
// the strip, all in pixels.
constexpr int kPadX = 6, kPadY = 2, kGap = 4, kMargin = 4;

QFont badgeFont(QFont f)
{
    // 75% of the given size, never below 6pt: 10pt gives 7.5pt, 7pt gives 6pt instead of 5.25pt.
    f.setPointSizeF(std::max(6.0, f.pointSizeF() * 0.75));
    return f;
}

int markWidth(const QFontMetrics& fm, const SmartRenameResultsModel::Mark& mark)
{
    // A bare mark takes only its text advance; a badge adds kPadX on each side, so 40px of text
    // gives 52px.
    return fm.horizontalAdvance(mark.text) + (mark.badge ? 2 * kPadX : 0);
}
}  // namespace

SmartRenameMarksDelegate::SmartRenameMarksDelegate(const SmartRenameResultsModel& model, QObject* parent)
    : QStyledItemDelegate(parent), m_model(model)
{}

void SmartRenameMarksDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                     const QModelIndex& index) const
{
    // Draws the standard item background and selection with the text removed, so the style does
    // not also paint the display text under the marks.
    QStyleOptionViewItem background = option;
    initStyleOption(&background, index);
    background.text.clear();
    const QWidget* widget = option.widget;
    QStyle* style = widget ? widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &background, painter, widget);

    const QFont font = badgeFont(option.font);
    const QFontMetrics fm(font);
    const int height = fm.height() + 2 * kPadY;
    int x = option.rect.left() + kMargin;
    const int top = option.rect.center().y() - height / 2;
    painter->save();
    painter->setFont(font);
    painter->setRenderHint(QPainter::Antialiasing);
    for (const SmartRenameResultsModel::Mark& mark : m_model.markList(index.row())) {
        const QRect box(x, top, markWidth(fm, mark), height);
        if (mark.badge) {
            QColor tint = mark.colour;
            tint.setAlphaF(0.18f);
            QPainterPath shape;
            shape.addRoundedRect(box, 4, 4);
            painter->fillPath(shape, tint);
        }
        painter->setPen(mark.colour);
        painter->drawText(box, Qt::AlignCenter, mark.text);
        // right() is left + width - 1, so the next mark starts width + kGap pixels after this one.
        x = box.right() + 1 + kGap;
    }
    painter->restore();
}

QSize SmartRenameMarksDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const QFontMetrics fm(badgeFont(option.font));
    int width = 2 * kMargin;
    const QList<SmartRenameResultsModel::Mark> marks = m_model.markList(index.row());
    for (const SmartRenameResultsModel::Mark& mark : marks)
        width += markWidth(fm, mark) + kGap;
    // A row without marks asks for no width; otherwise it asks for the margins plus each mark and
    // a trailing gap, e.g. marks of 52 and 12px give 8 + 56 + 16 = 80.
    return {marks.isEmpty() ? 0 : width, fm.height() + 2 * kPadY + 2 * kMargin};
}

/*
 * Paints each row of the batch list: the item's position, an optional AI checkbox, the file icon,
 * the old name above the new name, and a remove button. A single geometry computation places all
 * of these, and painting, height measurement, mouse hits and tooltips all use it, so clicks land
 * where things are drawn. The Store's wrapNames preference chooses between wrapped multi-line
 * names and single lines cut in the middle. Clicks on the painted buttons become removeClicked and
 * aiToggled signals instead of row selections.
 */
#include "batch_row_delegate.h"

#include "batch_list_model.h"
#include "common/icons.h"
#include "highlighted_name.h"
#include "platform/lang.h"
#include "root/store.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QTextLayout>
#include <QToolTip>
#include <cmath>

namespace {
// Pixel sizes of the row's parts, laid out left to right with kSpacing between them and kPad
// inside the row's edges.
constexpr int kPad = 4;
constexpr int kSpacing = 8;
constexpr int kNumberWidth = 26;
constexpr int kIconSize = 18;
constexpr int kCheckSize = 16;
constexpr int kRemoveSize = 16;

QFont captionFont(QFont f)
{
    // Two points smaller than the given font, but never below 6 points.
    f.setPointSizeF(std::max(6.0, f.pointSizeF() - 2));
    return f;
}
QFont newNameFont(QFont f)
{
    f.setWeight(QFont::Medium);
    return f;
}
QColor secondary(const QPalette& p)
{
    // The placeholder colour is used as the dimmed text colour for the number and the old name.
    return p.color(QPalette::PlaceholderText);
}

// Lays out text into width; returns its height. Without wrapping the caller elides first.
qreal layoutText(QTextLayout& layout, const QString& text, const QFont& font, int width, bool wrap)
{
    layout.setText(text);
    layout.setFont(font);
    QTextOption opt;
    opt.setWrapMode(wrap ? QTextOption::WrapAtWordBoundaryOrAnywhere : QTextOption::NoWrap);
    layout.setTextOption(opt);
    layout.beginLayout();
    qreal y = 0;
    // Lines are created until the text is used up, each placed directly below the last; with
    // NoWrap a name without line breaks takes one line.
    for (;;) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(width);
        line.setPosition(QPointF(0, y));
        y += line.height();
    }
    layout.endLayout();
    // The summed line heights are the block's height, used both to centre the two names and to
    // size wrapped rows.
    return y;
}

// The text as drawn on one line: cut in the middle when it doesn't fit.
QString fitted(const QString& text, const QFont& font, int width, bool wrap)
{
    return wrap ? text : QFontMetrics(font).elidedText(text, Qt::ElideMiddle, width);
}
}  // namespace

BatchRowDelegate::BatchRowDelegate(Store& store, QWidget* view)
    : QStyledItemDelegate(view), m_store(store), m_view(view), m_warning(symbolIcon("exclamationmark.triangle.fill")),
      m_remove(symbolIcon("xmark.circle.fill"))
{}

BatchRowDelegate::Geometry BatchRowDelegate::geometry(const QRect& row, bool showAI)
{
    // For a row at x = 0 and 400 wide without the checkbox, the inner rect spans x 4 to 395:
    // number 4 to 29, icon from 38, names from 64, remove button from 380, so names are max(20,
    // 380 - 4 - 8 - 64) = 304 wide.
    Geometry g;
    const QRect r = row.adjusted(kPad, kPad, -kPad, -kPad);
    // Square parts are centred vertically on the inner rect.
    auto centred = [&r](int x, int size) { return QRect(x, r.center().y() - size / 2, size, size); };
    int x = r.left();
    g.number = QRect(x, r.top(), kNumberWidth, r.height());
    x += kNumberWidth + kSpacing;
    if (showAI) {
        g.aiCheck = centred(x, kCheckSize);
        x += kCheckSize + kSpacing;
    }
    g.icon = centred(x, kIconSize);
    x += kIconSize + kSpacing;
    // The remove button is pinned to the right edge; the names take whatever is left between the
    // icon and it, but never less than 20 pixels.
    g.remove = centred(r.right() - kRemoveSize + 1, kRemoveSize);
    g.names = QRect(x, r.top(), std::max(20, g.remove.left() - 4 - kSpacing - x), r.height());
    return g;
}

int BatchRowDelegate::namesWidth(const QStyleOptionViewItem& option, bool showAI) const
{
    QRect row = option.rect;
    // The viewport's width replaces the option's width, so the wrapped height in sizeHint is
    // measured at the width the row will be painted with.
    if (auto* view = qobject_cast<QAbstractItemView*>(m_view))
        row.setWidth(view->viewport()->width());
    return geometry(row, showAI).names.width();
}

void BatchRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QStyleOptionViewItem opt = option;
    // The row's background, selection and alternating colour come from the style's item panel
    // before anything is drawn on top.
    initStyleOption(&opt, index);
    QStyle* style = opt.widget ? opt.widget->style() : QApplication::style();
    style->drawPrimitive(QStyle::PE_PanelItemViewItem, &opt, painter, opt.widget);

    const bool showAI = index.data(BatchListModel::ShowAIRole).toBool();
    const Geometry g = geometry(opt.rect, showAI);
    const bool wrap = m_store.prefs().wrapNames;
    const bool selected = opt.state & QStyle::State_Selected;
    const QPalette& pal = opt.palette;
    const QColor primary = pal.color(selected ? QPalette::HighlightedText : QPalette::Text);
    // When selected every text uses the highlighted text colour; otherwise the number and old name
    // are dimmed.
    const QColor dim = selected ? primary : secondary(pal);

    painter->save();
    painter->setFont(captionFont(opt.font));
    painter->setPen(dim);
    // The number is the store index plus one, so a filtered list still shows each file's place in
    // the whole list.
    painter->drawText(g.number, Qt::AlignRight | Qt::AlignVCenter,
                      QString::number(index.data(BatchListModel::StoreIndexRole).toInt() + 1));

    if (showAI) {
        QStyleOptionButton check;
        check.rect = g.aiCheck;
        check.state = QStyle::State_Enabled
                    | (index.data(BatchListModel::UseAIRole).toBool() ? QStyle::State_On : QStyle::State_Off);
        style->drawPrimitive(QStyle::PE_IndicatorCheckBox, &check, painter, opt.widget);
    }
    index.data(Qt::DecorationRole).value<QIcon>().paint(painter, g.icon);

    const QString oldName = index.data(BatchListModel::OldNameRole).toString();
    const QString newName = index.data(BatchListModel::NewNameRole).toString();
    const QString reason = index.data(BatchListModel::ConflictRole).toString();
    const QFont oldFont = opt.font;
    const QFont newFont = newNameFont(opt.font);
    const int width = g.names.width();

    QTextLayout oldLayout;
    const qreal oldHeight = layoutText(oldLayout, fitted(oldName, oldFont, width, wrap), oldFont, width, wrap);
    QTextLayout newLayout;
    int newX = g.names.left();
    QColor newColor = primary;
    // A conflicted new name is moved right by the caption font's height plus 4 pixels to make room
    // for the warning sign, and drawn in red.
    if (!reason.isEmpty()) {
        newX += QFontMetrics(captionFont(opt.font)).height() + 4;
        newColor = QColor(Qt::red);
    }
    const QString shown = fitted(newName, newFont, g.names.right() - newX, wrap);
    if (reason.isEmpty() && shown == newName) {
        // The highlight is only drawn on the whole name, not on a shortened one.
        const HighlightedName h = highlightedName(oldName, newName);
        if (h.length > 0) {
            QTextLayout::FormatRange range;
            range.start = h.start;
            range.length = h.length;
            // The changed part of the name gets a translucent backdrop in the highlight colour, at
            // 22 percent opacity.
            QColor accent = pal.color(QPalette::Highlight);
            accent.setAlphaF(0.22);
            range.format.setBackground(accent);
            newLayout.setFormats({range});
        }
    }
    // The new name is laid out in the width left after a possible warning sign, which sizeHint
    // also subtracts.
    const qreal newHeight = layoutText(newLayout, shown, newFont, g.names.right() - newX, wrap);
    const qreal total = oldHeight + 1 + newHeight;
    // Both names are centred as one block with 1 pixel between them; a block taller than the row
    // starts at its top instead of going above it.
    const qreal top = g.names.top() + std::max(0.0, (g.names.height() - total) / 2);
    painter->setPen(dim);
    oldLayout.draw(painter, QPointF(g.names.left(), top));
    if (!reason.isEmpty()) {
        // The warning sign is as tall as the caption font and centred on the new name's first
        // line.
        const int sign = QFontMetrics(captionFont(opt.font)).height();
        const QFontMetrics fm(newFont);
        const int signTop = int(top + oldHeight + 1 + (fm.height() - sign) / 2);
        m_warning.paint(painter, QRect(g.names.left(), signTop, sign, sign));
    }
    painter->setPen(newColor);
    newLayout.draw(painter, QPointF(newX, top + oldHeight + 1));

    // The remove icon is drawn in its disabled mode, which gives it a subdued look.
    m_remove.paint(painter, g.remove, Qt::AlignCenter, QIcon::Disabled);
    painter->restore();
}

QSize BatchRowDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const QFont oldFont = option.font;
    const QFont newFont = newNameFont(option.font);
    // Without wrapping a row needs one line of each font plus the 1 pixel gap, so fonts 16 and 17
    // pixels high give 34, and 42 with padding.
    int height = QFontMetrics(oldFont).height() + 1 + QFontMetrics(newFont).height();
    if (m_store.prefs().wrapNames) {
        const bool showAI = index.data(BatchListModel::ShowAIRole).toBool();
        const int width = namesWidth(option, showAI);
        // The new name is measured in the same narrowed width that paint uses when a warning sign
        // sits before it.
        const int newWidth = index.data(BatchListModel::ConflictRole).toString().isEmpty()
                               ? width
                               : width - QFontMetrics(captionFont(option.font)).height() - 4;
        QTextLayout a, b;
        height = int(
            std::ceil(layoutText(a, index.data(BatchListModel::OldNameRole).toString(), oldFont, width, true) + 1
                      + layoutText(b, index.data(BatchListModel::NewNameRole).toString(), newFont, newWidth, true)));
    }
    // The width is only nominal, since the list sets row widths; the height is at least the
    // icon's, plus the padding above and below.
    return QSize(200, std::max(height, kIconSize) + 2 * kPad);
}

bool BatchRowDelegate::editorEvent(QEvent* event, QAbstractItemModel*, const QStyleOptionViewItem& option,
                                   const QModelIndex& index)
{
    const QEvent::Type type = event->type();
    // Only left-button presses, releases and double-clicks are looked at; anything else goes on to
    // the view unchanged.
    if (type != QEvent::MouseButtonPress && type != QEvent::MouseButtonRelease && type != QEvent::MouseButtonDblClick)
        return false;
    auto* mouse = static_cast<QMouseEvent*>(event);
    if (mouse->button() != Qt::LeftButton)
        return false;
    const bool showAI = index.data(BatchListModel::ShowAIRole).toBool();
    const Geometry g = geometry(option.rect, showAI);
    const QPoint pos = mouse->position().toPoint();
    // Hit areas reach 2 pixels beyond each drawn button, so a click just off its edge still
    // counts.
    const bool onRemove = g.remove.adjusted(-2, -2, 2, 2).contains(pos);
    const bool onCheck = showAI && g.aiCheck.adjusted(-2, -2, 2, 2).contains(pos);
    if (!onRemove && !onCheck)
        return false;
    // The press is taken too, so a click on a row's button doesn't select the row.
    if (type == QEvent::MouseButtonRelease) {
        const QUuid id = index.data(BatchListModel::ItemIdRole).toUuid();
        if (onRemove)
            emit removeClicked(id);
        else
            emit aiToggled(id, !index.data(BatchListModel::UseAIRole).toBool());
    }
    return true;
}

QString BatchRowDelegate::toolTipAt(const QRect& row, const QModelIndex& index, const QPoint& pos)
{
    const bool showAI = index.data(BatchListModel::ShowAIRole).toBool();
    // Over the checkbox, the tip explains the checkbox; anywhere else it is the model's tooltip
    // for the row.
    if (showAI && geometry(row, true).aiCheck.adjusted(-2, -2, 2, 2).contains(pos))
        return L("Apply this file's AI name", "对此文件应用 AI 名称");
    return index.data(Qt::ToolTipRole).toString();
}

bool BatchRowDelegate::helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                                 const QModelIndex& index)
{
    if (event->type() != QEvent::ToolTip || !index.isValid())
        return QStyledItemDelegate::helpEvent(event, view, option, index);
    const QString tip = toolTipAt(option.rect, index, event->pos());
    // An empty tip hides any tooltip still showing from another row.
    if (tip.isEmpty())
        QToolTip::hideText();
    else
        QToolTip::showText(event->globalPos(), tip, view->viewport(), option.rect);
    return true;
}

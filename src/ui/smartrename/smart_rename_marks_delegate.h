#pragma once
// Draws the marks of a result row side by side, each in its own colour, so that a variant's name
// never takes the warning colour of a duplicate or a missing version on the same row.
#include <QStyledItemDelegate>

class SmartRenameResultsModel;

class SmartRenameMarksDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    SmartRenameMarksDelegate(const SmartRenameResultsModel& model, QObject* parent = nullptr);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    const SmartRenameResultsModel& m_model;
};

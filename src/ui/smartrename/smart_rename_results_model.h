#pragma once
// The Smart Rename results as a table: the original name, the editable corrected name, the
// marks (duplicate, missing version, variant, a file Apply Rename would skip or skipped), and cells for the row's
// variant menu (while a variant or saved preset exists), copying and e-mailing the row. It follows Store's rows; an
// edit writes the row back into the Store at once.
#include "files/folder_listings.h"
#include "smartrename/smart_rename_handoff.h"
#include "smartrename/smart_rename_row.h"

#include <QAbstractTableModel>
#include <QColor>
#include <QFileSystemWatcher>
#include <QSet>
#include <QTimer>
#include <memory>

class Store;

class SmartRenameResultsModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { Original, Corrected, Marks, Variant, Copy, Email, ColumnCount };

    explicit SmartRenameResultsModel(Store& store, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    // One mark of a row, drawn in its own colour: a badge on a tint of it, or the bare symbol.
    struct Mark {
        QString text;
        QColor colour;
        bool badge = true;
    };

    const QSet<QString>& duplicates() const { return m_duplicates; }
    // A row's marks, in the order they are shown.
    QList<Mark> markList(int row) const;
    QStringList marks(int row) const;

private:
    void follow();
    void checkNames();
    // Watches the folders of the rows' files: a file appearing under a row's name, or leaving
    // it, changes what Apply Rename would do.
    void watchFolders();
    void recheckMarks();
    QVariant markData(const SmartRenameRow& row, int role) const;

    Store& m_store;
    QList<SmartRenameRow> m_rows;  // shares its data with the Store's list while unchanged
    QSet<QString> m_duplicates;
    SmartRename::ApplyCheck m_check;
    // Kept between checks, so that each edit does not read a large folder again.
    std::unique_ptr<FolderListings> m_listings = std::make_unique<FolderListings>();
    QFileSystemWatcher* m_folders = nullptr;
    QTimer* m_recheck = nullptr;  // a burst of changes in a folder is checked once
};

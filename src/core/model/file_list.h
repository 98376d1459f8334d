#pragma once
// The listed files, shared by every subsystem that reads or changes them. A change is announced
// through the callback the owner gives, with the count before it (a new count drops the caches
// kept per position).
#include "model/file_item.h"

#include <QList>
#include <functional>
#include <utility>

class FileList {
public:
    explicit FileList(std::function<void(qsizetype previousCount)> edited) : m_edited(std::move(edited)) {}

    const QList<FileItem>& items() const { return m_items; }
    void setItems(QList<FileItem> items)
    {
        const qsizetype count = m_items.size();
        m_items = std::move(items);
        m_edited(count);
    }
    // Edits the list where it is: a copy of 100,000 items would double their memory for the edit.
    template <typename F> void editItems(F&& f)
    {
        const qsizetype count = m_items.size();
        f(m_items);
        m_edited(count);
    }

    // The files behind a folder listing while folders are renamed (unpublished).
    const QList<FileItem>& fileBackup() const { return m_fileBackup; }
    template <typename F> void editFileBackup(F&& f) { f(m_fileBackup); }

private:
    QList<FileItem> m_items;
    QList<FileItem> m_fileBackup;
    std::function<void(qsizetype)> m_edited;
};

#pragma once
// Bringing files in: URLs handed in by drops, open panels and the command line become list
// items; folders contribute their direct files, themselves, or a media scan.
#include "files/open_panels.h"
#include "model/app_prefs.h"
#include "model/rule_settings.h"

#include <QObject>
#include <QStringList>
#include <memory>

class FileList;
class ScopedAccess;
class StatusLine;

// What bringing files in reads and changes: the list, the status line, the media-drive mode and
// whether folders are listed as themselves.
struct IntakeDeps {
    FileList& files;
    StatusLine& status;
    const AppPrefs& prefs;
    const NameSections& sections;
    ScopedAccess& access;
};

class Intake : public QObject {
public:
    explicit Intake(IntakeDeps deps) : m_deps(deps) {}

    void addURLs(const QStringList& paths);
    void queueDrops(const QString& path);  // gathers one drop gesture into one addURLs call
    void flushDrops();
    const QStringList& pendingDrops() const { return m_pendingDrops; }
    void addSampleFiles();
    void loadMediaDrive(const QString& root);

    void addFilesPanel();
    void addFoldersPanel();
    void setOpenPanels(std::shared_ptr<OpenPanels> panels) { m_openPanels = std::move(panels); }

private:
    IntakeDeps m_deps;
    QStringList m_pendingDrops;
    std::shared_ptr<OpenPanels> m_openPanels;
};

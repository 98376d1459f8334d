#pragma once
// The Smart Rename tab's settings and results, what writes them, and what the tab's classes are
// made with.
#include "smartrename/smart_rename_row.h"
#include "smartrename/smart_rename_types.h"
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

class StatusLine;
class FileList;

struct SmartSettings {
    QList<SmartRenameStyle> smartRenameStyleOrder;
    QList<SmartRename::CutType> customCutTypes;
    SmartRename::CustomNamingConfig customNamingConfig;
    QMap<QString, QStringList> learnedWordSplits;
    bool smartRenameKeepExt = false;
    QString smartRenameIgnoreText;
    QList<SmartVariant> smartVariants;
    QString smartRenameInputText;
    QList<SmartRenameRow> smartRenameRows;  // the Smart Rename results; never saved
};

// The changes of the settings and results the tab makes, each published at once. The kept
// choices are also written to the settings file, even when unchanged; a change of the cut types,
// naming layout or word splits drops the names the preview recognised with the old ones.
class SmartSettingsWriter {
public:
    virtual ~SmartSettingsWriter() = default;

    virtual void setSmartRenameInputText(const QString& text) = 0;
    virtual void setSmartRenameRows(QList<SmartRenameRow> rows) = 0;
    virtual void setCustomCutTypes(const QList<SmartRename::CutType>& list) = 0;
    virtual void setCustomNamingConfig(const SmartRename::CustomNamingConfig& config) = 0;
    virtual void setLearnedWordSplits(const QMap<QString, QStringList>& splits) = 0;
    // save false: kept in memory only, written with the next save of the list.
    virtual void setSmartVariants(const QList<SmartVariant>& list, bool save = true) = 0;
};

// What every Smart Rename class is made with; the objects outlive it.
struct SmartRenameDeps {
    const SmartSettings& smart;
    SmartSettingsWriter& write;
    StatusLine& status;
    const FileList& files;
};

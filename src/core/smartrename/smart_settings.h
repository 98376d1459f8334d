#pragma once
// The Smart Rename tab's settings and results.
#include "smartrename/smart_rename_row.h"
#include "smartrename/smart_rename_types.h"
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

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

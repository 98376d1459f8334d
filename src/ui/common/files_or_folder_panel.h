#pragma once
// An open panel that takes files or a folder. Qt's file dialog chooses either files or folders,
// never both: with files it walks into a folder instead of choosing it. A second button, "Choose
// Folder…", takes the folder selected in the panel, or the one it shows.
#include <QStringList>

class QFileDialog;

// Runs the panel; the chosen paths, or none when cancelled.
QStringList execFilesOrFolder(QFileDialog& dialog);

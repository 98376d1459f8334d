#pragma once
// A helper program run as a process group of its own that ends with us: should the application
// die, everything in the group is killed, the programs a wrapper script starts without exec
// included (a parent-death signal reaches only the first process).
#include <QProcess>
#include <QString>
#include <QStringList>

// Starts `program` with `args` under a small shell that keeps the group: it passes on the
// program's exit status and output, and kills the whole group when the application dies.
void startInGroupOfItsOwn(QProcess& process, const QString& program, const QStringList& args);
// Kills every process of the group and waits for it.
void endGroup(QProcess& process);

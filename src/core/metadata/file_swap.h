#pragma once
// Rewrites a user's media file through a temporary file beside it and one rename: a failure at
// any step leaves the original byte for byte as it was, and no temporary file behind. There is
// no direct write onto the original, not even as a last resort.
#include "metadata/swap_problem.h"
#include "metadata/temporary_files.h"

#include <QByteArray>
#include <QString>
#include <mutex>

class FileSwap {
public:
    virtual ~FileSwap();
    // The swap every caller uses outside tests.
    static FileSwap& standard();

    // The regular file a path names with every symlink followed (a link is written through to
    // its target and stays a link); empty when there is no such file.
    static QString resolveTarget(const QString& path);
    // False with a read-only *problem when this process may not write the resolved file itself.
    // Its folder may still allow a rename, but a file the user keeps read-only is not rewritten.
    static bool mayRewrite(const QString& real, SwapProblem* problem);

    // The support folder the temporary files' names are recorded in before they are made; empty
    // (the default) records nothing. The module reaches it through the swap it is handed.
    void setRecordFolder(const QString& folder);
    QString recordFolder() const;
    // The one place a temporary name beside `real` is made: a new hidden name with `suffix`,
    // recorded first. Empty with *problem when it could not be recorded.
    QString newTemporary(const QString& real, TemporaryFiles::Kind kind, const QString& suffix, SwapProblem* problem);

    // Both give the target its new content only once the new file and, after the swap, its folder
    // are on the disk, so that a power cut after a write that counts as done cannot bring the old
    // content back.
    // Gives `target` the new content. On failure *problem says why and the target is untouched.
    bool replaceContent(const QString& target, const QByteArray& data, SwapProblem* problem = nullptr);
    // Moves a finished temporary file (in the target's folder) over `target`, with the target's
    // permissions and owner. On failure the temporary file is removed and the target untouched.
    bool swapIn(const QString& tempPath, const QString& target, SwapProblem* problem = nullptr);

protected:
    // The two steps that touch the disk, replaceable in tests; on failure they leave errno set.
    virtual bool writeAll(int fd, const QByteArray& data);
    virtual bool renameOver(const QString& from, const QString& to);
    virtual bool syncFolder(const QString& folder);

private:
    // After the rename: false with *problem when the folder could not be synced.
    bool folderSynced(const QString& real, SwapProblem* problem);

    mutable std::mutex m_lock;
    QString m_recordFolder;
};

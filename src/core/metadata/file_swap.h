#pragma once
// Rewrites a user's media file through a temporary file beside it and one rename: a failure at
// any step leaves the original byte for byte as it was, and no temporary file behind. There is
// no direct write onto the original, not even as a last resort.
#include "metadata/temporary_files.h"

#include <QByteArray>
#include <QString>
#include <atomic>
#include <mutex>

class FileSwap {
public:
    virtual ~FileSwap();
    // The swap every caller uses outside tests.
    static FileSwap& standard();

    // The regular file a path names with every symlink followed (a link is written through to
    // its target and stays a link); empty when there is no such file.
    static QString resolveTarget(const QString& path);
    // False with *error = "read-only" when this process may not write the resolved file itself.
    // Its folder may still allow a rename, but a file the user keeps read-only is not rewritten.
    static bool mayRewrite(const QString& real, bool zh, QString* error);

    // The support folder the temporary files' names are recorded in before they are made; empty
    // (the default) records nothing. The module reaches it through the swap it is handed.
    void setRecordFolder(const QString& folder);
    QString recordFolder() const;
    // The language of the reasons the swap gives callers that word nothing themselves (the media
    // module): set by the core before it hands the swap on.
    void setChineseReasons(bool zh) { m_chineseReasons = zh; }
    bool chineseReasons() const { return m_chineseReasons; }
    // The one place a temporary name beside `real` is made: a new hidden name with `suffix`,
    // recorded first. Empty with *error when it could not be recorded.
    QString newTemporary(const QString& real, TemporaryFiles::Kind kind, const QString& suffix, bool zh,
                         QString* error);

    // Both give the target its new content only once the new file and, after the swap, its folder
    // are on the disk, so that a power cut after a write that counts as done cannot bring the old
    // content back.
    // Gives `target` the new content. On failure *error says why and the target is untouched.
    bool replaceContent(const QString& target, const QByteArray& data, QString* error = nullptr, bool zh = false);
    // Moves a finished temporary file (in the target's folder) over `target`, with the target's
    // permissions and owner. On failure the temporary file is removed and the target untouched.
    bool swapIn(const QString& tempPath, const QString& target, QString* error = nullptr, bool zh = false);

protected:
    // The two steps that touch the disk, replaceable in tests; on failure they leave errno set.
    virtual bool writeAll(int fd, const QByteArray& data);
    virtual bool renameOver(const QString& from, const QString& to);
    virtual bool syncFolder(const QString& folder);

private:
    // After the rename: false with *error when the folder could not be synced.
    bool folderSynced(const QString& real, QString* error);

    mutable std::mutex m_lock;
    QString m_recordFolder;
    std::atomic<bool> m_chineseReasons{false};
};

// Folder access bookkeeping, the move primitive and the access prompt.
#include "files/scoped_access.h"

#include "platform/folder_access.h"
#include "platform/lang.h"
#include "platform/open_folder.h"
#include "platform/path_text.h"

#include <cerrno>
#include <utility>

// The folder is standardized first, so the same folder written two ways is opened only once. It is
// recorded only when starting access succeeds, which means stopScopedAccess() stops only folders
// whose access was actually started.
void ScopedAccess::ensureScopedAccess(const QString& folder)
{
    const QString path = PathText::standardized(folder);
    if (m_scopedFolderRoots.contains(path))
        return;
    if (folderAccess().startAccessing(path))
        m_scopedFolderRoots << path;
}

void ScopedAccess::stopScopedAccess()
{
    // Every recorded root is stopped and the list is emptied, so a later ensureScopedAccess() on
    // the same folder starts access again.
    for (const QString& folder : std::as_const(m_scopedFolderRoots))
        folderAccess().stopAccessing(folder);
    m_scopedFolderRoots.clear();
}

std::optional<MoveError> ScopedAccess::coordinatedMove(const QString& from, const QString& to,
                                                       const SafeMove::OnPark& onPark)
{
    // A move the folder access layer refuses returns an EPERM error before anything is noted or
    // touched on disk.
    if (!folderAccess().mayMove(from, to))
        return MoveError{EPERM, from, to};
    noteMade(to);
    std::optional<MoveError> err = SafeMove::move(from, to, SafeMove::Method::Auto, onPark);
    // forgetMade() drops only the last matching entry, so an earlier successful move to the same
    // path stays noted.
    if (err)
        forgetMade(to);
    return err;
}

std::optional<MoveError> ScopedAccess::coordinatedMove(const QString& from, const QString& to, OpenFolder& near,
                                                       const SafeMove::OnPark& onPark)
{
    if (!folderAccess().mayMove(from, to))
        return MoveError{EPERM, from, to};
    noteMade(to);
    // Identical to the other overload except that the move itself goes through `near`, the folder
    // already open for the run.
    std::optional<MoveError> err = near.move(from, to, onPark);
    if (err)
        forgetMade(to);
    return err;
}

void ScopedAccess::noteMadePaths(bool on)
{
    const QMutexLocker lock(&m_madeLock);
    m_notingMade = on;
    // Switching either way drops whatever was noted, so every run starts from an empty list.
    m_made.clear();
}

QStringList ScopedAccess::takeMadePaths()
{
    const QMutexLocker lock(&m_madeLock);
    // The list is handed over and left empty, so each noted path is taken exactly once.
    return std::exchange(m_made, {});
}

void ScopedAccess::noteMade(const QString& to)
{
    // The relaxed load is only a quick exit while noting is off. The flag is read again under the
    // lock, so that a path cannot be added after noteMadePaths(false) has cleared the list.
    if (!m_notingMade.load(std::memory_order_relaxed))
        return;
    const QMutexLocker lock(&m_madeLock);
    if (m_notingMade)
        m_made << to;
}

void ScopedAccess::forgetMade(const QString& to)
{
    if (!m_notingMade.load(std::memory_order_relaxed))
        return;
    const QMutexLocker lock(&m_madeLock);
    if (const qsizetype i = m_made.lastIndexOf(to); i >= 0)
        m_made.removeAt(i);
}

bool ScopedAccess::requestFolderAccess(const QString& from, const QString& to, const std::optional<MoveError>& error,
                                       const SafeMove::OnPark& onPark)
{
    const QString folder = PathText::standardized(PathText::parent(to));
    // No prompt is shown when the folder already has scoped access, when prompts are off, when the
    // folder was declined earlier in this batch, or when the error is a read-only volume, since
    // access cannot help there.
    if (m_scopedFolderRoots.contains(folder) || !m_mayPrompt || m_declinedAccessFolders.contains(folder)
        || (error && error->readOnly()))
        return false;
    AccessPrompter* prompter = m_prompter.get();
    if (!prompter)
        return false;

    const QString name = PathText::lastComponent(folder);
    AccessPrompter::Alert alert;
    alert.message = L(QStringLiteral("Allow access to “%1”?").arg(name),
                      QStringLiteral("允许访问「%1」吗？").arg(name));
    alert.informative =
        L("The system requires one-time folder access to rename files here. Click Continue, then "
          "click Open in the next dialog to grant it.",
          "系统要求一次性授权访问该文件夹才能在这里重命名文件。点击继续，然后在弹出的对话框里点「打开」即可授权。");
    alert.continueButton = L("Continue", "继续");
    alert.cancelButton = L("Cancel", "取消");
    // A cancel at either step records the folder as declined. Later moves into it then return
    // false without asking again until forgetDeclinedFolders().
    if (!prompter->confirm(alert)) {
        m_declinedAccessFolders.insert(folder);
        return false;
    }

    AccessPrompter::Panel panel;
    panel.startFolder = folder;
    panel.message = L("Select this folder to grant Brindlecove access to it",
                      "选择这个文件夹，以授权 Brindlecove 访问它");
    panel.prompt = L("Grant Access", "授予访问权限");
    const std::optional<QString> chosen = prompter->chooseFolder(panel);
    if (!chosen) {
        m_declinedAccessFolders.insert(folder);
        return false;
    }
    // The user may have picked another folder; that one is what gets access.
    ensureScopedAccess(*chosen);
    // The move is retried once, without an open folder. The result is true only when that retry
    // gave no error.
    return !coordinatedMove(from, to, onPark).has_value();
}

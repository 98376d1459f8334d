#include "platform/open_folder.h"

#include "platform/folder_names.h"
#include "platform/path_text.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#ifndef RENAME_NOREPLACE
#define RENAME_NOREPLACE (1 << 0)
#endif

namespace {

// A name's UTF-8 bytes, ending in a NUL. Short ASCII names, nearly all of them, are copied into
// the object itself: a large batch makes no heap copy of any name.
class EncodedName {
public:
    explicit EncodedName(QStringView name)
    {
        if (name.size() < qsizetype(sizeof m_buffer)) {
            qsizetype i = 0;
            for (; i < name.size() && name[i].unicode() < 0x80; ++i)
                m_buffer[i] = char(name[i].unicode());
            if (i == name.size()) {
                m_buffer[i] = '\0';
                return;
            }
        }
        m_heap = name.toUtf8();
    }
    EncodedName(const EncodedName&) = delete;
    EncodedName& operator=(const EncodedName&) = delete;
    const char* data() const { return m_heap.isNull() ? m_buffer : m_heap.constData(); }

private:
    char m_buffer[256];
    QByteArray m_heap;
};

}  // namespace

OpenFolder::~OpenFolder()
{
    close();
}

void OpenFolder::close()
{
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
    m_path.clear();
    m_names.reset();
}

// A folder that cannot be read holds every name, so that nothing is taken for the moving item
// on its word.
bool OpenFolder::holds(const QByteArray& name)
{
    if (!m_names) {
        m_names.emplace();
        struct stat st {};
        FolderNames read;
        if (::fstat(m_fd, &st) != 0 || !readFolderNames(m_fd, st.st_size, read)) {
            m_names.reset();
            return true;
        }
        m_names->reserve(qsizetype(read.ends.size()));
        quint32 begin = 0;
        for (const quint32 end : read.ends) {
            m_names->insert(read.names.mid(begin, end - begin));
            begin = end;
        }
    }
    return m_names->contains(name);
}

void OpenFolder::noteMoved(QStringView from, QStringView to)
{
    if (!m_names)
        return;
    m_names->remove(QFile::encodeName(from.toString()));
    m_names->insert(QFile::encodeName(to.toString()));
}

// What was learnt of a volume's ways holds for the folders of the same volume only.
void OpenFolder::learnVolume()
{
    struct stat st {};
    const dev_t device = ::fstat(m_fd, &st) == 0 ? st.st_dev : 0;
    if (device == 0 || device != m_device) {
        m_unsupported = false;
        m_noLinks = false;
    }
    m_device = device;
}

bool OpenFolder::moveHere(QStringView fromName, QStringView toName)
{
    const EncodedName a(fromName);
    const EncodedName b(toName);
    if (!m_unsupported) {
        // Called through syscall() so the build does not depend on the C library's wrapper.
        if (::syscall(SYS_renameat2, m_fd, a.data(), m_fd, b.data(), RENAME_NOREPLACE) == 0)
            return counted();
        if (errno != EINVAL && errno != ENOSYS)
            return false;
        m_unsupported = true;
    }
    // The ways SafeMove::move() falls back to, in its order, each given up for the folder once
    // the volume refuses it: tried again by path for every move, each try would ask a FUSE
    // daemon for the missing target anew, and exfat-fuse searches the whole folder each time.
    struct stat st {};
    if (!m_noLinks) {
        if (::fstatat(m_fd, a.data(), &st, AT_SYMLINK_NOFOLLOW) != 0 || S_ISDIR(st.st_mode))
            return false;
        if (::linkat(m_fd, a.data(), m_fd, b.data(), 0) == 0) {
            if (::unlinkat(m_fd, a.data(), 0) == 0)
                return counted();
            ::unlinkat(m_fd, b.data(), 0);  // the new link is ours; the original stays where it was
            return false;
        }
        if (errno != EPERM && errno != EOPNOTSUPP && errno != EMLINK && errno != ENOSYS)
            return false;
        m_noLinks = true;
    }
    // A look at the target first, as SafeMove's last resort does.
    if (::fstatat(m_fd, b.data(), &st, AT_SYMLINK_NOFOLLOW) == 0 || errno != ENOENT
        || ::renameat(m_fd, a.data(), m_fd, b.data()) != 0)
        return false;
    return counted();
}

// A move made here is counted as SafeMove counts its own: a folder's time does not tell on every
// volume that a listing of it is stale (exfat-fuse leaves it as it was).
bool OpenFolder::counted()
{
    SafeMove::countMove();
    return true;
}

std::optional<MoveError> OpenFolder::move(const QString& from, const QString& to, const SafeMove::OnPark& onPark)
{
    const qsizetype cut = PathText::sharedFolder(from, to);
    const qsizetype slash = cut - 1;
    // Not in the root either: its folder part, the text before the "/", is empty.
    if (cut <= 1) {
        close();
        return SafeMove::move(from, to, SafeMove::Method::Auto, onPark);
    }
    if (m_fd < 0 || QStringView(from).first(slash) != m_path) {
        close();
        m_path = from.first(slash);
        m_fd = ::open(QFile::encodeName(m_path).constData(), O_PATH | O_DIRECTORY | O_CLOEXEC);
        if (m_fd < 0)
            return SafeMove::move(from, to, SafeMove::Method::Auto, onPark);
        learnVolume();
    }
    const QStringView fromName = QStringView(from).sliced(cut);
    const QStringView toName = QStringView(to).sliced(cut);
    if (moveHere(fromName, toName)) {
        noteMoved(fromName, toName);
        return std::nullopt;
    }
    auto err = SafeMove::move(
        from, to, [this](const QByteArray& name) { return holds(name); }, onPark);
    if (!err)
        noteMoved(fromName, toName);
    return err;
}

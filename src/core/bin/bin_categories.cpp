#include "bin_categories.h"

#include "ai/ai_name.h"
#include "bin/bin_controller.h"
#include "files/item_bookkeeping.h"
#include "files/rename_journal.h"
#include "files/scoped_access.h"
#include "model/app_prefs.h"
#include "model/status_line.h"
#include "platform/lang.h"
#include "platform/safe_move.h"
#include "platform/support_lock.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>
#include <algorithm>
#include <sys/stat.h>

namespace {
const QString kColumn = QStringLiteral("Category");
const QString kKey = QStringLiteral("custom:Category");

bool isTrimmedBlank(QChar c)
{
    return c == u'\t' || c.category() == QChar::Separator_Space;
}
}  // namespace

QString categoryFolderName(const QString& category)
{
    qsizetype begin = 0, end = category.size();
    while (begin < end && isTrimmedBlank(category[begin]))
        ++begin;
    while (end > begin && isTrimmedBlank(category[end - 1]))
        --end;
    return category.mid(begin, end - begin).replace(u'/', u'_');
}

bool isUsableCategoryFolder(const QString& name)
{
    // A NUL would cut the path short where the file system sees it.
    return !name.isEmpty() && !name.startsWith(u'.') && !name.contains(u'/') && !name.contains(QChar(0));
}

BinCategories::BinCategories(BinController& bin, const BinDeps& deps)
    : m_bin(bin), m_status(deps.status), m_prefs(deps.prefs), m_support(deps.support), m_access(deps.access),
      m_bookkeeping(deps.bookkeeping)
{
    setServices({});
}

void BinCategories::setServices(Services services)
{
    if (!services.availability)
        services.availability = [] { return AIName::availability(); };
    if (!services.contentText)
        services.contentText = AIName::contentText;
    if (!services.classify)
        services.classify = AIName::classify;
    m_services = std::move(services);
}

void BinCategories::classifyWithAI()
{
    if (m_running || m_bin.busy())
        return;
    const AIName::Availability state = m_services.availability();
    if (state != AIName::Availability::available) {
        m_status.sayStatus([state] { return AIName::unavailableMessage(state); });
        return;
    }
    if (!m_bin.customCols().contains(kColumn))
        m_bin.setCustomCols(m_bin.customCols() + QStringList{kColumn});
    m_running = true;
    m_bin.setBusy(true);
    m_work.clear();
    for (const BinRow& row : m_bin.rows())
        if (row.url)
            m_work.append({row.id, *row.url});
    m_index = 0;
    m_classified = 0;
    m_snapshotTaken = false;
    next();
}

void BinCategories::next()
{
    if (m_index >= m_work.size() || m_bin.stopRequested())
        return finish();
    const auto [id, path] = m_work.at(m_index);
    m_services.contentText(path, this, [this, id](std::optional<QString> text) {
        if (!text) {
            ++m_index;
            return next();
        }
        ask(id, *text);
    });
}

void BinCategories::ask(const QUuid& id, const QString& text)
{
    m_services.classify(text, m_prefs.langZh, this, [this, id](std::optional<QString> category) {
        store(id, category);
        ++m_index;
        next();
    });
}

// The row is looked up again: it may have been sorted or removed while the model answered.
void BinCategories::store(const QUuid& id, const std::optional<QString>& category)
{
    if (!category)
        return;
    const QList<BinRow>& rows = m_bin.rows();
    const auto it = std::find_if(rows.cbegin(), rows.cend(), [&id](const BinRow& r) { return r.id == id; });
    if (it == rows.cend())
        return;
    const int index = int(it - rows.cbegin());
    // The whole run is one undo step, taken before its first cell.
    if (!m_snapshotTaken)
        m_bin.pushToolSnapshot();
    m_snapshotTaken = true;
    m_bin.editRows([&](QList<BinRow>& all) {
        all[index].setValue(*category, kKey);
        return QList<int>{index};
    });
    ++m_classified;
}

void BinCategories::finish()
{
    m_status.sayStatus([n = QString::number(m_classified)] {
        return Lang::zh()
                 ? QString::fromUtf8("已分类 ") + n + QString::fromUtf8(" 个文件。查看「Category」列后可移动到文件夹。")
                 : "Classified " + n + " file(s). Review the Category column, then Move to folders.";
    });
    m_running = false;
    m_work.clear();
    m_bin.setBusy(false);
    emit finished();
}

namespace {
// Where each usable row's file goes, before anything moves.
MoveBatch planMoves(const QList<BinRow>& rows, int& skipped)
{
    MoveBatch plan;
    for (const BinRow& row : rows) {
        const QString name = categoryFolderName(row.value(kKey));
        if (!row.url || !isUsableCategoryFolder(name)) {
            ++skipped;
            continue;
        }
        const QString folder = QDir(PathText::parent(*row.url)).filePath(name);
        plan.append({*row.url, folder + u'/' + PathText::lastComponent(*row.url)});
    }
    return plan;
}

// The category folders of one run: each made at most once, and only inside the files' own folder
// where it still is (one the user moved away mid-move is not made again).
class CategoryFolders {
public:
    explicit CategoryFolders(RenameJournal& journal) : m_journal(journal) {}

    bool ready(const QString& folder)
    {
        if (const auto it = m_ready.constFind(folder); it != m_ready.cend())
            return *it;
        bool ok = QFileInfo(folder).isDir();
        if (!ok && ::mkdir(QFile::encodeName(folder).constData(), 0777) == 0) {
            m_made << m_journal.recordMadeFolder(folder);
            ok = true;
        }
        m_ready.insert(folder, ok);
        return ok;
    }
    // Folders made for files that then could not move are listed too: their undo removes them
    // once empty.
    const MadeFolders& made() const { return m_made; }

private:
    RenameJournal& m_journal;
    QHash<QString, bool> m_ready;
    MadeFolders m_made;
};
}  // namespace

// The moves are journaled like an apply, and each folder made is recorded before anything moves
// into it: a kill part-way leaves every file under a name the next launch accounts for, and the
// undo of the recovered batch still removes the folders it made.
void BinCategories::moveToCategoryFolders()
{
    int moved = 0, skipped = 0;
    const MoveBatch plan = planMoves(m_bin.rows(), skipped);
    RenameJournal journal(m_support.mayWrite() ? RenameJournal::newPathIn(m_support.folder()) : QString());
    journal.begin(plan, RenameJournal::Kind::categoryFolders);
    const RenameJournal::ParkingMover move = [this](const QString& from, const QString& to,
                                                    const SafeMove::OnPark& onPark) {
        return m_access.coordinatedMove(from, to, onPark);
    };
    CategoryFolders folders(journal);
    MoveBatch batch;
    for (const Move& m : plan) {
        if (!folders.ready(PathText::parent(m.to)) || SafeMove::exists(m.to) || journal.move(m.from, m.to, move)) {
            ++skipped;
            continue;
        }
        batch.append(m);
        ++moved;
    }
    journal.finish();
    // One undo batch for the run: a batch per file would push older batches out of the history.
    // The rows follow the files from its announcement.
    m_bookkeeping.recordMovedFiles(batch, &journal, folders.made());
    m_status.sayStatus([m = QString::number(moved), skipped] {
        const QString k = QString::number(skipped);
        if (Lang::zh())
            return QString::fromUtf8("已移动 ") + m + QString::fromUtf8(" 个文件到分类文件夹")
                 + (skipped == 0 ? QString::fromUtf8("。")
                                 : QString::fromUtf8("，跳过 ") + k + QString::fromUtf8(" 个。"));
        return "Moved " + m + " file(s) into category folders"
             + (skipped == 0 ? QStringLiteral(".") : ", " + k + " skipped.");
    });
}

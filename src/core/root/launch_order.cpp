/*
 * Takes the support lock, reads the undo history, clears what a crashed run left behind, recovers
 * journals and then sets the status notices these give, in that order. Each notice is set only
 * after the step it reports on has run.
 */
#include "root/launch_order.h"

#include "files/history.h"
#include "metadata/file_swap.h"
#include "platform/lang.h"
#include "platform/settings.h"
#include "platform/support_lock.h"
#include "root/store.h"

namespace {
// Two wordings: an empty error means the damaged file was set aside under `keptAs`; otherwise the
// error is shown and the file is left where it is.
QString settingsDamageMessage(const SettingsDamage& damage)
{
    if (damage.error.isEmpty())
        return L(QStringLiteral("The settings could not be read; the file was kept as “%1”.").arg(damage.keptAs),
                 QStringLiteral("无法读取设置；该文件已保留为「%1」。").arg(damage.keptAs));
    return L(QStringLiteral("The settings could not be read or set aside (%1); they will not be overwritten.")
                 .arg(damage.error),
             QStringLiteral("无法读取设置，也无法将其移开（%1）；该文件不会被覆盖。").arg(damage.error));
}
}  // namespace

void LaunchOrder::run(Store& store)
{
    store.takeSupportLock();
    store.history().loadHistory();
    QList<SetAside> records;
    // Temporary files are removed only while this process writes the support folder; whatever was
    // set aside instead lands in `records` for the notice below.
    if (store.writesSupportFiles())
        TemporaryFiles::removeRecorded(store.supportFolder(), &records);
    // A process that does not write the support folder keeps its temporary-file records apart from
    // it.
    TemporaryFiles::recordSeparately(!store.writesSupportFiles());
    if (!store.supportFolder().isEmpty())
        FileSwap::standard().setRecordFolder(store.supportFolder());
    if (!records.isEmpty())
        store.setLastingStatus([records] { return TemporaryFiles::setAsideNotice(records); });
    const History::RecoveryNews recovered = store.history().recoverJournals();
    if (const auto damage = store.settings().damage())
        store.setLastingStatus([damage = *damage] { return settingsDamageMessage(damage); });
    if (!store.writesSupportFiles())
        store.setLastingStatus(supportFolderInUseNotice);
    // What recovery did is told once, at launch; news of damaged or set-aside files stays beside
    // the next report as well.
    if (!recovered.isEmpty())
        store.setStatusKeepingNotices([recovered] { return std::pair(recovered.said(), recovered.files.join(u'\n')); });
}

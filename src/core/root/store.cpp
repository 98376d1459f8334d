/*
 * Builds the Store and routes its changes. The constructor fills in the services left empty, makes
 * each subsystem after the siblings it is handed, and reads the kept choices into the groups
 * before the preview and presets are made. It then connects filesMoved and the group signals to
 * the subsystems that follow them. publish() is the one path from a changed group to its signals.
 * The status setters keep two functions: m_statusSayer says the current status again after a
 * language switch, and m_heldNotice joins the launch's news to the next status once. The persisted
 * setters only hand on to PersistedSettings.
 */
#include "root/store.h"

#include "ai/ai_naming_runner.h"
#include "bin/bin_controller.h"
#include "dates/file_dates.h"
#include "email/email_tab.h"
#include "files/folder_watch.h"
#include "files/history.h"
#include "files/intake.h"
#include "files/item_bookkeeping.h"
#include "files/list_operations.h"
#include "files/renamer.h"
#include "files/scoped_access.h"
#include "metadata/file_swap.h"
#include "metadata/metadata_drafts.h"
#include "metadata/metadata_reader.h"
#include "platform/lang.h"
#include "platform/settings.h"
#include "platform/support_lock.h"
#include "presets/presets.h"
#include "preview/name_preview.h"
#include "root/persisted_settings.h"
#include "smartrename/smart_rename_editors.h"
#include "smartrename/smart_rename_handoff.h"
#include "smartrename/smart_rename_run.h"
#include "smartrename/smart_variants.h"

#include <QDir>
#include <QLocale>
#include <QStandardPaths>
#include <tuple>

namespace {
// Two reports one after the other: Chinese sentences follow each other without a blank.
QString sentences(const QString& first, const QString& second)
{
    // With one side empty no separator is added: sentences("Renamed 3 files.", "") gives "Renamed
    // 3 files.", with no trailing blank.
    if (first.isEmpty() || second.isEmpty())
        return first + second;
    // As the comment above says, the separator is a space when English is shown and nothing when
    // Chinese is shown.
    return first + L(" ", "") + second;
}
}  // namespace

// Only the settings, support folder and languages are set here. The folder access and metadata
// reader stay empty, and the constructor fills them in.
StoreServices StoreServices::production()
{
    StoreServices s;
    s.settings = std::make_shared<FileSettings>(FileSettings::defaultPath());
    const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    s.supportFolder = QDir(data).filePath("Wendlethorpe");
    s.preferredLanguages = QLocale::system().uiLanguages();
    return s;
}

Store::Store(StoreServices services, QObject* parent)
    : QObject(parent), m_services(std::move(services)), m_files([this](qsizetype previousCount) {
          if (m_files.items().size() != previousCount)
              m_dates->clearCaches();
          publish(Group::Files);
      })
{
    // Without a settings object the Store keeps its choices in memory, so a test writes no file.
    if (!m_services.settings)
        m_services.settings = std::make_shared<MemorySettings>();
    if (!m_services.folderAccess)
        m_services.folderAccess = std::make_shared<FolderAccess>();
    if (!m_services.metadataReader)
        m_services.metadataReader = MetadataReader::makeDefault();
    // A lock of its own is taken by the launch (takeSupportLock), so that making a Store leaves the
    // disk alone.
    m_supportLock = m_services.supportLock ? m_services.supportLock : std::make_shared<SupportLock>();
    // SupportFiles takes the folder and the lock, so it can only be made once the lock above
    // exists.
    m_supportFiles.emplace(m_services.supportFolder, m_supportLock);
    // Each subsystem is handed the siblings it uses, so each is made after them.
    m_access = std::make_unique<ScopedAccess>(m_services.folderAccess, m_services.accessPrompter,
                                              m_services.sandboxed && !m_services.runningUnitTests);
    m_dates = std::make_unique<FileDates>(FileDatesDeps{.files = m_files,
                                                        .rules = m_rules,
                                                        .status = *this,
                                                        .activity = slot(m_activity, Group::Activity),
                                                        .reader = m_services.metadataReader});
    // Bookkeeping is made before History, which is handed it. The link back from bookkeeping into
    // History is set afterwards through setRecordApplied, which breaks the cycle.
    m_bookkeeping = std::make_unique<ItemBookkeeping>(m_files, slot(m_sections, Group::Sections), *m_dates);
    m_undoHistory = std::make_unique<History>(HistoryDeps{.status = *this,
                                                          .state = slot(m_history, Group::History),
                                                          .supportFiles = *m_supportFiles,
                                                          .settings = settings(),
                                                          .folderAccess = m_services.folderAccess,
                                                          .saveDelayMs = m_services.saveDelayMs,
                                                          .access = *m_access,
                                                          .dates = *m_dates,
                                                          .bookkeeping = *m_bookkeeping});
    // History's moves are re-emitted as the Store's filesMoved. The drafts, Email tab, Smart
    // Rename run and bin connect to that signal below, and Qt calls them in the order they were
    // connected.
    connect(m_undoHistory.get(), &History::filesMoved, this, &Store::filesMoved);
    m_bookkeeping->setRecordApplied([history = m_undoHistory.get()](const MoveBatch& moves, const QString& journal,
                                                                    const QUuid& logId,
                                                                    const MadeFolders& madeFolders) {
        history->recordApplied(moves, journal, logId, madeFolders);
    });
    m_listOps = std::make_unique<ListOperations>(m_files, *this, *m_access, *m_undoHistory);
    m_intake = std::make_unique<Intake>(
        IntakeDeps{.files = m_files, .status = *this, .prefs = m_prefs, .sections = m_sections, .access = *m_access});
    m_folderWatch = std::make_unique<FolderWatch>(FolderWatchDeps{.status = *this,
                                                                  .state = slot(m_watch, Group::Watch),
                                                                  .files = m_files,
                                                                  .rules = m_rules,
                                                                  .access = *m_access,
                                                                  .dates = *m_dates,
                                                                  .history = *m_undoHistory,
                                                                  .bookkeeping = *m_bookkeeping});
    m_aiRunner = std::make_unique<AINamingRunner>(AINamingDeps{.status = *this,
                                                               .files = m_files,
                                                               .activity = slot(m_activity, Group::Activity),
                                                               .sections = slot(m_sections, Group::Sections)});
    m_metaDrafts = std::make_unique<MetadataDrafts>(slot(m_meta, Group::Meta), m_files, *this,
                                                    m_services.metadataReader);
    connect(this, &Store::filesMoved, m_metaDrafts.get(), &MetadataDrafts::followMoves);
    m_emailTab = std::make_unique<EmailTab>(EmailTabDeps{.email = slot(m_email, Group::Email),
                                                         .templates = *this,
                                                         .sections = m_sections,
                                                         .smart = m_smart,
                                                         .files = m_files,
                                                         .status = *this});
    connect(this, &Store::filesMoved, m_emailTab.get(), &EmailTab::followMoves);
    // The dropSmartFixes lambda reaches m_preview only when it is called. The preview is made
    // further down, so it exists by the time any setter runs after construction.
    m_persisted = std::make_unique<PersistedSettings>(
        PersistedSettingsDeps{.services = m_services,
                              .rules = slot(m_rules, Group::Rules),
                              .sections = slot(m_sections, Group::Sections),
                              .prefs = slot(m_prefs, Group::Prefs),
                              .smart = slot(m_smart, Group::Smart),
                              .email = slot(m_email, Group::Email),
                              .dropSmartFixes = [this] { m_preview->dropSmartFixes(); }});
    // restore writes through plain references, not through slots, so nothing is published. That
    // matters because publish(Sections) would call into m_preview, which does not exist yet.
    // Presets, the preview and Lang::setZh below then start from the restored values.
    m_persisted->restore({.rules = m_rules,
                          .sections = m_sections,
                          .prefs = m_prefs,
                          .smart = m_smart,
                          .email = m_email,
                          .meta = m_meta});
    m_presets = std::make_unique<Presets>(PresetsDeps{.rules = slot(m_rules, Group::Rules),
                                                      .sections = slot(m_sections, Group::Sections),
                                                      .names = slot(m_presetNames, Group::Presets),
                                                      .support = *m_supportFiles,
                                                      .status = *this});
    // The preview reads the groups by reference, so it always sees their current contents and is
    // told of changes only through the connections below.
    m_preview = std::make_unique<NamePreview>(
        NameInputs{.files = m_files, .rules = m_rules, .sections = m_sections, .meta = m_meta, .smart = m_smart},
        *m_dates);
    // What names, their check and its reasons' language depend on (a status text is not), told
    // before any screen's own handlers run.
    for (auto signal : {&Store::rulesChanged, &Store::sectionsChanged, &Store::smartChanged, &Store::metaChanged,
                        &Store::itemsChanged, &Store::prefsChanged, &Store::historyChanged, &Store::watchChanged})
        connect(this, signal, m_preview.get(), &NamePreview::inputsChanged);
    // stateChanged runs after every group signal, including the status-only Activity change that
    // the loop above leaves out.
    connect(this, &Store::changed, m_preview.get(), &NamePreview::stateChanged);
    m_renamer = std::make_unique<Renamer>(RenamerDeps{.files = m_files,
                                                      .sections = m_sections,
                                                      .support = *m_supportFiles,
                                                      .status = *this,
                                                      .names = *m_preview,
                                                      .access = *m_access,
                                                      .dates = *m_dates,
                                                      .bookkeeping = *m_bookkeeping,
                                                      .history = *m_undoHistory});
    // The same dependencies are copied into each of the four Smart Rename parts, so they share one
    // SmartSettings and one status line.
    const SmartRenameDeps smartDeps{.smart = m_smart, .write = *this, .status = *this, .files = m_files};
    m_smartRun = std::make_unique<SmartRenameRun>(smartDeps, m_sections);
    connect(this, &Store::filesMoved, m_smartRun.get(), &SmartRenameRun::followMoves);
    m_smartVariants = std::make_unique<SmartVariants>(smartDeps, m_rules, *m_presets);
    m_smartHandOff = std::make_unique<SmartRenameHandOff>(smartDeps, *this, *m_renamer, *m_smartRun);
    m_smartEditors = std::make_unique<SmartRenameEditors>(smartDeps, *m_smartRun);
    // The language is set from the restored prefs before the first status is said, so that status
    // comes out in the shown language.
    Lang::setZh(m_prefs.langZh);
    // The first status is said in the language shown, and again after a switch.
    m_statusSayer = [] { return std::pair(L("Drag files here to begin.", "拖入文件开始。"), QString()); };
    m_activity.status = m_statusSayer().first;
    // Made last, matching its declaration last, so the bin is destroyed first and its background
    // reads stop while everything else still exists.
    m_bin = std::make_unique<BinController>(BinDeps{.status = *this,
                                                    .files = m_files,
                                                    .meta = slot(m_meta, Group::Meta),
                                                    .sections = m_sections,
                                                    .prefs = m_prefs,
                                                    .support = *m_supportFiles,
                                                    .settings = settings(),
                                                    .reader = m_services.metadataReader,
                                                    .drafts = *m_metaDrafts,
                                                    .intake = *m_intake,
                                                    .list = *m_listOps,
                                                    .access = *m_access,
                                                    .bookkeeping = *m_bookkeeping});
    connect(this, &Store::itemsChanged, m_bin.get(), &BinController::followFileList);
    connect(this, &Store::metaChanged, m_bin.get(), &BinController::followDrafts);
    connect(this, &Store::filesMoved, m_bin.get(), &BinController::followMoves);
}

Store::~Store()
{
    // History saves are held back for saveDelayMs. Flushing them here writes pending history and
    // log entries before any member is destroyed.
    m_undoHistory->flushPendingSaves();
    m_access->stopScopedAccess();
    // The shared FileSwap record folder is cleared only if it still points at this Store's support
    // folder, so a folder set by someone else is left alone.
    if (FileSwap::standard().recordFolder() == supportFolder())
        FileSwap::standard().setRecordFolder({});
}

bool Store::writesSupportFiles() const
{
    return m_supportLock->mayWrite();
}

void Store::takeSupportLock()
{
    // A lock brought in the services is already taken, so only the Store's own lock is taken here.
    if (!m_services.supportLock)
        m_supportLock->take(m_services.supportFolder);
}

void Store::setAccessPrompter(std::shared_ptr<AccessPrompter> prompter)
{
    m_access->setPrompter(std::move(prompter));
}

void Store::publish(Group group)
{
    switch (group) {
    case Group::Rules: emit rulesChanged(); break;
    case Group::Sections:
        // The preview is told before the signal, so a screen handling sectionsChanged reads names
        // made from the new sections.
        m_preview->sectionsPublished();
        emit sectionsChanged();
        break;
    case Group::Prefs:
        // The language follows the prefs before prefsChanged, so any text built in those handlers
        // uses the new language.
        Lang::setZh(m_prefs.langZh);
        emit prefsChanged();
        break;
    case Group::Smart: emit smartChanged(); break;
    case Group::Email: emit emailChanged(); break;
    case Group::Files: emit itemsChanged(); break;
    case Group::Meta: emit metaChanged(); break;
    case Group::Activity: emit activityChanged(); break;
    case Group::History: emit historyChanged(); break;
    case Group::Watch: emit watchChanged(); break;
    case Group::Presets: emit presetsChanged(); break;
    }
    // changed() follows every group's own signal, including Files and Activity.
    emit changed();
}

void Store::setActiveTab(int tab)
{
    // The active tab and, below, the name wrapping are published only and are not written to the
    // settings.
    m_prefs.activeTab = tab;
    publish(Group::Prefs);
}

void Store::setWrapNames(bool on)
{
    m_prefs.wrapNames = on;
    publish(Group::Prefs);
}

void Store::setStatus(const QString& text, const QString& detail)
{
    // A plain text cannot be said in another language, so no sayer is kept, and a later setLangZh
    // leaves such a status as it is.
    m_statusSayer = {};
    // The launch's news about damaged files must not vanish behind the first report after it.
    const std::function<QString()> held = std::exchange(m_heldNotice, {});
    m_activity.status = sentences(text, held ? held() : QString());
    m_activity.statusDetail = detail;
    publish(Group::Activity);
}

void Store::setStatus(StatusSayer say)
{
    // The held news is copied before setStatus clears it, so the sayer installed afterwards can
    // join it again when the status is said in another language.
    const std::function<QString()> held = m_heldNotice;
    const auto [text, detail] = say();
    setStatus(text, detail);
    // Said again in another language, the status keeps the launch's news it was joined to.
    m_statusSayer = [say = std::move(say), held] {
        auto [text, detail] = say();
        return std::pair(sentences(text, held ? held() : QString()), detail);
    };
}

void Store::setStatusKeepingNotices(StatusSayer say)
{
    const std::function<QString()> held = m_heldNotice;
    setStatus(std::move(say));
    // setStatus has just cleared the held news, and putting it back keeps it for the report after
    // this one.
    m_heldNotice = held;
}

void Store::setLangZh(bool on)
{
    // Compared before the write, since the write changes m_prefs.langZh. The key is written even
    // when the value is the same.
    const bool switched = on != m_prefs.langZh;
    setPersistedFlag(&AppPrefs::langZh, on, SettingKeys::langZh);
    // Nothing is said again when the language did not change or when the status was a plain text.
    if (!switched || !m_statusSayer)
        return;
    // The current status and its detail are replaced together, from one call to the sayer.
    std::tie(m_activity.status, m_activity.statusDetail) = m_statusSayer();
    publish(Group::Activity);
}

void Store::setLastingStatus(std::function<QString()> say)
{
    const std::function<QString()> held = m_heldNotice;
    // The text is shown now, and it becomes the news held for the next report, ahead of any news
    // that was already held.
    setStatus([say] { return std::pair(say(), QString()); });
    // With the news held before it.
    m_heldNotice = [say = std::move(say), held] { return sentences(say(), held ? held() : QString()); };
}

void Store::setPersistedFlag(bool AppPrefs::*flag, bool value, const SettingKey<bool>& key)
{
    // Like the other persisted setters below, this hands on to PersistedSettings, which writes the
    // key on every call and publishes the changed group.
    m_persisted->setFlag(flag, value, key);
}

void Store::setSmartRenameKeepExt(bool on)
{
    m_persisted->setSmartRenameKeepExt(on);
}

void Store::setSmartRenameIgnoreText(const QString& text)
{
    m_persisted->setSmartRenameIgnoreText(text);
}

void Store::setSmartRenameInputText(const QString& text)
{
    // The Smart Rename input text and, below, its rows are kept in memory only and are published
    // as the Smart group.
    m_smart.smartRenameInputText = text;
    publish(Group::Smart);
}

void Store::setSmartRenameRows(QList<SmartRenameRow> rows)
{
    m_smart.smartRenameRows = std::move(rows);
    publish(Group::Smart);
}

void Store::setAiLang(NameLang lang)
{
    m_persisted->setAiLang(lang);
}

void Store::setBatchRuleOrder(const QList<BatchRuleKind>& order)
{
    m_persisted->setBatchRuleOrder(order);
}

void Store::setSmartRenameStyleOrder(const QList<SmartRenameStyle>& order)
{
    m_persisted->setSmartRenameStyleOrder(order);
}

void Store::setCustomCutTypes(const QList<SmartRename::CutType>& list)
{
    m_persisted->setCustomCutTypes(list);
}

void Store::setCustomNamingConfig(const SmartRename::CustomNamingConfig& config)
{
    m_persisted->setCustomNamingConfig(config);
}

void Store::setLearnedWordSplits(const QMap<QString, QStringList>& splits)
{
    m_persisted->setLearnedWordSplits(splits);
}

void Store::setSmartVariants(const QList<SmartVariant>& list, bool save)
{
    m_persisted->setSmartVariants(list, save);
}

void Store::setEmailTemplates(const QList<EmailTemplate>& list)
{
    m_persisted->setEmailTemplates(list);
}

void Store::setPendingEmailContexts(std::optional<QList<EmailFileContext>> contexts)
{
    // An empty optional clears the pending contexts. Either way the Email group is published.
    m_email.pendingEmailContexts = std::move(contexts);
    publish(Group::Email);
}

int Store::unsavedMetaItems() const
{
    // Answered entirely by the drafts subsystem; the Store keeps no count of its own.
    return m_metaDrafts->unsavedItems();
}

#include "root/store.h"

#include "ai/ai_naming_runner.h"
#include "bin/bin_controller.h"
#include "email/email_builtins.h"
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
#include "metadata/metadata_writer.h"
#include "platform/lang.h"
#include "platform/settings.h"
#include "platform/support_lock.h"
#include "root/file_dates.h"
#include "root/name_preview.h"
#include "root/presets.h"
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
    if (first.isEmpty() || second.isEmpty())
        return first + second;
    return first + L(" ", "") + second;
}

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

StoreServices StoreServices::production()
{
    StoreServices s;
    s.settings = std::make_shared<FileSettings>(FileSettings::defaultPath());
    const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    s.supportFolder = QDir(data).filePath("Wendlethorpe");
    s.preferredLanguages = QLocale::system().uiLanguages();
    s.sandboxed = qEnvironmentVariableIsSet("APP_SANDBOX_CONTAINER_ID");
    // Under a test runner the user's history is never touched.
    s.runningUnitTests = qEnvironmentVariableIsSet("XCTestConfigurationFilePath");
    if (s.runningUnitTests)
        s.supportFolder = QDir(QDir::tempPath()).filePath("BrindlecoveTestHistory");
    return s;
}

Store::Store(StoreServices services, QObject* parent) : QObject(parent), m_services(std::move(services))
{
    if (!m_services.settings)
        m_services.settings = std::make_shared<MemorySettings>();
    if (!m_services.folderAccess)
        m_services.folderAccess = std::make_shared<FolderAccess>();
    if (!m_services.metadataReader)
        m_services.metadataReader = MetadataReader::makeDefault();
    m_supportLock = m_services.supportLock ? m_services.supportLock
                                           : std::make_shared<SupportLock>(m_services.supportFolder);
    // Each subsystem is handed the siblings it uses, so each is made after them.
    m_access = std::make_unique<ScopedAccess>(*this);
    m_dates = std::make_unique<FileDates>(*this);
    m_bookkeeping = std::make_unique<ItemBookkeeping>(*this, *m_dates);
    m_undoHistory = std::make_unique<History>(*this, *m_access, *m_dates, *m_bookkeeping);
    m_listOps = std::make_unique<ListOperations>(*this, *m_access, *m_undoHistory);
    m_intake = std::make_unique<Intake>(*this, *m_access);
    m_folderWatch = std::make_unique<FolderWatch>(*this, *m_access, *m_dates, *m_undoHistory, *m_bookkeeping);
    m_aiRunner = std::make_unique<AINamingRunner>(*this);
    m_metaDrafts = std::make_unique<MetadataDrafts>(*this, metadataReader());
    m_emailTab = std::make_unique<EmailTab>(*this);
    restoreSettings();
    m_presets = std::make_unique<Presets>(*this);
    m_preview = std::make_unique<NamePreview>(*this, *m_dates);
    m_renamer = std::make_unique<Renamer>(*this, *m_preview, *m_access, *m_dates, *m_bookkeeping, *m_undoHistory);
    m_smartRun = std::make_unique<SmartRenameRun>(*this);
    m_smartVariants = std::make_unique<SmartVariants>(*this, *m_presets);
    m_smartHandOff = std::make_unique<SmartRenameHandOff>(*this, *m_renamer, *m_smartRun);
    m_smartEditors = std::make_unique<SmartRenameEditors>(*this, *m_smartRun);
    Lang::setZh(m_prefs.langZh);
    // The first status is said in the language shown, and again after a switch.
    m_statusSayer = [] { return std::pair(L("Drag files here to begin.", "拖入文件开始。"), QString()); };
    m_activity.status = m_statusSayer().first;
    History::RecoveryNews recovered;
    if (m_services.loadHistoryOnStart) {
        m_undoHistory->loadHistory();
        QList<SetAside> records;
        if (writesSupportFiles())
            TemporaryFiles::removeRecorded(supportFolder(), &records);
        TemporaryFiles::recordSeparately(!writesSupportFiles());
        if (!supportFolder().isEmpty())
            FileSwap::standard().setRecordFolder(supportFolder());
        if (!records.isEmpty())
            setLastingStatus([records] { return TemporaryFiles::setAsideNotice(records); });
        recovered = m_undoHistory->recoverJournals();
    }
    if (const auto damage = settings().damage())
        setLastingStatus([damage = *damage] { return settingsDamageMessage(damage); });
    if (!writesSupportFiles())
        setLastingStatus(supportFolderInUseNotice);
    // What recovery did is told once, at launch; news of damaged or set-aside files stays beside
    // the next report as well.
    if (!recovered.isEmpty()) {
        const auto held = m_heldNotice;
        setStatus([recovered] { return std::pair(recovered.said(), QString()); });
        m_heldNotice = held;
    }
    m_bin = std::make_unique<BinController>(*this, metadataReader(), *m_metaDrafts, *m_intake, *m_listOps, *m_access,
                                            *m_bookkeeping);
}

Store::~Store()
{
    m_undoHistory->flushPendingSaves();
    m_access->stopScopedAccess();
    if (FileSwap::standard().recordFolder() == supportFolder())
        FileSwap::standard().setRecordFolder({});
}

bool Store::writesSupportFiles() const
{
    return m_supportLock->mayWrite();
}

Store& Store::shared(StoreServices services)
{
    static Store* store = new Store(std::move(services));
    return *store;
}

void Store::restoreSettings()
{
    Settings& s = settings();
    if (auto cols = s.stored(SettingKeys::binCheckboxCols))
        for (const QString& c : *cols)
            m_meta.binCheckboxCols.insert(c);
    m_meta.binCheckboxCols.insert("Good");
    m_meta.binCheckboxCols.insert("Circle");

    m_prefs.mediaDriveMode = s.get(SettingKeys::mediaDriveMode);
    m_prefs.showRestoreAll = s.get(SettingKeys::showRestoreAll);
    m_prefs.quickEditMode = s.get(SettingKeys::quickEditMode);
    if (auto zh = s.stored(SettingKeys::langZh))
        m_prefs.langZh = *zh;
    else
        m_prefs.langZh = m_services.preferredLanguages.value(0).startsWith("zh");

    m_smart.smartRenameStyleOrder = loadSmartRenameStyleOrder();
    m_rules.batchRuleOrder = loadBatchRuleOrder();
    m_smart.customCutTypes = loadCutTypes();
    m_smart.customNamingConfig = loadCustomNamingConfig();
    m_smart.learnedWordSplits = loadLearnedWordSplits();
    m_smart.smartRenameKeepExt = s.get(SettingKeys::smartRenameKeepExt);
    m_smart.smartRenameIgnoreText = s.get(SettingKeys::smartRenameIgnoreText);
    m_smart.smartVariants = loadSmartVariants();
    m_email.emailTemplates = loadEmailTemplates();
    if (auto lang = s.stored(SettingKeys::aiLang))
        m_sections.aiLang = lookupRawValue<NameLang>(*lang).value_or(NameLang::automatic);
}

void Store::publish(Group group)
{
    switch (group) {
    case Group::Rules: emit rulesChanged(); break;
    case Group::Sections:
        m_preview->sectionsPublished();
        emit sectionsChanged();
        break;
    case Group::Prefs:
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
    emit changed();
}

void Store::setActiveTab(int tab)
{
    m_prefs.activeTab = tab;
    publish(Group::Prefs);
}

void Store::setWrapNames(bool on)
{
    m_prefs.wrapNames = on;
    publish(Group::Prefs);
}

void Store::setItems(QList<FileItem> items)
{
    if (items.size() != m_items.size())
        m_dates->clearCaches();
    m_items = std::move(items);
    publish(Group::Files);
}

void Store::itemsEdited(qsizetype previousCount)
{
    if (m_items.size() != previousCount)
        m_dates->clearCaches();
    publish(Group::Files);
}

void Store::setPresetNames(QStringList names)
{
    m_presetNames = std::move(names);
    publish(Group::Presets);
}

void Store::setStatus(const QString& text, const QString& detail)
{
    m_statusSayer = {};
    // The launch's news about damaged files must not vanish behind the first report after it.
    const std::function<QString()> held = std::exchange(m_heldNotice, {});
    m_activity.status = sentences(text, held ? held() : QString());
    m_activity.statusDetail = detail;
    publish(Group::Activity);
}

void Store::setStatus(StatusSayer say)
{
    const std::function<QString()> held = m_heldNotice;
    const auto [text, detail] = say();
    setStatus(text, detail);
    // Said again in another language, the status keeps the launch's news it was joined to.
    m_statusSayer = [say = std::move(say), held] {
        auto [text, detail] = say();
        return std::pair(sentences(text, held ? held() : QString()), detail);
    };
}

void Store::setLangZh(bool on)
{
    const bool switched = on != m_prefs.langZh;
    setPersistedFlag(&AppPrefs::langZh, on, SettingKeys::langZh);
    if (!switched || !m_statusSayer)
        return;
    std::tie(m_activity.status, m_activity.statusDetail) = m_statusSayer();
    publish(Group::Activity);
}

void Store::setLastingStatus(std::function<QString()> say)
{
    const std::function<QString()> held = m_heldNotice;
    setStatus([say] { return std::pair(say(), QString()); });
    // With the news held before it.
    m_heldNotice = [say = std::move(say), held] { return sentences(say(), held ? held() : QString()); };
}

void Store::setPersistedFlag(bool AppPrefs::*flag, bool value, const SettingKey<bool>& key)
{
    m_prefs.*flag = value;
    publish(Group::Prefs);
    settings().set(key, m_prefs.*flag);
}

void Store::setSmartRenameKeepExt(bool on)
{
    m_smart.smartRenameKeepExt = on;
    publish(Group::Smart);
    settings().set(SettingKeys::smartRenameKeepExt, on);
}

void Store::setSmartRenameIgnoreText(const QString& text)
{
    m_smart.smartRenameIgnoreText = text;
    publish(Group::Smart);
    settings().set(SettingKeys::smartRenameIgnoreText, text);
}

void Store::setSmartRenameInputText(const QString& text)
{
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
    m_sections.aiLang = lang;
    publish(Group::Sections);
    settings().set(SettingKeys::aiLang, rawValue(lang));
}

namespace {
template <typename E> QStringList rawList(const QList<E>& list)
{
    QStringList out;
    for (E e : list)
        out << rawValue(e);
    return out;
}

// A stored name listed twice is kept once: a duplicate would show the same rule card twice and
// run that rule twice, and the screens can only ever write each kind once.
template <typename E> QList<E> restoreOrder(const Settings& s, const SettingKey<QStringList>& key)
{
    QList<E> out;
    if (auto stored = s.stored(key))
        for (const QString& raw : *stored)
            if (auto e = lookupRawValue<E>(raw); e && !out.contains(*e))
                out << *e;
    for (E e : allCases<E>())
        if (!out.contains(e))
            out << e;
    return out;
}
}  // namespace

void Store::setBatchRuleOrder(const QList<BatchRuleKind>& order)
{
    m_rules.batchRuleOrder = order;
    publish(Group::Rules);
    settings().set(SettingKeys::batchRuleOrder, rawList(order));
}

void Store::setSmartRenameStyleOrder(const QList<SmartRenameStyle>& order)
{
    m_smart.smartRenameStyleOrder = order;
    publish(Group::Smart);
    settings().set(SettingKeys::smartRenameStyleOrder, rawList(order));
}

void Store::setCustomCutTypes(const QList<SmartRename::CutType>& list)
{
    m_preview->dropSmartFixes();
    m_smart.customCutTypes = list;
    publish(Group::Smart);
    settings().set(SettingKeys::customCutTypes, SmartRename::encodeCutTypes(list));
}

void Store::setCustomNamingConfig(const SmartRename::CustomNamingConfig& config)
{
    m_preview->dropSmartFixes();
    m_smart.customNamingConfig = config;
    publish(Group::Smart);
    settings().set(SettingKeys::customNamingConfig, config.encode());
}

void Store::setLearnedWordSplits(const QMap<QString, QStringList>& splits)
{
    m_preview->dropSmartFixes();
    m_smart.learnedWordSplits = splits;
    publish(Group::Smart);
    settings().set(SettingKeys::learnedWordSplits, encodeLearnedSplits(splits));
}

void Store::setSmartVariants(const QList<SmartVariant>& list, bool save)
{
    m_smart.smartVariants = list;
    publish(Group::Smart);
    if (save)
        settings().set(SettingKeys::smartVariants, encodeSmartVariants(list));
}

void Store::setEmailTemplates(const QList<EmailTemplate>& list)
{
    m_email.emailTemplates = list;
    publish(Group::Email);
    settings().set(SettingKeys::emailTemplates, encodeEmailTemplates(list));
}

void Store::setPendingEmailContexts(std::optional<QList<EmailFileContext>> contexts)
{
    m_email.pendingEmailContexts = std::move(contexts);
    publish(Group::Email);
}

int Store::unsavedMetaItems() const
{
    int n = 0;
    for (const FileItem& item : m_items) {
        const auto d = m_meta.metaDraft.constFind(item.id);
        const auto o = m_meta.metaOriginal.constFind(item.id);
        if (d != m_meta.metaDraft.cend() && o != m_meta.metaOriginal.cend()
            && MetadataWriter::hasWrittenChange(metaKindForPath(item.url), *o, *d))
            ++n;
    }
    return n;
}

QList<SmartRenameStyle> Store::loadSmartRenameStyleOrder() const
{
    return restoreOrder<SmartRenameStyle>(settings(), SettingKeys::smartRenameStyleOrder);
}

QList<BatchRuleKind> Store::loadBatchRuleOrder() const
{
    return restoreOrder<BatchRuleKind>(settings(), SettingKeys::batchRuleOrder);
}

QList<SmartRename::CutType> Store::loadCutTypes()
{
    const QList<SmartRename::CutType> builtIns = SmartRename::defaultCutTypes();
    QStringList seenNames;
    for (const auto& c : builtIns)
        seenNames << c.canonical;

    const auto data = settings().stored(SettingKeys::customCutTypes);
    const auto decoded = data ? SmartRename::decodeCutTypes(*data) : std::nullopt;
    if (!decoded) {
        writeAtLaunch([this, seenNames] { settings().set(SettingKeys::seenBuiltInCutTypes, seenNames); });
        return builtIns;
    }
    QSet<QString> seen = SmartRename::builtInCutTypeNames();
    if (auto stored = settings().stored(SettingKeys::seenBuiltInCutTypes))
        seen = QSet<QString>(stored->begin(), stored->end());
    const QList<SmartRename::CutType> merged = mergeBuiltInCutTypes(*decoded, seen);
    const bool grew = merged.size() > decoded->size();
    writeAtLaunch([this, seenNames, merged, grew, read = *data] {
        // A list the user saved meanwhile is theirs; the merge stands only over the one it was made from.
        if (grew && settings().stored(SettingKeys::customCutTypes) == read)
            settings().set(SettingKeys::customCutTypes, SmartRename::encodeCutTypes(merged));
        settings().set(SettingKeys::seenBuiltInCutTypes, seenNames);
    });
    return merged;
}

void Store::writeAtLaunch(std::function<void()> write)
{
    if (m_services.launchWrites)
        m_services.launchWrites(std::move(write));
    else
        write();
}

QList<SmartRename::CutType> Store::mergeBuiltInCutTypes(const QList<SmartRename::CutType>& user,
                                                        const QSet<QString>& seen)
{
    QSet<QString> userNames;
    for (const auto& c : user)
        userNames.insert(c.canonical.toLower());
    QList<SmartRename::CutType> out = user;
    for (const auto& b : SmartRename::defaultCutTypes()) {
        if (seen.contains(b.canonical) || userNames.contains(b.canonical.toLower()))
            continue;
        out << b;
    }
    return out;
}

SmartRename::CustomNamingConfig Store::loadCustomNamingConfig() const
{
    const auto data = settings().stored(SettingKeys::customNamingConfig);
    if (!data)
        return {};
    return SmartRename::CustomNamingConfig::decode(*data).value_or(SmartRename::CustomNamingConfig{});
}

QMap<QString, QStringList> Store::loadLearnedWordSplits() const
{
    const auto data = settings().stored(SettingKeys::learnedWordSplits);
    return data ? decodeLearnedSplits(*data).value_or(QMap<QString, QStringList>{}) : QMap<QString, QStringList>{};
}

QList<SmartVariant> Store::loadSmartVariants() const
{
    const auto data = settings().stored(SettingKeys::smartVariants);
    return data ? decodeSmartVariants(*data).value_or(QList<SmartVariant>{}) : QList<SmartVariant>{};
}

QList<EmailTemplate> Store::loadEmailTemplates() const
{
    const auto data = settings().stored(SettingKeys::emailTemplates);
    const auto list = data ? decodeEmailTemplates(*data) : std::nullopt;
    if (!list || list->isEmpty())
        return BuiltInEmail::all();
    return *list;
}

#pragma once
// The one shared model of the application. State is grouped into plain value structs; every
// change of a group goes through one publish(group), which runs the group's side effects and
// emits the group's signal plus changed(). The subsystems (presets, name preview, file dates, …)
// are classes of their own, owned here: each is handed, when it is made, the state slot of its
// own group, the small writers of the settings it changes (which the Store implements) and the
// siblings it uses, and changes the state only through those. The screens and tests reach the
// subsystems through their accessors and the settings through the functions below. All state
// changes happen on the main thread. Making a Store only wires these together; the launch
// (main.cpp) then runs the launch order on it (root/launch_order.h).
#include "email/email_state.h"
#include "files/folder_watch_state.h"
#include "files/history_state.h"
#include "metadata/meta_drafts_state.h"
#include "model/app_prefs.h"
#include "model/enums.h"
#include "model/file_item.h"
#include "model/file_list.h"
#include "model/move.h"
#include "model/rule_settings.h"
#include "model/state_slot.h"
#include "model/status_line.h"
#include "platform/folder_access.h"
#include "platform/settings_keys.h"
#include "platform/support_lock.h"
#include "smartrename/email_hand_over.h"
#include "smartrename/smart_settings.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QMap>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QUuid>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

class Settings;
class MetadataReader;
class MetadataDrafts;
class Presets;
class NamePreview;
class FileDates;
class History;
class Renamer;
class Intake;
class FolderWatch;
class ListOperations;
class ItemBookkeeping;
class ScopedAccess;
class SmartRenameRun;
class SmartVariants;
class SmartRenameHandOff;
class SmartRenameEditors;
class BinController;
class AINamingRunner;
class SupportLock;
class EmailTab;
class PersistedSettings;

// What a Store is built with; tests inject their own.
struct StoreServices {
    std::shared_ptr<Settings> settings;
    QString supportFolder;                           // history, rename log, presets
    QStringList preferredLanguages;                  // first entry decides the initial language
    bool sandboxed = false;                          // an access prompt can only appear when sandboxed
    bool runningUnitTests = false;                   // no access prompt; history kept apart from the user's
    std::shared_ptr<FolderAccess> folderAccess;      // grants everything when not given
    std::shared_ptr<AccessPrompter> accessPrompter;  // none: a refused move is not asked about
    int saveDelayMs = 500;                           // history and log saves are merged this long
    std::shared_ptr<MetadataReader> metadataReader;  // the empty reader when not given
    std::shared_ptr<SupportLock> supportLock;        // the folder's lock, taken already; else the launch takes it
    // Runs the settings writes a launch makes (the cut types' restore); at once when not given.
    // The application hands them to after the window's first frame: on a first launch the write
    // creates and syncs the settings file, which would otherwise come before that frame.
    std::function<void(std::function<void()>)> launchWrites;

    // Production services: settings file, $XDG_DATA_HOME/Wendlethorpe, the system languages.
    static StoreServices production();
};

class Store : public QObject,
              public StatusLine,
              public SmartSettingsWriter,
              public EmailHandOver,
              public EmailTemplatesWriter {
    Q_OBJECT
public:
    enum class Group { Rules, Sections, Prefs, Smart, Email, Files, Meta, Activity, History, Watch, Presets };

    explicit Store(StoreServices services, QObject* parent = nullptr);
    ~Store() override;

    Settings& settings() const { return *m_services.settings; }
    const StoreServices& services() const { return m_services; }
    QString supportFolder() const { return m_services.supportFolder; }
    // False while another process holds the support folder: this one then saves no history, log
    // or presets (platform/support_lock.h).
    bool writesSupportFiles() const;
    // Takes the lock on the support folder unless the services brought one; the launch's first
    // step (root/launch_order.h), as a Store does not touch the disk while it is made.
    void takeSupportLock();

    // ---- groups: read, and change with one publish ----
    const RuleSettings& rules() const { return m_rules; }
    template <typename F> void editRules(F&& f)
    {
        f(m_rules);
        publish(Group::Rules);
    }
    const NameSections& sections() const { return m_sections; }
    template <typename F> void editSections(F&& f)
    {
        f(m_sections);
        publish(Group::Sections);
    }
    const AppPrefs& prefs() const { return m_prefs; }
    void setActiveTab(int tab) override;
    void setWrapNames(bool on);
    const SmartSettings& smart() const { return m_smart; }
    const EmailState& email() const { return m_email; }
    // The listed files (a count change empties the date caches).
    FileList& files() { return m_files; }
    const QList<FileItem>& items() const { return m_files.items(); }
    void setItems(QList<FileItem> items) { m_files.setItems(std::move(items)); }
    template <typename F> void editItems(F&& f) { m_files.editItems(std::forward<F>(f)); }
    const MetaDrafts& meta() const { return m_meta; }
    template <typename F> void editMeta(F&& f)
    {
        f(m_meta);
        publish(Group::Meta);
    }
    const Activity& activity() const { return m_activity; }
    // The status line (model/status_line.h).
    using StatusLine::setLastingStatus;
    using StatusLine::setStatus;
    void setStatus(const QString& text, const QString& detail = {}) override;
    void setStatus(StatusSayer say) override;
    void setLastingStatus(std::function<QString()> say) override;
    // Said like setStatus, but the news held for the next report (setLastingStatus) stays held:
    // the launch tells what recovery did once, and the news of damaged files again after it.
    void setStatusKeepingNotices(StatusSayer say);
    const QString& status() const override { return m_activity.status; }
    const QString& statusDetail() const override { return m_activity.statusDetail; }
    template <typename F> void editActivity(F&& f)
    {
        f(m_activity);
        publish(Group::Activity);
    }
    const HistoryState& historyState() const { return m_history; }
    const FolderWatchState& watchState() const { return m_watch; }
    const QStringList& presetNames() const { return m_presetNames; }

    // Convenience reads used everywhere.
    bool langZh() const { return m_prefs.langZh; }

    // ---- persisted settings (root/persisted_settings.h): each setter writes its key even when the
    // value is unchanged ----
    void setPersistedFlag(bool AppPrefs::*flag, bool value, const SettingKey<bool>& key);
    void setMediaDriveMode(bool on) { setPersistedFlag(&AppPrefs::mediaDriveMode, on, SettingKeys::mediaDriveMode); }
    void setShowRestoreAll(bool on) { setPersistedFlag(&AppPrefs::showRestoreAll, on, SettingKeys::showRestoreAll); }
    void setQuickEditMode(bool on) { setPersistedFlag(&AppPrefs::quickEditMode, on, SettingKeys::quickEditMode); }
    void setLangZh(bool on);
    void setSmartRenameKeepExt(bool on);
    void setSmartRenameIgnoreText(const QString& text);
    void setSmartRenameInputText(const QString& text) override;
    void setSmartRenameRows(QList<SmartRenameRow> rows) override;
    void setAiLang(NameLang lang);
    void setBatchRuleOrder(const QList<BatchRuleKind>& order);
    void setSmartRenameStyleOrder(const QList<SmartRenameStyle>& order);
    void setCustomCutTypes(const QList<SmartRename::CutType>& list) override;
    void setCustomNamingConfig(const SmartRename::CustomNamingConfig& config) override;
    void setLearnedWordSplits(const QMap<QString, QStringList>& splits) override;
    // save false: kept in memory only, written with the next save of the list.
    void setSmartVariants(const QList<SmartVariant>& list, bool save = true) override;
    void setEmailTemplates(const QList<EmailTemplate>& list) override;
    void setPendingEmailContexts(std::optional<QList<EmailFileContext>> contexts) override;

    // Items whose draft differs from the metadata read from disk in what a save writes into the
    // file (MetadataDrafts::unsavedItems).
    int unsavedMetaItems() const;

    // ---- subsystems owned by the Store ----
    Presets& presets() const { return *m_presets; }
    NamePreview& preview() const { return *m_preview; }
    FileDates& dates() const { return *m_dates; }
    SmartRenameRun& smartRun() const { return *m_smartRun; }
    SmartVariants& variants() const { return *m_smartVariants; }
    // Apply Rename and the hand-off to the Email tab.
    SmartRenameHandOff& smartHandOff() const { return *m_smartHandOff; }
    // The taught word splits, cut types and naming layout as their editors change them.
    SmartRenameEditors& smartEditors() const { return *m_smartEditors; }
    // The Metadata editor's loads, saves and edits of the drafts.
    MetadataDrafts& metaDrafts() { return *m_metaDrafts; }
    // The bin table's rows, tools and background reads.
    BinController& bin() { return *m_bin; }

    // ---- file operations (files/): each subsystem's operations, owned here ----
    void setAccessPrompter(std::shared_ptr<AccessPrompter> prompter);
    History& history() { return *m_undoHistory; }
    const History& history() const { return *m_undoHistory; }
    Renamer& renamer() { return *m_renamer; }
    Intake& intake() { return *m_intake; }
    FolderWatch& watch() { return *m_folderWatch; }
    const FolderWatch& watch() const { return *m_folderWatch; }
    ListOperations& list() { return *m_listOps; }
    ItemBookkeeping& bookkeeping() { return *m_bookkeeping; }
    const ItemBookkeeping& bookkeeping() const { return *m_bookkeeping; }
    ScopedAccess& access() { return *m_access; }
    const ScopedAccess& access() const { return *m_access; }

    // The files behind a folder listing while folders are renamed (unpublished).
    const QList<FileItem>& fileBackup() const { return m_files.fileBackup(); }

    // ---- AI naming of every listed file (ai/ai_naming_runner.h) ----
    AINamingRunner& aiRunner() { return *m_aiRunner; }

    // ---- the Email tab's templates, sources and generation (email/email_tab.h) ----
    EmailTab& emailTab() { return *m_emailTab; }

signals:
    void rulesChanged();
    void sectionsChanged();
    void prefsChanged();
    void smartChanged();
    void emailChanged();
    void itemsChanged();
    void metaChanged();
    void activityChanged();
    void historyChanged();
    void watchChanged();
    void presetsChanged();
    void changed();  // after every group signal
    // Every batch of moves the application makes or undoes, once, as recorded for undo (an undo
    // announces the moves that took the files back). The list has already followed it; every
    // other view of files (bin rows, drafts, Smart Rename rows, the editor) follows from this.
    void filesMoved(const MoveBatch& moves);

private:
    void publish(Group group);
    // One group as the subsystem that keeps it sees it (model/state_slot.h).
    template <typename T> StateSlot<T> slot(T& state, Group group)
    {
        return StateSlot<T>(state, [this, group] { publish(group); });
    }

    StoreServices m_services;
    RuleSettings m_rules;
    NameSections m_sections;
    AppPrefs m_prefs;
    SmartSettings m_smart;
    EmailState m_email;
    FileList m_files;
    MetaDrafts m_meta;
    Activity m_activity;
    HistoryState m_history;
    FolderWatchState m_watch;
    QStringList m_presetNames;

    std::unique_ptr<Presets> m_presets;
    std::unique_ptr<NamePreview> m_preview;
    std::unique_ptr<FileDates> m_dates;
    std::unique_ptr<SmartRenameRun> m_smartRun;
    std::unique_ptr<SmartVariants> m_smartVariants;
    std::unique_ptr<SmartRenameHandOff> m_smartHandOff;
    std::unique_ptr<SmartRenameEditors> m_smartEditors;
    std::unique_ptr<PersistedSettings> m_persisted;

    StatusSayer m_statusSayer;              // how the current status is said again in another language
    std::function<QString()> m_heldNotice;  // says the launch's news about set-aside files, joined to the next status

    std::shared_ptr<SupportLock> m_supportLock;  // taken before anything reads the support folder
    std::optional<SupportFiles> m_supportFiles;

    // Declared after the state so that they go first and can still flush into it.
    std::unique_ptr<ScopedAccess> m_access;
    std::unique_ptr<ItemBookkeeping> m_bookkeeping;
    std::unique_ptr<History> m_undoHistory;
    std::unique_ptr<Renamer> m_renamer;
    std::unique_ptr<ListOperations> m_listOps;
    std::unique_ptr<Intake> m_intake;
    std::unique_ptr<FolderWatch> m_folderWatch;
    std::unique_ptr<AINamingRunner> m_aiRunner;
    std::unique_ptr<MetadataDrafts> m_metaDrafts;
    std::unique_ptr<EmailTab> m_emailTab;
    std::unique_ptr<BinController> m_bin;  // last: its reads stop before the rest goes
};

#pragma once
// The user's choices the Store keeps in the settings file: read into its groups once at launch,
// and written again by each setter, even when the value is unchanged. The Store makes one, hands
// it the slots of the groups it changes, and hands its setters on to it.
#include "model/enums.h"
#include "model/state_slot.h"
#include "platform/settings_keys.h"
#include "smartrename/smart_rename_types.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <functional>
#include <utility>

struct StoreServices;
class Settings;
struct AppPrefs;
struct EmailTemplate;
struct EmailState;
struct MetaDrafts;
struct NameSections;
struct RuleSettings;
struct SmartSettings;

// The groups the kept choices are read into at launch, before anything listens to them.
struct PersistedGroups {
    RuleSettings& rules;
    NameSections& sections;
    AppPrefs& prefs;
    SmartSettings& smart;
    EmailState& email;
    MetaDrafts& meta;
};

struct PersistedSettingsDeps {
    const StoreServices& services;  // the settings, the first language, the launch's writes
    StateSlot<RuleSettings> rules;
    StateSlot<NameSections> sections;
    StateSlot<AppPrefs> prefs;
    StateSlot<SmartSettings> smart;
    StateSlot<EmailState> email;
    // A change of the cut types, naming layout or word splits makes the preview's fixes stale.
    std::function<void()> dropSmartFixes;
};

class PersistedSettings {
public:
    explicit PersistedSettings(PersistedSettingsDeps deps) : m_deps(std::move(deps)) {}

    // Reads every kept choice into the groups.
    void restore(const PersistedGroups& into);

    void setFlag(bool AppPrefs::*flag, bool value, const SettingKey<bool>& key);
    void setSmartRenameKeepExt(bool on);
    void setSmartRenameIgnoreText(const QString& text);
    void setAiLang(NameLang lang);
    void setBatchRuleOrder(const QList<BatchRuleKind>& order);
    void setSmartRenameStyleOrder(const QList<SmartRenameStyle>& order);
    void setCustomCutTypes(const QList<SmartRename::CutType>& list);
    void setCustomNamingConfig(const SmartRename::CustomNamingConfig& config);
    void setLearnedWordSplits(const QMap<QString, QStringList>& splits);
    // save false: kept in memory only, written with the next save of the list.
    void setSmartVariants(const QList<SmartVariant>& list, bool save);
    void setEmailTemplates(const QList<EmailTemplate>& list);

private:
    Settings& settings() const;
    QList<SmartRename::CutType> loadCutTypes();
    void writeAtLaunch(std::function<void()> write);

    PersistedSettingsDeps m_deps;
};

#pragma once
// The user's choices the Store keeps in the settings file: read into its groups once at launch,
// and written again by each setter, even when the value is unchanged. The Store makes one and
// hands its setters on to it.
#include "model/enums.h"
#include "platform/settings_keys.h"
#include "smartrename/smart_rename_types.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <functional>

class Store;
class Settings;
struct AppPrefs;
struct EmailTemplate;

class PersistedSettings {
public:
    explicit PersistedSettings(Store& store);

    // Reads every kept choice into the Store's groups.
    void restore();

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

    Store& m_store;
};

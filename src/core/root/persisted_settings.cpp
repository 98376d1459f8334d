#include "root/persisted_settings.h"

#include "email/email_builtins.h"
#include "platform/settings.h"
#include "preview/name_preview.h"
#include "root/store.h"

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

// The user's cut types followed by the built-in ones they have neither seen nor named alike.
QList<SmartRename::CutType> mergeBuiltInCutTypes(const QList<SmartRename::CutType>& user, const QSet<QString>& seen)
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

SmartRename::CustomNamingConfig loadCustomNamingConfig(const Settings& s)
{
    const auto data = s.stored(SettingKeys::customNamingConfig);
    if (!data)
        return {};
    return SmartRename::CustomNamingConfig::decode(*data).value_or(SmartRename::CustomNamingConfig{});
}

QMap<QString, QStringList> loadLearnedWordSplits(const Settings& s)
{
    const auto data = s.stored(SettingKeys::learnedWordSplits);
    return data ? decodeLearnedSplits(*data).value_or(QMap<QString, QStringList>{}) : QMap<QString, QStringList>{};
}

QList<SmartVariant> loadSmartVariants(const Settings& s)
{
    const auto data = s.stored(SettingKeys::smartVariants);
    return data ? decodeSmartVariants(*data).value_or(QList<SmartVariant>{}) : QList<SmartVariant>{};
}

QList<EmailTemplate> loadEmailTemplates(const Settings& s)
{
    const auto data = s.stored(SettingKeys::emailTemplates);
    const auto list = data ? decodeEmailTemplates(*data) : std::nullopt;
    if (!list || list->isEmpty())
        return BuiltInEmail::all();
    return *list;
}
}  // namespace

PersistedSettings::PersistedSettings(Store& store) : m_store(store) {}

Settings& PersistedSettings::settings() const
{
    return m_store.settings();
}

void PersistedSettings::restore()
{
    Settings& s = settings();
    MetaDrafts& meta = m_store.m_meta;
    if (auto cols = s.stored(SettingKeys::binCheckboxCols))
        for (const QString& c : *cols)
            meta.binCheckboxCols.insert(c);
    meta.binCheckboxCols.insert("Good");
    meta.binCheckboxCols.insert("Circle");

    AppPrefs& prefs = m_store.m_prefs;
    prefs.mediaDriveMode = s.get(SettingKeys::mediaDriveMode);
    prefs.showRestoreAll = s.get(SettingKeys::showRestoreAll);
    prefs.quickEditMode = s.get(SettingKeys::quickEditMode);
    if (auto zh = s.stored(SettingKeys::langZh))
        prefs.langZh = *zh;
    else
        prefs.langZh = m_store.services().preferredLanguages.value(0).startsWith("zh");

    SmartSettings& smart = m_store.m_smart;
    smart.smartRenameStyleOrder = restoreOrder<SmartRenameStyle>(s, SettingKeys::smartRenameStyleOrder);
    m_store.m_rules.batchRuleOrder = restoreOrder<BatchRuleKind>(s, SettingKeys::batchRuleOrder);
    smart.customCutTypes = loadCutTypes();
    smart.customNamingConfig = loadCustomNamingConfig(s);
    smart.learnedWordSplits = loadLearnedWordSplits(s);
    smart.smartRenameKeepExt = s.get(SettingKeys::smartRenameKeepExt);
    smart.smartRenameIgnoreText = s.get(SettingKeys::smartRenameIgnoreText);
    smart.smartVariants = loadSmartVariants(s);
    m_store.m_email.emailTemplates = loadEmailTemplates(s);
    if (auto lang = s.stored(SettingKeys::aiLang))
        m_store.m_sections.aiLang = lookupRawValue<NameLang>(*lang).value_or(NameLang::automatic);
}

QList<SmartRename::CutType> PersistedSettings::loadCutTypes()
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

void PersistedSettings::writeAtLaunch(std::function<void()> write)
{
    if (m_store.services().launchWrites)
        m_store.services().launchWrites(std::move(write));
    else
        write();
}

void PersistedSettings::setFlag(bool AppPrefs::*flag, bool value, const SettingKey<bool>& key)
{
    m_store.m_prefs.*flag = value;
    m_store.publish(Store::Group::Prefs);
    settings().set(key, m_store.m_prefs.*flag);
}

void PersistedSettings::setSmartRenameKeepExt(bool on)
{
    m_store.m_smart.smartRenameKeepExt = on;
    m_store.publish(Store::Group::Smart);
    settings().set(SettingKeys::smartRenameKeepExt, on);
}

void PersistedSettings::setSmartRenameIgnoreText(const QString& text)
{
    m_store.m_smart.smartRenameIgnoreText = text;
    m_store.publish(Store::Group::Smart);
    settings().set(SettingKeys::smartRenameIgnoreText, text);
}

void PersistedSettings::setAiLang(NameLang lang)
{
    m_store.m_sections.aiLang = lang;
    m_store.publish(Store::Group::Sections);
    settings().set(SettingKeys::aiLang, rawValue(lang));
}

void PersistedSettings::setBatchRuleOrder(const QList<BatchRuleKind>& order)
{
    m_store.m_rules.batchRuleOrder = order;
    m_store.publish(Store::Group::Rules);
    settings().set(SettingKeys::batchRuleOrder, rawList(order));
}

void PersistedSettings::setSmartRenameStyleOrder(const QList<SmartRenameStyle>& order)
{
    m_store.m_smart.smartRenameStyleOrder = order;
    m_store.publish(Store::Group::Smart);
    settings().set(SettingKeys::smartRenameStyleOrder, rawList(order));
}

void PersistedSettings::setCustomCutTypes(const QList<SmartRename::CutType>& list)
{
    m_store.preview().dropSmartFixes();
    m_store.m_smart.customCutTypes = list;
    m_store.publish(Store::Group::Smart);
    settings().set(SettingKeys::customCutTypes, SmartRename::encodeCutTypes(list));
}

void PersistedSettings::setCustomNamingConfig(const SmartRename::CustomNamingConfig& config)
{
    m_store.preview().dropSmartFixes();
    m_store.m_smart.customNamingConfig = config;
    m_store.publish(Store::Group::Smart);
    settings().set(SettingKeys::customNamingConfig, config.encode());
}

void PersistedSettings::setLearnedWordSplits(const QMap<QString, QStringList>& splits)
{
    m_store.preview().dropSmartFixes();
    m_store.m_smart.learnedWordSplits = splits;
    m_store.publish(Store::Group::Smart);
    settings().set(SettingKeys::learnedWordSplits, encodeLearnedSplits(splits));
}

void PersistedSettings::setSmartVariants(const QList<SmartVariant>& list, bool save)
{
    m_store.m_smart.smartVariants = list;
    m_store.publish(Store::Group::Smart);
    if (save)
        settings().set(SettingKeys::smartVariants, encodeSmartVariants(list));
}

void PersistedSettings::setEmailTemplates(const QList<EmailTemplate>& list)
{
    m_store.m_email.emailTemplates = list;
    m_store.publish(Store::Group::Email);
    settings().set(SettingKeys::emailTemplates, encodeEmailTemplates(list));
}

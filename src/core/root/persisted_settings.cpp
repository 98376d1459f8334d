/*
 * Reads the saved settings into the state groups at launch, and through its setters edits one
 * group and stores the new value under that value's key. restore() fills each group from the
 * Settings store and falls back to defaults or built-ins where a value is missing or does not
 * decode. The cut types are merged with built-in ones the user has not yet seen, and the writes
 * this needs go through writeAtLaunch(), so the caller decides when they happen. Setters that
 * change how a stem is recognised drop the Smart Rename cache before their edit.
 */
#include "root/persisted_settings.h"

#include "email/email_builtins.h"
#include "platform/settings.h"
#include "root/store.h"

namespace {
// Stores an enum list as each value's raw text, the form restoreOrder() reads back through
// lookupRawValue.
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
    // Stored names that match no case are skipped, and every case missing from the list is then
    // appended in allCases() order. Example: stored [b, x, b] over cases a, b, c gives [b, a, c].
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
    // User names are compared case-insensitively, so a user type named like a built-in one in any
    // case keeps that built-in out; `seen` is compared exactly.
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
    // Missing or undecodable data gives a default-constructed config.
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
    // Missing, undecodable or empty stored templates all give the built-in set instead.
    if (!list || list->isEmpty())
        return BuiltInEmail::all();
    return *list;
}
}  // namespace

Settings& PersistedSettings::settings() const
{
    return *m_deps.services.settings;
}

void PersistedSettings::restore(const PersistedGroups& into)
{
    Settings& s = settings();
    MetaDrafts& meta = into.meta;
    // Stored columns are added to the set rather than replacing it, and "Good" and "Circle" are
    // added whatever was stored.
    if (auto cols = s.stored(SettingKeys::binCheckboxCols))
        for (const QString& c : *cols)
            meta.binCheckboxCols.insert(c);
    meta.binCheckboxCols.insert("Good");
    meta.binCheckboxCols.insert("Circle");

    AppPrefs& prefs = into.prefs;
    prefs.mediaDriveMode = s.get(SettingKeys::mediaDriveMode);
    prefs.showRestoreAll = s.get(SettingKeys::showRestoreAll);
    prefs.quickEditMode = s.get(SettingKeys::quickEditMode);
    // A stored choice wins; otherwise Chinese is chosen when the first preferred language starts
    // with "zh", and an empty list gives false through value(0).
    if (auto zh = s.stored(SettingKeys::langZh))
        prefs.langZh = *zh;
    else
        prefs.langZh = m_deps.services.preferredLanguages.value(0).startsWith("zh");

    SmartSettings& smart = into.smart;
    smart.smartRenameStyleOrder = restoreOrder<SmartRenameStyle>(s, SettingKeys::smartRenameStyleOrder);
    into.rules.batchRuleOrder = restoreOrder<BatchRuleKind>(s, SettingKeys::batchRuleOrder);
    smart.customCutTypes = loadCutTypes();
    smart.customNamingConfig = loadCustomNamingConfig(s);
    smart.learnedWordSplits = loadLearnedWordSplits(s);
    smart.smartRenameKeepExt = s.get(SettingKeys::smartRenameKeepExt);
    smart.smartRenameIgnoreText = s.get(SettingKeys::smartRenameIgnoreText);
    smart.smartVariants = loadSmartVariants(s);
    into.email.emailTemplates = loadEmailTemplates(s);
    // An unknown stored value falls back to automatic; with nothing stored, aiLang keeps the value
    // it already had.
    if (auto lang = s.stored(SettingKeys::aiLang))
        into.sections.aiLang = lookupRawValue<NameLang>(*lang).value_or(NameLang::automatic);
}

// Nothing stored, or data that does not decode, gives the built-ins and marks them all seen;
// otherwise the built-ins not yet seen are appended to the user's list.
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
    // Without a stored seen list, builtInCutTypeNames() stands in for it.
    QSet<QString> seen = SmartRename::builtInCutTypeNames();
    if (auto stored = settings().stored(SettingKeys::seenBuiltInCutTypes))
        seen = QSet<QString>(stored->begin(), stored->end());
    const QList<SmartRename::CutType> merged = mergeBuiltInCutTypes(*decoded, seen);
    // The merged list is written back only when a built-in was appended, but the seen list is
    // rewritten to all current built-ins either way, so a built-in appended now is not appended
    // again at a later launch.
    const bool grew = merged.size() > decoded->size();
    writeAtLaunch([this, seenNames, merged, grew, read = *data] {
        // A list the user saved meanwhile is theirs; the merge stands only over the one it was made from.
        if (grew && settings().stored(SettingKeys::customCutTypes) == read)
            settings().set(SettingKeys::customCutTypes, SmartRename::encodeCutTypes(merged));
        settings().set(SettingKeys::seenBuiltInCutTypes, seenNames);
    });
    return merged;
}

// A launchWrites hook, when set, takes the write and decides when it runs; without one it runs at
// once, inside restore().
void PersistedSettings::writeAtLaunch(std::function<void()> write)
{
    if (m_deps.services.launchWrites)
        m_deps.services.launchWrites(std::move(write));
    else
        write();
}

// Stores the flag as read back after the edit rather than `value` itself, so the disk holds what
// the state kept.
void PersistedSettings::setFlag(bool AppPrefs::*flag, bool value, const SettingKey<bool>& key)
{
    m_deps.prefs.edit([&](AppPrefs& prefs) { prefs.*flag = value; });
    settings().set(key, m_deps.prefs.get().*flag);
}

void PersistedSettings::setSmartRenameKeepExt(bool on)
{
    m_deps.smart.edit([&](SmartSettings& smart) { smart.smartRenameKeepExt = on; });
    settings().set(SettingKeys::smartRenameKeepExt, on);
}

void PersistedSettings::setSmartRenameIgnoreText(const QString& text)
{
    m_deps.smart.edit([&](SmartSettings& smart) { smart.smartRenameIgnoreText = text; });
    settings().set(SettingKeys::smartRenameIgnoreText, text);
}

void PersistedSettings::setAiLang(NameLang lang)
{
    m_deps.sections.edit([&](NameSections& sections) { sections.aiLang = lang; });
    settings().set(SettingKeys::aiLang, rawValue(lang));
}

void PersistedSettings::setBatchRuleOrder(const QList<BatchRuleKind>& order)
{
    m_deps.rules.edit([&](RuleSettings& rules) { rules.batchRuleOrder = order; });
    settings().set(SettingKeys::batchRuleOrder, rawList(order));
}

void PersistedSettings::setSmartRenameStyleOrder(const QList<SmartRenameStyle>& order)
{
    m_deps.smart.edit([&](SmartSettings& smart) { smart.smartRenameStyleOrder = order; });
    settings().set(SettingKeys::smartRenameStyleOrder, rawList(order));
}

void PersistedSettings::setCustomCutTypes(const QList<SmartRename::CutType>& list)
{
    // Smart Rename results are cached by stem only, and the cut types change what a stem becomes,
    // so the cache is dropped before the edit.
    m_deps.dropSmartFixes();
    m_deps.smart.edit([&](SmartSettings& smart) { smart.customCutTypes = list; });
    settings().set(SettingKeys::customCutTypes, SmartRename::encodeCutTypes(list));
}

void PersistedSettings::setCustomNamingConfig(const SmartRename::CustomNamingConfig& config)
{
    m_deps.dropSmartFixes();
    m_deps.smart.edit([&](SmartSettings& smart) { smart.customNamingConfig = config; });
    settings().set(SettingKeys::customNamingConfig, config.encode());
}

void PersistedSettings::setLearnedWordSplits(const QMap<QString, QStringList>& splits)
{
    m_deps.dropSmartFixes();
    m_deps.smart.edit([&](SmartSettings& smart) { smart.learnedWordSplits = splits; });
    settings().set(SettingKeys::learnedWordSplits, encodeLearnedSplits(splits));
}

// With `save` false the state changes but the stored variants stay as they were.
void PersistedSettings::setSmartVariants(const QList<SmartVariant>& list, bool save)
{
    m_deps.smart.edit([&](SmartSettings& smart) { smart.smartVariants = list; });
    if (save)
        settings().set(SettingKeys::smartVariants, encodeSmartVariants(list));
}

void PersistedSettings::setEmailTemplates(const QList<EmailTemplate>& list)
{
    m_deps.email.edit([&](EmailState& email) { email.emailTemplates = list; });
    settings().set(SettingKeys::emailTemplates, encodeEmailTemplates(list));
}

/*
 * Applies a saved rule set, a variant or a Batch Rules preset, on top of the recognised names, and
 * edits the list of variants. applyRuleSet runs applyRulesToRow on each chosen row. The rule set
 * is turned into engine settings, the date text for the row's file is found, and the shown
 * extension is set aside before the rules run. Each row keeps its recognised name in
 * preVariantName, so any later rule set, or a reset, starts again from it. SmartVariants reads the
 * current rows and variants from the settings, changes a copy and writes the whole list back
 * through the writer. It reports the outcome on the status line.
 */
#include "smartrename/smart_variants.h"

#include "dates/file_dates.h"
#include "model/rule_engine.h"
#include "model/status_line.h"
#include "platform/lang.h"
#include "presets/presets.h"
#include "smartrename/smart_rename_clean.h"

namespace SmartRename {

namespace {
// The ending "." + extension that a name shown with its file's extension carries: the rules
// work on the name before it, so that a number or suffix never lands after the extension.
QString shownExtensionEnding(const SmartRenameRow& row, const QString& name)
{
    // A row from a file takes the file's own extension; a pasted row takes the one split from its
    // original text.
    const QString ext = row.sourceItem ? ownExtension(*row.sourceItem) : splitExtension(row.original).second;
    if (ext.isEmpty())
        return {};
    const QString ending = u'.' + ext;
    // Name "clip.MOV" with ext "mov" gives ".MOV" in the name's own case. A name that is only
    // ".mov" gives nothing, so a stem is never left empty.
    return name.size() > ending.size() && name.endsWith(ending, Qt::CaseInsensitive) ? name.right(ending.size())
                                                                                     : QString();
}
}  // namespace

RuleSettings variantRuleSettings(const GUIPreset& rules)
{
    // Starts from default settings, so anything the preset does not set stays at its default.
    RuleSettings settings;
    rules.applyTo(settings);
    return settings;
}

std::optional<QString> variantExtension(const GUIPreset& rules)
{
    // An absent flag counts as off.
    if (!rules.extEnabled.value_or(false))
        return std::nullopt;
    return cleanExtensionText(rules.extText.value_or(QString()));
}

void applyRulesToRow(const QString& name, const GUIPreset& rules, SmartRenameRow& row, int index, int total,
                     const QList<BatchRuleKind>& order, AppliedRules& counts)
{
    // The first application stores the recognised name; later ones find it already set and start
    // from it, not from the previous variant's result.
    const QString base = row.preVariantName.value_or(row.corrected);
    row.preVariantName = base;
    const RuleSettings settings = variantRuleSettings(rules);
    std::optional<QString> path;
    std::optional<QDateTime> captureDate;
    if (row.sourceItem) {
        path = row.sourceItem->url;
        captureDate = row.sourceItem->captureDate;
    }
    // A file's path and capture date are passed only for rows from files; pasted rows get the date
    // text without them.
    QString dateText = ruleSetDateText(settings, path, captureDate);
    // Falls back to today's date only for a file row whose date could not be read while the date
    // rule is on; a pasted row with empty date text stays empty and is not counted.
    const bool today = dateText.isEmpty() && settings.dateEnabled && row.sourceItem;
    if (today)
        dateText = ruleSetDateText(settings, std::nullopt, std::nullopt);
    const QString ending = shownExtensionEnding(row, base);
    // For "clip.mov" with ending ".mov", the rules see "clip", and any counter or suffix goes
    // before the extension.
    const QString stem = base.left(base.size() - ending.size());
    bool tooSlow = false;
    // The leading :: calls the global rule engine, not SmartVariants::applyRules.
    const QString applied = ::applyRules(settings, stem, index, total, dateText, order, &tooSlow);
    row.variantName = name;
    row.regexTooSlow = tooSlow;
    if (tooSlow) {
        // As in Batch Rules: no new name at all rather than the other rules' half of one.
        row.corrected = base;
        row.variantExt.reset();
        ++counts.tooSlow;
        return;
    }
    // The ending set aside earlier is put back unchanged after the rules' result.
    row.corrected = applied + ending;
    // Only rows from files take the set's extension; a pasted row has no file to give one to.
    row.variantExt = row.sourceItem ? variantExtension(rules) : std::nullopt;
    if (today)
        ++counts.todayFallbacks;
}

AppliedRules applyRuleSet(QList<SmartRenameRow> rows, const QString& name, const GUIPreset& rules,
                          const std::optional<QUuid>& rowId, const QList<BatchRuleKind>& order)
{
    AppliedRules out;
    // total counts every row, so with rowId chosen the one changed row is still numbered by its
    // place in the full list.
    const int total = int(rows.size());
    for (int i = 0; i < total; ++i) {
        // With rowId given, every other row is passed over untouched; an id that matches no row
        // changes nothing.
        if (rowId && rows[i].id != *rowId)
            continue;
        applyRulesToRow(name, rules, rows[i], i, total, order, out);
    }
    out.rows = std::move(rows);
    return out;
}

QString appliedStatus(const QString& name, int total, bool oneRow, int todayFallbacks, int tooSlow)
{
    const QString n = QString::number(total);
    // With oneRow the text leaves out the count; otherwise total is the number of rows in the
    // list.
    QString status = oneRow ? L(QStringLiteral("Applied “%1”.").arg(name), QStringLiteral("已套用「%1」。").arg(name))
                            : L(QStringLiteral("Applied “%1” to %2 name(s).").arg(name, n),
                                QStringLiteral("已把「%1」套用到 %2 个名字。").arg(name, n));
    // Each note is added only when its count is at least one, in English and in Chinese alike.
    if (todayFallbacks >= 1) {
        const QString d = QString::number(todayFallbacks);
        status += L(QStringLiteral(" %1 had no readable file date, so today's date was used.").arg(d),
                    QStringLiteral("其中 %1 个读不到文件日期，已改用今天的日期。").arg(d));
    }
    if (tooSlow >= 1) {
        const QString k = QString::number(tooSlow);
        status += L(QStringLiteral(" %1 not changed: regular expression too slow.").arg(k),
                    QStringLiteral("其中 %1 个未改：正则表达式太慢。").arg(k));
    }
    return status;
}

}  // namespace SmartRename

std::optional<GUIPreset> SmartVariants::currentRulesOrRefuse()
{
    const GUIPreset rules = m_presets.current();
    // An empty summary is taken to mean no rule is switched on.
    if (!rules.summary().isEmpty())
        return rules;
    m_deps.status.sayStatus([] {
        return L("Batch Rules has nothing switched on — turn some rules on first.",
                 "Batch Rules 里没有开启任何规则 —— 先开启一些规则。");
    });
    return std::nullopt;
}

void SmartVariants::saveCurrentRulesAsVariant(const std::function<std::optional<QString>()>& askName)
{
    const std::optional<GUIPreset> rules = currentRulesOrRefuse();
    if (!rules)
        return;
    const std::optional<QString> answer = askName();
    // A cancelled prompt and a name of only blanks are both treated as an empty name, and nothing
    // is saved.
    const QString name = answer ? answer->trimmed() : QString();
    if (name.isEmpty())
        return;
    QList<SmartVariant> list = m_deps.smart.smartVariants;
    // Each save gets a new id, so two variants may carry the same name.
    list.append({QUuid::createUuid(), name, *rules});
    m_deps.write.setSmartVariants(list);
    m_deps.status.sayStatus([name] { return L("Saved variant: ", "已保存变体：") + name + L(".", "。"); });
}

void SmartVariants::copyPresetAsVariant(const QString& presetName)
{
    // A preset that cannot be read adds nothing and says nothing.
    const std::optional<GUIPreset> rules = m_presets.read(presetName);
    if (!rules)
        return;
    QList<SmartVariant> list = m_deps.smart.smartVariants;
    list.append({QUuid::createUuid(), presetName, *rules});
    m_deps.write.setSmartVariants(list);
}

void SmartVariants::updateVariantFromCurrentRules(const QUuid& id)
{
    const std::optional<GUIPreset> rules = currentRulesOrRefuse();
    if (!rules)
        return;
    QList<SmartVariant> list = m_deps.smart.smartVariants;
    // Every variant with the id is updated; an unknown id still writes the unchanged list.
    for (SmartVariant& v : list)
        if (v.id == id)
            v.rules = *rules;
    m_deps.write.setSmartVariants(list);
}

void SmartVariants::deleteVariant(const QUuid& id)
{
    QList<SmartVariant> list = m_deps.smart.smartVariants;
    // Removes every entry with the id.
    list.removeIf([&](const SmartVariant& v) { return v.id == id; });
    m_deps.write.setSmartVariants(list);
}

// The name is written when the field finishes editing, so that quitting right after typing it
// does not lose it.
void SmartVariants::renameVariant(const QUuid& id, const QString& name, bool finished)
{
    QList<SmartVariant> list = m_deps.smart.smartVariants;
    bool changed = false;
    for (SmartVariant& v : list) {
        // Only a real change of name marks the list as changed.
        if (v.id == id && v.name != name) {
            v.name = name;
            changed = true;
        }
    }
    // While typing, a changed name is kept in memory without saving; finishing saves even when
    // this keystroke changed nothing.
    if (changed || finished)
        m_deps.write.setSmartVariants(list, finished);
}

void SmartVariants::applyRules(const QString& name, const GUIPreset& rules, const std::optional<QUuid>& rowId)
{
    // Works on a copy of the current rows; the writer receives the whole list, including rows the
    // set did not touch.
    SmartRename::AppliedRules applied = SmartRename::applyRuleSet(m_deps.smart.smartRenameRows, name, rules, rowId,
                                                                  m_rules.batchRuleOrder);
    const int total = int(applied.rows.size());
    m_deps.write.setSmartRenameRows(std::move(applied.rows));
    m_deps.status.sayStatus(
        [name, total, oneRow = rowId.has_value(), today = applied.todayFallbacks, slow = applied.tooSlow] {
            return SmartRename::appliedStatus(name, total, oneRow, today, slow);
        });
}

void SmartVariants::applySavedPreset(const QString& presetName, const std::optional<QUuid>& rowId)
{
    // The preset's own name is what the status line reports.
    if (const std::optional<GUIPreset> rules = m_presets.read(presetName))
        applyRules(presetName, *rules, rowId);
}

void SmartVariants::resetToRecognized(const std::optional<QUuid>& rowId)
{
    // Passes rowId on, so either one row or all of them return to their recognised names.
    m_deps.write.setSmartRenameRows(SmartRename::resetToRecognized(m_deps.smart.smartRenameRows, rowId));
}

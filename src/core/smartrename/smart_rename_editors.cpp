/*
 * Holds the text rules behind the Smart Rename settings editors and the editor methods that apply
 * them. Each editing method copies the current setting out of m_deps.smart, changes the copy, and
 * hands the whole value back through m_deps.write; nothing is changed in place. Teaching or
 * forgetting a word also calls m_smartRun.recognize() after the write. Cut types are found by
 * their QUuid, and the naming layout's section order is changed only by moving one section or
 * resetting it.
 */
#include "smartrename/smart_rename_editors.h"

#include "smartrename/smart_rename_run.h"

namespace SmartRename {

namespace {
bool isBlank(QChar c)
{
    // Only tabs and Unicode space separators count, so line feeds and carriage returns survive
    // trimming, unlike with QString::trimmed.
    return c == u'\t' || c.category() == QChar::Separator_Space;
}
}  // namespace

QString trimBlanks(const QString& text)
{
    // Trims from both ends. The second loop stops at `begin`, so an all-blank text gives an empty
    // string. For example, "\t ab  " gives begin 2 and end 4, so the result is "ab".
    qsizetype begin = 0, end = text.size();
    while (begin < end && isBlank(text.at(begin)))
        ++begin;
    while (end > begin && isBlank(text.at(end - 1)))
        --end;
    return text.mid(begin, end - begin);
}

QString taughtWordKey(const QString& word)
{
    // For example, " Abc\t" is stored under "ABC".
    return trimBlanks(word).toUpper();
}

QStringList taughtSplitWords(const QString& splitAs)
{
    // Only the ASCII space cuts. "a  b" gives ["a", "b"], while "a\tb c" gives ["a\tb", "c"],
    // because a tab stays inside its word.
    return splitAs.split(u' ', Qt::SkipEmptyParts);
}

bool canTeach(const QString& word, const QString& splitAs)
{
    return !trimBlanks(word).isEmpty() && !trimBlanks(splitAs).isEmpty();
}

QString cutTypeVariantsText(const CutType& cutType)
{
    return cutType.variants.join(QStringLiteral(", "));
}

QStringList parseCutTypeVariants(const QString& text)
{
    QStringList out;
    for (const QString& piece : text.split(u',', Qt::SkipEmptyParts)) {
        // A piece holding only blanks trims to empty and is dropped. For example, "ab, ,cd" gives
        // ["AB", "CD"], which cutTypeVariantsText then shows as "AB, CD".
        const QString variant = trimBlanks(piece).toUpper();
        if (!variant.isEmpty())
            out << variant;
    }
    return out;
}

std::optional<QList<CustomNamingConfig::SectionKind>> movedSection(const QList<CustomNamingConfig::SectionKind>& order,
                                                                   const QStringList& dropped,
                                                                   CustomNamingConfig::SectionKind target)
{
    if (dropped.isEmpty())
        return std::nullopt;
    std::optional<CustomNamingConfig::SectionKind> dragged;
    // The dropped text must equal a section's raw value exactly, with the same letter case. Any
    // other text refuses the drop.
    for (CustomNamingConfig::SectionKind kind : CustomNamingConfig::allSections())
        if (CustomNamingConfig::rawValue(kind) == dropped.first())
            dragged = kind;
    if (!dragged)
        return std::nullopt;
    const qsizetype from = order.indexOf(*dragged);
    const qsizetype to = order.indexOf(target);
    // The drop is refused when the dragged section or the target is not in `order`, or when the
    // two are the same entry.
    if (from < 0 || to < 0 || from == to)
        return std::nullopt;
    QList<CustomNamingConfig::SectionKind> moved = order;
    // QList::move puts the dragged section at the target's index. Take [A,B,C,D]: dropping A on C
    // gives [B,C,A,D], after the target, and dropping D on B gives [A,D,B,C], before it.
    moved.move(from, to);
    return moved;
}

}  // namespace SmartRename

bool SmartRenameEditors::teachWord(const QString& word, const QString& splitAs)
{
    const QString key = SmartRename::taughtWordKey(word);
    const QStringList words = SmartRename::taughtSplitWords(splitAs);
    // Returns before any write, so a blank field leaves the stored splits and the rows untouched.
    if (key.isEmpty() || words.isEmpty())
        return false;
    QMap<QString, QStringList> splits = m_deps.smart.learnedWordSplits;
    // insert replaces the words of an earlier split stored under the same key.
    splits.insert(key, words);
    m_deps.write.setLearnedWordSplits(splits);
    // The recognise call comes after the new map is written.
    m_smartRun.recognize();
    return true;
}

void SmartRenameEditors::forgetWord(const QString& key)
{
    // The key is used as given, not normalised. An unknown key still writes the unchanged map and
    // recognises again.
    QMap<QString, QStringList> splits = m_deps.smart.learnedWordSplits;
    splits.remove(key);
    m_deps.write.setLearnedWordSplits(splits);
    m_smartRun.recognize();
}

void SmartRenameEditors::addCutType()
{
    QList<SmartRename::CutType> list = m_deps.smart.customCutTypes;
    // The new cut type gets a fresh id, an empty name and no variants, and goes at the end of the
    // list.
    list.append({QUuid::createUuid(), QString(), {}});
    m_deps.write.setCustomCutTypes(list);
}

void SmartRenameEditors::resetCutTypes()
{
    m_deps.write.setCustomCutTypes(SmartRename::defaultCutTypes());
}

void SmartRenameEditors::deleteCutType(const QUuid& id)
{
    QList<SmartRename::CutType> list = m_deps.smart.customCutTypes;
    // Removes every entry with this id. An unknown id writes the list unchanged.
    list.removeIf([&](const SmartRename::CutType& c) { return c.id == id; });
    m_deps.write.setCustomCutTypes(list);
}

template <typename F> void SmartRenameEditors::editCutType(const QUuid& id, F&& f)
{
    QList<SmartRename::CutType> list = m_deps.smart.customCutTypes;
    // `f` runs on every entry with the id, and the list is written even when none matched.
    for (SmartRename::CutType& c : list)
        if (c.id == id)
            f(c);
    m_deps.write.setCustomCutTypes(list);
}

void SmartRenameEditors::setCutTypeName(const QUuid& id, const QString& name)
{
    editCutType(id, [&](SmartRename::CutType& c) { c.canonical = name; });
}

void SmartRenameEditors::setCutTypeVariants(const QUuid& id, const QString& text)
{
    // The text is parsed once, outside the lambda.
    const QStringList variants = SmartRename::parseCutTypeVariants(text);
    editCutType(id, [&](SmartRename::CutType& c) { c.variants = variants; });
}

void SmartRenameEditors::setNamingConfig(const SmartRename::CustomNamingConfig& config)
{
    m_deps.write.setCustomNamingConfig(config);
}

bool SmartRenameEditors::moveSection(const QStringList& dropped, SmartRename::CustomNamingConfig::SectionKind target)
{
    SmartRename::CustomNamingConfig config = m_deps.smart.customNamingConfig;
    const auto order = SmartRename::movedSection(config.sectionOrder, dropped, target);
    // A refused drop writes nothing and returns false.
    if (!order)
        return false;
    config.sectionOrder = *order;
    m_deps.write.setCustomNamingConfig(config);
    return true;
}

void SmartRenameEditors::resetSectionOrder()
{
    SmartRename::CustomNamingConfig config = m_deps.smart.customNamingConfig;
    // Only the order is reset; every other field of the naming config keeps its current value.
    config.sectionOrder = SmartRename::CustomNamingConfig::allSections();
    m_deps.write.setCustomNamingConfig(config);
}

// Custom columns added by name or as a group.
#include "bin_custom_columns.h"

#include "bin/bin_controller.h"
#include "bin/bin_desk.h"
#include "model/status_line.h"
#include "platform/lang.h"
#include "platform/settings.h"

#include <algorithm>

namespace {
// Strips only spaces and tabs from both ends and leaves other whitespace such as newlines in
// place, so "\t Scene 2 " becomes "Scene 2".
QString trimBlanksAndTabs(QString text)
{
    const auto blank = [](QChar c) { return c == u' ' || c == u'\t'; };
    qsizetype begin = 0, end = text.size();
    while (begin < end && blank(text[begin]))
        ++begin;
    while (end > begin && blank(text[end - 1]))
        --end;
    return text.mid(begin, end - begin);
}
}  // namespace

void BinCustomColumns::addCustomColumn()
{
    BinDesk* desk = m_bin.desk();
    if (!desk)
        return;
    const auto answer = desk->promptCustomColumn();
    if (!answer)
        return;
    // Commas become spaces before trimming, so " a,b" gives "a b". A name made only of blanks and
    // commas ends up empty and is dropped.
    const QString name = trimBlanksAndTabs(QString(answer->first).replace(u',', u' '));
    if (name.isEmpty() || m_bin.customCols().contains(name))
        return;
    m_bin.setCustomCols(m_bin.customCols() + QStringList{name});
    // answer->second picks a checkbox column. The name joins the checkbox set in the metadata
    // state, and the whole set is saved to settings sorted, so the stored list has a fixed order.
    if (!answer->second)
        return;
    m_meta.edit([&name](MetaDrafts& m) { m.binCheckboxCols.insert(name); });
    QStringList names = m_meta.get().binCheckboxCols.values();
    std::sort(names.begin(), names.end());
    m_settings.set(SettingKeys::binCheckboxCols, names);
}

void BinCustomColumns::addColumns(const QStringList& names)
{
    QStringList cols = m_bin.customCols();
    for (const QString& name : names)
        if (!cols.contains(name))
            cols.append(name);
    // setCustomCols is called only when at least one name was new.
    if (cols != m_bin.customCols())
        m_bin.setCustomCols(cols);
    // The count is of the names given, including those already present.
    m_status.sayStatus(
        [n = QString::number(names.size())] { return L("Added ", "已添加 ") + n + L(" columns.", " 列。"); });
}

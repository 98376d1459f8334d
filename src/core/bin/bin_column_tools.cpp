// Column edit tools.
#include "bin_column_tools.h"

#include "bin/bin_controller.h"
#include "bin/bin_desk.h"
#include "model/rule_settings.h"
#include "model/status_line.h"
#include "platform/lang.h"

namespace {
QString num(qsizetype n)
{
    return QString::number(n);
}
}  // namespace

// Uses the selected rows when there are any, in the table order selectedRowIndices gives.
// Otherwise it uses every index from 0 to the row count minus one. An empty table gives an empty
// list, and each tool then returns early or changes nothing.
QList<int> BinColumnTools::targetRows() const
{
    QList<int> out = m_bin.selectedRowIndices();
    if (!out.isEmpty())
        return out;
    const int n = int(m_bin.rows().size());
    out.reserve(n);
    for (int i = 0; i < n; ++i)
        out.append(i);
    return out;
}

// Gives nullopt when no desk is attached, so every tool treats a missing desk the same as a
// cancelled prompt.
std::optional<QString> BinColumnTools::ask(const QString& title, const QString& message, const QString& start)
{
    BinDesk* desk = m_bin.desk();
    if (!desk)
        return std::nullopt;
    return desk->promptText(title, message, start);
}

// The values follow targetRows order and are kept in m_colClip for pasteColumn. They also go to
// the system clipboard as one line per row, but only when a desk is attached; the status count is
// said either way.
void BinColumnTools::copyColumn(const QString& key)
{
    QStringList values;
    for (int i : targetRows())
        values.append(m_bin.rows()[i].value(key));
    m_colClip = values;
    if (BinDesk* desk = m_bin.desk())
        desk->setClipboardText(values.join(u'\n'));
    m_status.sayStatus(
        [n = num(values.size())] { return L("Copied column (", "已复制列（") + n + L(" rows).", " 行）。"); });
}

// The snapshot is taken before the targets are known, so a paste that changes nothing still adds
// an undo step. The i-th target takes the i-th copied value and the loop stops at the shorter
// list: 3 copied values over 5 targets fill only the first 3. A row that is not editable is
// skipped but still uses up its value.
void BinColumnTools::pasteColumn(const QString& key)
{
    m_bin.pushToolSnapshot();
    const QList<int> targets = targetRows();
    QList<int> changed;
    m_bin.editRows([&](QList<BinRow>& rows) {
        for (int i = 0; i < targets.size() && i < m_colClip.size(); ++i) {
            BinRow& row = rows[targets[i]];
            if (!row.isEditable(key))
                continue;
            row.setValue(m_colClip[i], key);
            changed.append(targets[i]);
        }
        // The indices returned tell the bin which rows to write back to the drafts.
        return changed;
    });
    m_status.sayStatus(
        [n = num(changed.size())] { return L("Pasted column into ", "已粘贴列到 ") + n + L(" rows.", " 行。"); });
}

// Prompts before taking the snapshot, so a cancelled prompt leaves the undo history alone. An
// empty answer is still applied and clears the cell on every editable target.
void BinColumnTools::batchInput(const QString& key, const QString& title)
{
    const QList<int> targets = targetRows();
    if (targets.isEmpty())
        return;
    const QString n = num(targets.size());
    const auto answer = ask(L("Batch input", "批量输入"),
                            Lang::zh()
                                ? QString::fromUtf8("把「") + title + QString::fromUtf8("」批量设为（") + n
                                      + QString::fromUtf8(" 行）：")
                                : QString::fromUtf8("Set “") + title + QString::fromUtf8("” on ") + n + " row(s) to:",
                            {});
    if (!answer)
        return;
    m_bin.pushToolSnapshot();
    QList<int> changed;
    m_bin.editRows([&](QList<BinRow>& rows) {
        for (int i : targets)
            if (rows[i].isEditable(key)) {
                rows[i].setValue(*answer, key);
                changed.append(i);
            }
        return changed;
    });
    const QString m = num(changed.size());
    m_status.sayStatus([title, m] {
        return Lang::zh() ? QString::fromUtf8("已批量设置「") + title + QString::fromUtf8("」到 ") + m
                                + QString::fromUtf8(" 行。")
                          : QString::fromUtf8("Batch set “") + title + QString::fromUtf8("” on ") + m + " row(s).";
    });
}

// Needs at least two selected rows. The first one in table order is the source, and it is copied
// before the edit, so the other rows read its values as they were. Every field column and the date
// are copied wherever a cell is editable. No status is said.
void BinColumnTools::fillDown()
{
    const QList<int> selected = m_bin.selectedRowIndices();
    if (selected.size() < 2)
        return;
    m_bin.pushToolSnapshot();
    const BinRow source = m_bin.rows()[selected.first()];
    QStringList keys;
    for (const BinController::FieldCol& col : m_bin.fieldColumns())
        keys.append(col.id);
    keys.append(QStringLiteral("date"));
    m_bin.editRows([&](QList<BinRow>& rows) {
        for (int i : selected.mid(1))
            for (const QString& key : keys)
                if (rows[i].isEditable(key))
                    rows[i].setValue(source.value(key), key);
        // Reports every row after the first, including rows where no cell could change.
        return selected.mid(1);
    });
}

// The prompt starts from the saved template text. A cancelled or empty formula does nothing. The
// formula goes into the clip name of every target without the editable check the other tools make.
void BinColumnTools::setClipNameFormula()
{
    const QList<int> targets = targetRows();
    if (targets.isEmpty())
        return;
    const QString n = num(targets.size());
    const auto formula = ask(L("Set Clip Name formula", "设置剪辑名公式"),
                             L("Formula for ", "为 ") + n
                                 + L(" row(s), e.g. %scene_%shot_%take:", " 行设置公式，例如 %scene_%shot_%take："),
                             m_sections.templateText);
    if (!formula || formula->isEmpty())
        return;
    m_bin.pushToolSnapshot();
    m_bin.editRows([&](QList<BinRow>& rows) {
        for (int i : targets)
            rows[i].setValue(*formula, QStringLiteral("clipname"));
        return targets;
    });
    m_status.sayStatus([n] {
        return L("Applied the formula to ", "已把公式应用到 ") + n
             + L(" row(s) — Clip Name updates live as fields change.", " 行 —— 字段变了，剪辑名会自动更新。");
    });
}

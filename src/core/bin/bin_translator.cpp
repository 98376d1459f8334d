/*
 * Runs a column translation as a chain of asynchronous requests. translateColumn collects the ids
 * of the rows whose cell for the key is editable, next() sends one non-empty cell and continues
 * from that answer's callback, and finish() reports the count and frees the bin. The members
 * m_work, m_index, m_translated and m_snapshotTaken carry the run between callbacks, and m_running
 * guards against a second run.
 */
#include "bin_translator.h"

#include "ai/ai_name.h"
#include "bin/bin_controller.h"
#include "model/rule_settings.h"
#include "model/status_line.h"
#include "platform/lang.h"

BinTranslator::BinTranslator(BinController& bin, StatusLine& status, const NameSections& sections)
    : m_bin(bin), m_status(status), m_sections(sections)
{
    // Passing empty services fills both members with the AIName defaults, so m_services never
    // holds an empty function.
    setServices({});
}

void BinTranslator::setServices(Services services)
{
    if (!services.availability)
        services.availability = [] { return AIName::availability(); };
    if (!services.translate)
        services.translate = AIName::translate;
    m_services = std::move(services);
}

QString BinTranslator::targetLanguage(NameLang lang)
{
    const QString name = promptName(lang);
    // An empty prompt name falls back to "English".
    return name.isEmpty() ? QStringLiteral("English") : name;
}

QString BinTranslator::menuTitle() const
{
    return L("Translate column → ", "翻译列 → ") + targetLanguage(m_sections.aiLang);
}

void BinTranslator::translateColumn(const QString& key)
{
    // A call during a run, or while the bin is busy with something else, does nothing.
    if (m_running || m_bin.busy())
        return;
    const AIName::Availability state = m_services.availability();
    if (state != AIName::Availability::available) {
        m_status.sayStatus([state] { return AIName::unavailableMessage(state); });
        return;
    }
    m_key = key;
    m_language = targetLanguage(m_sections.aiLang);
    m_running = true;
    m_bin.setBusy(true);
    m_work.clear();
    // Only ids are kept, because row positions may change before each cell's turn.
    for (const BinRow& row : m_bin.rows())
        if (row.isEditable(key))
            m_work.append(row.id);
    m_index = 0;
    m_translated = 0;
    m_snapshotTaken = false;
    next();
}

int BinTranslator::indexOf(const QUuid& id) const
{
    const QList<BinRow>& rows = m_bin.rows();
    for (int i = 0; i < rows.size(); ++i)
        if (rows[i].id == id)
            return i;
    return -1;
}

// Rows are looked up by id before the request and again after it: the user may sort, edit or
// remove rows while the model answers.
void BinTranslator::next()
{
    for (; m_index < m_work.size(); ++m_index) {
        if (m_bin.stopRequested())
            break;
        const QUuid id = m_work.at(m_index);
        const int index = indexOf(id);
        if (index < 0)
            continue;
        const QString text = m_bin.rows().at(index).value(m_key);
        if (text.isEmpty())
            continue;
        m_services.translate(text, m_language, this, [this, id](std::optional<QString> answer) {
            // A failed answer, or a row removed while waiting, leaves the cell as it was and is
            // not counted, but the run still moves on.
            const int at = answer ? indexOf(id) : -1;
            if (at >= 0) {
                // The whole run is one undo step, taken before its first cell.
                if (!m_snapshotTaken)
                    m_bin.pushToolSnapshot();
                m_snapshotTaken = true;
                m_bin.editRows([&](QList<BinRow>& rows) {
                    rows[at].setValue(*answer, m_key);
                    return QList<int>{at};
                });
                ++m_translated;
            }
            ++m_index;
            next();
        });
        // One request per call: the answer's callback advances m_index and calls next() again.
        return;
    }
    // Reached when the list is done or Stop was asked for; after a stop, the remaining cells are
    // left untranslated.
    finish();
}

void BinTranslator::finish()
{
    const QString n = QString::number(m_translated);
    m_status.sayStatus([n, language = m_language] {
        return L("Translated ", "已翻译 ") + n + L(" cell(s) to ", " 个单元格为 ") + language + L(".", "。");
    });
    m_running = false;
    m_work.clear();
    m_bin.setBusy(false);
    emit finished();
}

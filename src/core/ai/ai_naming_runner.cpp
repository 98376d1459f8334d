/*
 * Drives a naming run over the listed files, one at a time, through the runner's services. run()
 * checks availability and records the items' ids. next() asks for a file's text; that callback
 * calls askName, whose callback stores the answer and calls next() again, so the loop moves
 * forward only on asynchronous answers. stop() sets aiStopRequested in the activity and ends the
 * runner's questions. Each callback checks that flag and calls finish, which writes the summary
 * and the failure tooltip to the status line and emits finished().
 */
#include "ai_naming_runner.h"

#include "ai/ai_name.h"
#include "model/file_list.h"
#include "model/status_line.h"
#include "platform/lang.h"

namespace {
// The files the model server failed on, apart from those without readable text, with what went
// wrong the last time; it follows the summary, after a blank in English and none in Chinese.
QString failureSentence(const QList<AINamingRunner::Failed>& failed)
{
    // Only called with a non-empty list: finish uses it just when failures were recorded.
    const QString n = QString::number(failed.size());
    const QString last = ModelServer::failureText(failed.last().failure);
    return L(QStringLiteral(" The model server failed on %1 file(s) (last error: %2).").arg(n, last),
             QStringLiteral("模型服务处理 %1 个文件失败（最后一次错误：%2）。").arg(n, last));
}

// Each failed file with what went wrong, one a line: the status line's tooltip.
QString failureList(const QList<AINamingRunner::Failed>& failed)
{
    QStringList lines;
    for (const AINamingRunner::Failed& f : failed)
        lines << f.path + L(": ", "：") + ModelServer::failureText(f.failure);
    return lines.join(u'\n');
}
}  // namespace

AINamingRunner::AINamingRunner(AINamingDeps deps, QObject* parent) : QObject(parent), m_deps(std::move(deps))
{
    // Fills every service with its AIName default.
    setServices({});
}

void AINamingRunner::setServices(Services services)
{
    if (!services.availability)
        services.availability = [] { return AIName::status(); };
    if (!services.contentText)
        services.contentText = AIName::contentText;
    if (!services.suggestName)
        services.suggestName = AIName::nameReply;
    m_services = std::move(services);
}

void AINamingRunner::run()
{
    if (m_running)
        return;
    const AIName::Probe probe = m_services.availability();
    if (probe.state != AIName::Availability::available) {
        m_deps.status.sayStatus([probe] { return AIName::unavailableMessage(probe); });
        return;
    }
    if (m_deps.files.items().isEmpty())
        return;
    m_running = true;
    m_deps.activity.edit([](Activity& a) {
        a.aiBusy = true;
        a.aiStopRequested = false;
    });
    // Ids rather than positions: files that are removed or reordered during the run are looked up
    // again by itemById on each turn.
    m_ids.clear();
    for (const FileItem& item : m_deps.files.items())
        m_ids << item.id;
    m_index = 0;
    m_named = 0;
    m_skipped = 0;
    m_failed.clear();
    next();
}

void AINamingRunner::stop()
{
    m_deps.activity.edit([](Activity& a) { a.aiStopRequested = true; });
    AIName::stopRequests(this);
}

bool AINamingRunner::stopping() const
{
    return m_deps.activity.get().aiStopRequested;
}

const FileItem* AINamingRunner::itemById(const QUuid& id) const
{
    for (const FileItem& item : m_deps.files.items())
        if (item.id == id)
            return &item;
    return nullptr;
}

void AINamingRunner::next()
{
    const int n = int(m_ids.size());
    for (; m_index < n; ++m_index) {
        // Checked before each file, so a stop that comes during a skip or a missing item ends the
        // run here.
        if (stopping())
            return finish(true);
        // Counts from 1: the third of ten files shows 3/10.
        const QString progress = QString::number(m_index + 1) + '/' + QString::number(n);
        m_deps.activity.edit([&](Activity& a) { a.aiProgress = progress; });
        // The last run's summary would otherwise stand for this run until it ends.
        m_deps.status.sayStatus([progress] { return L("AI naming ", "AI 命名中 ") + progress + u'…'; });
        const QUuid id = m_ids.at(m_index);
        const FileItem* item = itemById(id);
        if (!item)
            continue;  // removed before its turn: counts nowhere
        // Kept for store(), which records failures by path.
        m_path = item->url;
        m_services.contentText(item->url, this, [this, id](std::optional<QString> text) {
            if (stopping())
                return finish(true);
            if (!text) {
                ++m_skipped;
                ++m_index;
                return next();
            }
            askName(id, *text);
        });
        // The callback advances m_index and calls next() itself, so the loop is left here.
        return;
    }
    finish(false);
}

void AINamingRunner::askName(const QUuid& id, const QString& text)
{
    const QString language = promptName(m_deps.sections.get().aiLang);
    m_services.suggestName(text, language, this, [this, id](const AIName::Reply& reply) {
        // An answer that arrives despite the stop is still stored, and next() then sees the flag
        // and finishes. Here m_index is not advanced, so this file counts among the rest.
        if (!reply.text && stopping())
            return finish(true);  // ended by Stop: this file is not done
        store(id, reply);
        ++m_index;
        next();
    });
}

void AINamingRunner::store(const QUuid& id, const AIName::Reply& reply)
{
    // A failed request counts as neither named nor skipped; it appears in the failure sentence
    // instead.
    if (!reply.text && reply.failure.failed()) {
        m_failed << Failed{m_path, reply.failure};
        return;
    }
    const std::optional<QString>& answer = reply.text;
    // No usable name, or the file was removed while the model was answering.
    if (!answer || !itemById(id)) {
        ++m_skipped;
        return;
    }
    auto edit = [&](auto change) {
        m_deps.files.editItems([&](QList<FileItem>& items) {
            for (FileItem& item : items)
                if (item.id == id) {
                    change(item);
                    break;
                }
        });
    };
    edit([&](FileItem& item) { item.aiName = *answer; });
    edit([](FileItem& item) { item.useAI = true; });
    ++m_named;
}

void AINamingRunner::finish(bool stopped)
{
    // A run that named no file switches the AI name section off.
    m_deps.sections.edit([&](NameSections& s) { s.useAIName = m_named > 0; });
    // Example: ten files, stopped while asking about the fourth (m_index 3), leaves 7 not done.
    const std::optional<int> rest = stopped ? std::optional<int>(int(m_ids.size()) - m_index) : std::nullopt;
    // The lambda holds copies of the counts, so a later run does not change this text. The pair's
    // second part is the tooltip, empty when nothing failed.
    m_deps.status.setStatus([named = m_named, skipped = m_skipped, rest, failed = m_failed] {
        QString text = summary(named, skipped, rest);
        if (failed.isEmpty())
            return std::pair(text, QString());
        return std::pair(text + failureSentence(failed), failureList(failed));
    });
    m_deps.activity.edit([](Activity& a) {
        a.aiBusy = false;
        a.aiProgress.clear();
    });
    // Cleared before finished() so that a handler can start the next run at once.
    m_running = false;
    m_ids.clear();
    emit finished();
}

QString AINamingRunner::summary(int named, int skipped, std::optional<int> rest)
{
    const QString n = QString::number(named);
    if (rest)
        return L("Stopped. AI named ", "已停止。AI 命名 ") + n + L(" file(s); ", " 个，剩余 ") + QString::number(*rest)
             + L(" not done.", " 个未处理。");
    // For example, 4 named and 0 skipped gives "AI named 4 file(s)."; with 2 skipped it gives "AI
    // named 4 file(s), 2 skipped (no readable text)."
    if (skipped == 0)
        return L("AI named ", "AI 命名 ") + n + L(" file(s)", " 个") + L(".", "。");
    return L("AI named ", "AI 命名 ") + n + L(" file(s)", " 个") + L(", ", "，跳过 ") + QString::number(skipped)
         + L(" skipped (no readable text).", " 个（无可读文本）。");
}

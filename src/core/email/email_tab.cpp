/*
 * Runs the Email tab over one EmailState reached through a StateSlot: every change to the tab's
 * own state goes through edit(), which hands the callback only the tab part, while every change to
 * the template list is handed whole to the writer. enter() resets the tab, then takes Smart
 * Rename's hand-over, or falls back to the loaded files and recognises their names. Taking a
 * hand-over picks a template whose mode fits the count and generates at once. generate() checks
 * each listed file against the disk, spells the names apart and renders with one date.
 * followMoves() keeps both the held and the pending contexts on their files as moves are made or
 * undone.
 */
#include "email/email_tab.h"

#include "email/email_builtins.h"
#include "email/email_files.h"
#include "model/file_list.h"
#include "model/status_line.h"
#include "platform/atomic_write.h"
#include "platform/lang.h"
#include "smartrename/smart_rename_handoff.h"
#include "smartrename/smart_settings.h"

#include <QFile>
#include <QFileInfo>

namespace {

// The line a new template starts with: each file by its corrected name, followed by the name it
// had before.
const QString kNewLine = QStringLiteral("- %corrected_name (was %original_name)");

// Linear search by id; the first match wins, and -1 means the id is not in the list.
int indexOf(const QList<EmailTemplate>& list, const QUuid& id)
{
    for (int i = 0; i < list.size(); ++i)
        if (list[i].id == id)
            return i;
    return -1;
}

// The contexts from files, as held or as handed over, follow every move: an e-mail names each
// file as it is on disk when it is generated.
QList<EmailFileContext> followed(QList<EmailFileContext> contexts, const MoveBatch& moves, bool& changed)
{
    // Only contexts that carry a path can follow a move; fromFiles remembers their positions so
    // that each remapped path can be matched back to its context.
    QList<qsizetype> fromFiles;
    QStringList paths;
    for (qsizetype i = 0; i < contexts.size(); ++i)
        if (!contexts[i].path.isEmpty()) {
            fromFiles << i;
            paths << contexts[i].path;
        }
    // The loop below indexes now in step with paths, so it relies on remapMovedURLs returning one
    // result per path, in the same order.
    const QStringList now = remapMovedURLs(paths, moves);
    for (qsizetype k = 0; k < fromFiles.size(); ++k)
        if (now[k] != paths[k]) {
            EmailFiles::followFile(contexts[fromFiles[k]], now[k]);
            changed = true;
        }
    return contexts;
}

}  // namespace

EmailTab::EmailTab(EmailTabDeps deps) : m_deps(std::move(deps)) {}

void EmailTab::followMoves(const MoveBatch& moves)
{
    // Edits are published only when some path moved, so a batch of unrelated moves leaves the
    // tab's state untouched.
    bool held = false;
    QList<EmailFileContext> contexts = followed(state().contexts, moves, held);
    if (held)
        edit([&](EmailTabState& s) { s.contexts = std::move(contexts); });
    if (const auto& pending = email().pendingEmailContexts) {
        bool handed = false;
        // followed takes its list by value, so *pending is copied here, before the edit below
        // replaces the optional that pending refers to.
        QList<EmailFileContext> moved = followed(*pending, moves, handed);
        if (handed)
            m_deps.email.edit([&](EmailState& e) { e.pendingEmailContexts = std::move(moved); });
    }
}

// The live list is searched on every read, so changes saved elsewhere are seen; once the template
// is deleted, the copy taken when the access was made is returned instead.
EmailTemplate EmailTab::TemplateAccess::get() const
{
    const QList<EmailTemplate>& list = m_email->emailTemplates;
    const int i = indexOf(list, m_snapshot.id);
    return i >= 0 ? list[i] : m_snapshot;
}

// The whole list is copied, changed at one index and handed to the writer; if the id is gone,
// nothing is written, so an editor still bound to a deleted template cannot bring it back.
void EmailTab::TemplateAccess::set(const EmailTemplate& t) const
{
    QList<EmailTemplate> list = m_email->emailTemplates;
    const int i = indexOf(list, m_snapshot.id);
    if (i < 0)
        return;
    list[i] = t;
    m_writer->setEmailTemplates(list);
}

// Narrows the slot's edit to the tab state, so callers of edit() cannot change the templates or
// the pending hand-over.
template <typename F> void EmailTab::edit(F&& f)
{
    m_deps.email.edit([&](EmailState& e) { f(e.tab); });
}

void EmailTab::setTemplates(const QList<EmailTemplate>& list)
{
    m_deps.templates.setEmailTemplates(list);
}

const EmailTabState& EmailTab::state() const
{
    return email().tab;
}

// The fresh state drops earlier contexts, results and custom values; since the contexts are now
// empty, a missing hand-over always falls through to the loaded files.
void EmailTab::enter()
{
    const QList<EmailTemplate>& list = email().emailTemplates;
    EmailTabState fresh;
    if (!list.isEmpty())
        fresh.selectedTemplateID = list.first().id;
    edit([&](EmailTabState& s) { s = fresh; });
    takePendingContexts();
}

// A remembered id whose template has since been deleted falls back to the first template, so
// something is picked whenever the list is not empty.
std::optional<EmailTemplate> EmailTab::selectedTemplate() const
{
    const QList<EmailTemplate>& list = email().emailTemplates;
    if (list.isEmpty())
        return std::nullopt;
    if (const auto& id = state().selectedTemplateID) {
        const int i = indexOf(list, *id);
        if (i >= 0)
            return list[i];
    }
    return list.first();
}

std::optional<EmailTab::TemplateAccess> EmailTab::templateBinding() const
{
    // The access is built on the template that is shown, so the editor writes to the same one the
    // picker displays.
    const auto t = selectedTemplate();
    if (!t)
        return std::nullopt;
    return TemplateAccess(email(), m_deps.templates, *t);
}

void EmailTab::select(const std::optional<QUuid>& id)
{
    edit([&](EmailTabState& s) { s.selectedTemplateID = id; });
}

void EmailTab::setShowEditor(bool on)
{
    edit([&](EmailTabState& s) { s.showEditor = on; });
}

void EmailTab::setNewFieldName(const QString& text)
{
    edit([&](EmailTabState& s) { s.newFieldName = text; });
}

void EmailTab::setCustomValue(const QString& field, const QString& value)
{
    // Inserting under an existing field replaces the value typed before.
    edit([&](EmailTabState& s) { s.customValues.insert(field, value); });
}

void EmailTab::setBatchResult(const QString& text)
{
    edit([&](EmailTabState& s) { s.batchResult = text; });
}

// Results get fresh ids on every generate, so an edit aimed at an earlier rendering matches
// nothing and changes nothing.
void EmailTab::setResultText(const QUuid& resultId, const QString& text)
{
    edit([&](EmailTabState& s) {
        for (RenderedEmail& r : s.perFileResults)
            if (r.id == resultId)
                r.text = text;
    });
}

bool EmailTab::canGenerate() const
{
    // The same two conditions generate() checks before it does anything.
    return selectedTemplate() && !state().contexts.isEmpty();
}

// The picked template, the editor's visibility and the field-name entry do not count as something
// to clear.
bool EmailTab::canClear() const
{
    const EmailTabState& s = state();
    return !s.contexts.isEmpty() || !s.batchResult.isEmpty() || !s.perFileResults.isEmpty()
        || !s.customValues.isEmpty();
}

void EmailTab::generate()
{
    const auto t = selectedTemplate();
    if (!t || state().contexts.isEmpty())
        return;
    // Each line is checked against the disk as the text is made: a file moved or deleted by
    // another program, or not (or no longer) under the name listed, is not named as delivered.
    QList<EmailFileContext> present;
    // Collects each left-out file's path under its reason, for the status line.
    SmartRename::LeftOut leftOut;
    for (const EmailFileContext& c : state().contexts) {
        const SmartRename::LeftOutBecause why = EmailFiles::whyLeftOut(c);
        if (why == SmartRename::LeftOutBecause::nothing)
            present << c;
        else
            leftOut.add(why, c.path);
    }
    // Only the files that will be listed are spelled apart, so a file that was left out cannot
    // change how another file is named.
    EmailFiles::spellApart(present);
    // One date for the whole rendering, so a batch never straddles midnight.
    const QString date = emailDate();
    edit([&](EmailTabState& s) {
        // The count becomes the files actually listed: for example, 5 contexts with 2 gone give 3,
        // which sourceLabel then shows.
        s.sourceCount = present.size();
        // Only one kind of result is kept at a time: a per-file rendering clears the batch text,
        // and a batch rendering clears the per-file list.
        if (t->mode == EmailTemplate::Mode::perFile) {
            s.batchResult.clear();
            s.perFileResults.clear();
            for (const EmailFileContext& c : present)
                s.perFileResults << RenderedEmail{QUuid::createUuid(), c.correctedName,
                                                  t->renderPerFile(c, s.customValues, date)};
        } else {
            // With every file left out, the batch text is empty instead of a body rendered with an
            // empty file list.
            s.batchResult = present.isEmpty() ? QString() : t->renderBatch(present, s.customValues, date);
            s.perFileResults.clear();
        }
    });
    if (!leftOut.isEmpty())
        m_deps.status.setStatus([leftOut] { return std::pair(leftOut.said(false), leftOut.gone.join(u'\n')); });
}

// The picked template, the editor's visibility and the field-name entry survive a clear.
void EmailTab::clearResults()
{
    edit([](EmailTabState& s) {
        s.contexts.clear();
        s.source = EmailSource::none;
        s.sourceCount = 0;
        s.customValues.clear();
        s.batchResult.clear();
        s.perFileResults.clear();
    });
}

void EmailTab::takePendingContexts()
{
    // A copy of the hand-over, since the slot's optional is emptied below while its contents are
    // still needed.
    const auto pending = email().pendingEmailContexts;
    if (!pending) {
        // Contexts that are already held are kept; the loaded files are read only when there are
        // none.
        if (state().contexts.isEmpty())
            useLoadedFiles();
        return;
    }
    const qsizetype n = pending->size();
    // Consumed before anything else is published, so a screen that takes hand-overs as they
    // arrive does not take this one a second time.
    m_deps.email.edit([](EmailState& e) { e.pendingEmailContexts = std::nullopt; });
    edit([&](EmailTabState& s) {
        s.contexts = *pending;
        s.source = EmailSource::smartRename;
        s.sourceCount = n;
    });

    // One file asks for a per-file template, and any other count asks for a batch one; for
    // example, 3 files with a per-file template picked switch to the first batch template. If no
    // template has the wanted mode, the pick stays as it is.
    const EmailTemplate::Mode wanted = n == 1 ? EmailTemplate::Mode::perFile : EmailTemplate::Mode::batch;
    const auto current = selectedTemplate();
    if (!current || current->mode != wanted) {
        for (const EmailTemplate& t : email().emailTemplates) {
            if (t.mode == wanted) {
                select(t.id);
                break;
            }
        }
    }
    // A hand-over is rendered straight away, without waiting for Generate.
    generate();
}

void EmailTab::useLoadedFiles()
{
    const NameSections& sections = m_deps.sections;
    const SmartSettings& smart = m_deps.smart;
    // A file Smart Rename's Apply Rename renamed is named as it is on disk, with its name before;
    // one it skipped is no delivery and is left out.
    const QHash<QUuid, SmartRenameRow> rows = SmartRename::rowsByFile(smart.smartRenameRows);
    QList<EmailFileContext> contexts;
    SmartRename::LeftOut leftOut;
    for (const FileItem& item : m_deps.files.items()) {
        const auto row = rows.constFind(item.id);
        // A row counts only while its source file still has the item's current URL; otherwise the
        // row is stale and the item's name is recognised afresh below.
        if (row != rows.cend() && row->sourceItem->url == item.url) {
            if (SmartRename::wasSkipped(*row)) {
                leftOut.add(SmartRename::LeftOutBecause::notRenamed, item.url);
                continue;
            }
            // A delivered row whose original matches the item's current name changed nothing, so
            // it falls through to recognition like any other file.
            if (SmartRename::isDelivered(*row) && row->original != item.name) {
                contexts << SmartRename::emailContext(*row);
                continue;
            }
        }
        // Recognised with the current naming style and Smart Rename's settings, including the word
        // splits it has learned.
        contexts << EmailFiles::fromFile(item, sections.smartRenameStyle, smart.customCutTypes,
                                         smart.customNamingConfig, smart.learnedWordSplits);
    }
    edit([&](EmailTabState& s) {
        s.contexts = contexts;
        // The source is none only when no files are loaded at all; loaded files that yield no
        // contexts still count as loaded files.
        s.source = m_deps.files.items().isEmpty() ? EmailSource::none : EmailSource::loadedFiles;
        s.sourceCount = contexts.size();
    });
    if (!leftOut.isEmpty())
        m_deps.status.sayStatus([leftOut] { return leftOut.said(false); });
}

QString EmailTab::sourceLabel() const
{
    const QString n = QString::number(state().sourceCount);
    switch (state().source) {
    case EmailSource::smartRename:
        return L(QStringLiteral("Using %1 file(s) from Smart Rename").arg(n),
                 QStringLiteral("使用来自智能改名的 %1 个文件").arg(n));
    case EmailSource::loadedFiles:
        return L(QStringLiteral("Using %1 loaded file(s)").arg(n), QStringLiteral("使用 %1 个已加载文件").arg(n));
    case EmailSource::none: break;
    }
    // The none case, and any source value not handled above, end here.
    return L("No files loaded.", "还没有加载文件。");
}

void EmailTab::newTemplate()
{
    // A new template is a batch template with the default line, an empty body and no custom
    // fields; it is appended, picked, and opened in the editor.
    const EmailTemplate t{
        QUuid::createUuid(), L("New Template", "新模板"), EmailTemplate::Mode::batch, kNewLine, {}, {}};
    setTemplates(email().emailTemplates + QList<EmailTemplate>{t});
    edit([&](EmailTabState& s) {
        s.selectedTemplateID = t.id;
        s.showEditor = true;
    });
}

void EmailTab::duplicateTemplate(const EmailTemplate& original)
{
    EmailTemplate copy = original;
    copy.id = QUuid::createUuid();
    // For example, "Weekly" becomes "Weekly Copy" in English; the copy gets a new id and is
    // appended to the end of the list.
    copy.name = original.name + QLatin1Char(' ') + L("Copy", "副本");
    setTemplates(email().emailTemplates + QList<EmailTemplate>{copy});
    select(copy.id);
}

void EmailTab::deleteTemplate(const QUuid& id)
{
    // A copy: the caller's id may live in the list this replaces.
    const QUuid target = id;
    QList<EmailTemplate> list = email().emailTemplates;
    list.removeIf([&](const EmailTemplate& t) { return t.id == target; });
    setTemplates(list);
    // After a deletion the first remaining template is picked, or nothing when the list is empty.
    select(list.isEmpty() ? std::nullopt : std::optional<QUuid>(list.first().id));
}

std::optional<QList<EmailTemplate>> EmailTab::importedTemplates(const QByteArray& data)
{
    auto list = decodeEmailTemplates(data);
    // A file that does not decode and a file that decodes to an empty list are both rejected.
    if (!list || list->isEmpty())
        return std::nullopt;
    for (EmailTemplate& t : *list) {
        // Every imported template gets a fresh id, so importing the same file twice never gives
        // two templates the same id.
        t.id = QUuid::createUuid();
        // A field name written with capitals or blanks could never be filled: tokens are
        // matched in lower case with "_" for blanks.
        QStringList fields;
        for (const QString& f : t.customFields) {
            // For example, " Client Name " is stored as "client_name"; names that trim to nothing
            // are dropped.
            const QString name = normalizeCustomFieldName(f);
            if (!name.isEmpty())
                fields << name;
        }
        t.customFields = fields;
    }
    return list;
}

void EmailTab::importTemplates(const QString& path)
{
    QFile file(path);
    std::optional<QList<EmailTemplate>> imported;
    // A file that cannot be opened leaves imported empty and gets the same failure message as an
    // invalid file.
    if (file.open(QIODevice::ReadOnly))
        imported = importedTemplates(file.readAll());
    if (!imported) {
        m_deps.status.sayStatus(
            [] { return L("Import failed — not a valid template file.", "导入失败 —— 不是有效的模板文件。"); });
        return;
    }
    setTemplates(email().emailTemplates + *imported);
    // importedTemplates never returns an empty list, so first() always has a template to pick.
    select(imported->first().id);
    m_deps.status.sayStatus([n = imported->size()] {
        return L(QStringLiteral("Imported %1 template(s).").arg(n), QStringLiteral("已导入 %1 个模板。").arg(n));
    });
}

void EmailTab::exportTemplates(const QString& path)
{
    const QString error = writeAtomically(path, encodeEmailTemplates(email().emailTemplates));
    // An empty text from writeAtomically means success; any other text is treated as a failed
    // export.
    if (!error.isEmpty()) {
        m_deps.status.sayStatus([] { return L("Export failed.", "导出失败。"); });
        return;
    }
    const QString name = QFileInfo(path).fileName();
    m_deps.status.sayStatus(
        [name] { return L(QStringLiteral("Exported %1.").arg(name), QStringLiteral("已导出 %1。").arg(name)); });
}

void EmailTab::resetAllTemplates()
{
    const QList<EmailTemplate> builtIns = BuiltInEmail::all();
    // The whole list is replaced, so templates the user made are dropped along with edits to the
    // built-in ones.
    setTemplates(builtIns);
    select(builtIns.first().id);
}

void EmailTab::addCustomField(const TemplateAccess& access)
{
    const QString name = normalizeCustomFieldName(state().newFieldName);
    EmailTemplate t = access.get();
    // A name that is empty or already present once normalised adds nothing, and the entry keeps
    // its text; the entry is cleared only after a field is added.
    if (name.isEmpty() || t.customFields.contains(name))
        return;
    t.customFields << name;
    access.set(t);
    setNewFieldName({});
}

void EmailTab::removeCustomField(const TemplateAccess& access, const QString& name)
{
    EmailTemplate t = access.get();
    // The name is matched in its stored form, and every occurrence is removed.
    t.customFields.removeAll(name);
    access.set(t);
}

QString EmailTab::tokenHelp(const EmailTemplate& t)
{
    QString help = t.mode == EmailTemplate::Mode::perFile ? QStringLiteral(
                       "%original_name  %corrected_name  %code  %spotname  %cuttype  %timing  %version  %date")
                                                          : QStringLiteral("%filelist  %count  %date");
    for (const QString& f : t.customFields)
        help += QStringLiteral("  %") + f;
    return help;
}

QString EmailTab::joinedTexts(const QList<RenderedEmail>& results)
{
    QStringList texts;
    for (const RenderedEmail& r : results)
        texts << r.text;
    // A blank line, a dashed line and another blank line separate the e-mails.
    return texts.join(QStringLiteral("\n\n----------\n\n"));
}

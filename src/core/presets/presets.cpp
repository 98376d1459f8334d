/*
 * Keeps each rule preset as one compact JSON file named "<name>.gui.json" in a "presets" folder
 * inside the support folder. current() and apply() convert between the rules and sections slots
 * and a GUIPreset, and read() is shared by load() and exportAll(). save, remove and importFrom
 * touch files only when the support lock allows it, and each ends with refreshNames() so the names
 * slot matches the folder. Status messages are handed over as closures so they are built again in
 * the new language after a switch.
 */
#include "presets/presets.h"

#include "model/file_item.h"
#include "model/preset_bundle.h"
#include "model/status_line.h"
#include "platform/atomic_write.h"
#include "platform/json_util.h"
#include "platform/lang.h"
#include "platform/natural_sort.h"
#include "platform/support_lock.h"

#include <QCollator>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QLocale>
#include <QSaveFile>
#include <algorithm>

namespace {

// refreshNames() matches this suffix case-sensitively; presetNameOfFile() strips it
// case-insensitively for imported file names.
const QString kPresetExt = QStringLiteral(".gui.json");

// "/" would leave the presets folder and control characters (NUL above all) make names that
// cannot be written or shown; both become "_".
QString safePresetName(const QString& name)
{
    QString out = name;
    for (QChar& c : out)
        if (c == u'/' || c.category() == QChar::Other_Control)
            c = u'_';
    return out;
}

QByteArray compactJson(const GUIPreset& p)
{
    return QJsonDocument(p.toJson()).toJson(QJsonDocument::Compact);
}

// The name without the preset suffix, else without its last extension:
// "Night.gui.json" is the preset Night, "Grade v1.2.json" the preset Grade v1.2.
QString presetNameOfFile(const QString& fileName)
{
    // Case is ignored here, so "Night.GUI.JSON" is also the preset Night.
    if (fileName.endsWith(kPresetExt, Qt::CaseInsensitive))
        return fileName.chopped(kPresetExt.size());
    return PathText::withoutExtension(fileName);
}

// Why a preset file is not written while another process keeps the support folder.
QString presetsKeptElsewhere()
{
    return L("another Brindlecove window keeps the presets", "预设由另一个 Brindlecove 窗口保存");
}

// "<what>: <preset>.", said again in the new language after a switch.
void sayNamed(StatusLine& status, const char* en, const char* zh, const QString& name)
{
    status.sayStatus([en, zh, name] { return L(en, zh) + name + L(".", "。"); });
}

// "<what>: <preset> (another window keeps the presets)."
void sayKeptElsewhere(StatusLine& status, const char* en, const char* zh, const QString& name)
{
    status.sayStatus(
        [en, zh, name] { return L(en, zh) + name + L(" (", "（") + presetsKeptElsewhere() + L(").", "）。"); });
}

// Compares by Unicode code point, independent of the locale, giving a strict order for ties and
// for the order of imports.
bool codePointLess(const QString& a, const QString& b)
{
    const QList<uint> ua = a.toUcs4(), ub = b.toUcs4();
    return std::lexicographical_compare(ua.begin(), ua.end(), ub.begin(), ub.end());
}

}  // namespace

GUIPreset Presets::current() const
{
    return GUIPreset::fromRules(m_deps.rules.get(), m_deps.sections.get());
}

void Presets::apply(const GUIPreset& p)
{
    m_deps.rules.edit([&](RuleSettings& r) { p.applyTo(r); });
    m_deps.sections.edit([&](NameSections& s) { p.applyTo(s); });
}

QString Presets::folder() const
{
    return QDir(m_deps.support.folder()).filePath(QStringLiteral("presets"));
}

void Presets::refreshNames()
{
    // Hidden and system entries are listed too, so a preset whose name starts with "." still
    // appears; no sort is asked for because the names are sorted below.
    const QStringList entries =
        QDir(folder()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::NoSort);
    QStringList names;
    for (const QString& entry : entries)
        if (entry.endsWith(kPresetExt, Qt::CaseSensitive))
            names << entry.chopped(kPresetExt.size());
    const QCollator collator = naturalCollator();
    // Where the collator counts two names as equal, code points decide: "Night" comes before
    // "night" because 'N' is U+004E and 'n' is U+006E.
    std::sort(names.begin(), names.end(), [&](const QString& a, const QString& b) {
        const int c = collator.compare(a, b);
        return c != 0 ? c < 0 : codePointLess(a, b);  // names equal but for case keep one order
    });
    m_deps.names.edit([&](QStringList& kept) { kept = std::move(names); });
}

bool Presets::save(const QString& name)
{
    // The cleaned name is the one written and reported; an empty name returns false without a
    // message.
    const QString safe = safePresetName(name);
    if (safe.isEmpty())
        return false;
    if (!m_deps.support.mayWrite()) {
        sayKeptElsewhere(m_deps.status, "Couldn't save preset: ", "无法保存预设：", safe);
        return false;
    }
    QDir().mkpath(folder());
    const QString error = writeAtomically(QDir(folder()).filePath(safe + kPresetExt), compactJson(current()));
    if (error.isEmpty())
        sayNamed(m_deps.status, "Preset saved: ", "已保存预设：", safe);
    else
        sayNamed(m_deps.status, "Couldn't save preset: ", "无法保存预设：", safe);
    // The list is refreshed after a failed write too, so it reflects whatever the folder now
    // holds.
    refreshNames();
    return error.isEmpty();
}

std::optional<GUIPreset> Presets::read(const QString& name) const
{
    QFile file(QDir(folder()).filePath(name + kPresetExt));
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    // Both a file that cannot be opened and data fromJsonData cannot decode give no preset.
    return GUIPreset::fromJsonData(file.readAll());
}

void Presets::load(const QString& name)
{
    const QString path = QDir(folder()).filePath(name + kPresetExt);
    const auto preset = read(name);
    if (!preset) {
        // A missing file stays silent; isSymLink() also catches a dangling link, which exists()
        // reports as absent.
        if (QFileInfo(path).exists() || QFileInfo(path).isSymLink())
            m_deps.status.sayStatus([name] {
                return L("Couldn't load preset: ", "无法载入预设：") + name
                     + L(" (its file could not be read).", "（无法读取其文件）。");
            });
        return;
    }
    apply(*preset);
    sayNamed(m_deps.status, "Loaded preset: ", "已载入预设：", name);
}

bool Presets::remove(const QString& name)
{
    const QString path = QDir(folder()).filePath(name + kPresetExt);
    if (!m_deps.support.mayWrite()) {
        sayKeptElsewhere(m_deps.status, "Couldn't delete preset: ", "无法删除预设：", name);
        return false;
    }
    // The result of remove() is not used; whether the path is gone afterwards decides the outcome.
    QFile::remove(path);
    // A file that was already missing counts as deleted; one that is still there does not.
    const bool gone = !QFileInfo(path).exists() && !QFileInfo(path).isSymLink();
    if (gone)
        sayNamed(m_deps.status, "Deleted preset: ", "已删除预设：", name);
    else
        sayNamed(m_deps.status, "Couldn't delete preset: ", "无法删除预设：", name);
    refreshNames();
    return gone;
}

QString Presets::exportAll(const QString& destination) const
{
    PresetBundle bundle;
    // Names come from the names slot rather than a new listing; a preset whose file cannot be read
    // is left out of the bundle without a message.
    for (const QString& name : m_deps.names.get())
        if (auto preset = read(name))
            bundle.presets.insert(name, *preset);
    return writeAtomically(destination, bundle.encode());
}

PresetImport Presets::importFrom(const QString& source)
{
    PresetImport result;
    QFile file(source);
    if (!file.open(QIODevice::ReadOnly)) {
        result.failure = PresetImport::Failure::unreadable;
        result.error = file.errorString();
        return result;
    }
    const QByteArray data = file.readAll();
    // readAll() can stop early on a read error; checking error() keeps a partial read from being
    // decoded.
    if (file.error() != QFileDevice::NoError) {
        result.failure = PresetImport::Failure::unreadable;
        result.error = file.errorString();
        return result;
    }

    QList<QPair<QString, GUIPreset>> incoming;
    const auto bundle = PresetBundle::decode(data);
    // Only a bundle whose format field matches counts as one; any other data is tried as a single
    // preset named after the source file.
    if (bundle && bundle->format == QLatin1String(PresetBundle::formatName)) {
        for (auto it = bundle->presets.begin(); it != bundle->presets.end(); ++it)
            incoming.append({it.key(), it.value()});
    } else {
        const auto single = GUIPreset::fromJsonData(data);
        if (!single) {
            result.failure = PresetImport::Failure::notPresets;
            return result;
        }
        const QString fileName = QFileInfo(source).fileName();
        incoming.append({presetNameOfFile(fileName), *single});
    }
    // Sorting makes the import order, and so which name receives the suffix, independent of the
    // order the bundle holds them in.
    std::sort(incoming.begin(), incoming.end(),
              [](const auto& a, const auto& b) { return codePointLess(a.first, b.first); });
    // Set before the write checks, so a notSaved result still reports how many presets the file
    // held.
    result.total = int(incoming.size());

    // Returns a copy of the result with the failure set; the count imported so far is kept.
    auto notSaved = [&](const QString& why) {
        result.failure = PresetImport::Failure::notSaved;
        result.error = why;
        return result;
    };
    if (!m_deps.support.mayWrite())
        return notSaved(presetsKeptElsewhere());
    if (!QDir().mkpath(folder()))
        return notSaved(L("the folder %1 could not be created", "无法创建文件夹 %1").arg(folder()));
    // The list on screen may be older than the folder; an import must never replace a file.
    refreshNames();
    QSet<QString> used(m_deps.names.get().begin(), m_deps.names.get().end());
    const QDir dir(folder());
    for (const auto& [original, preset] : incoming) {
        QString name = safePresetName(original);
        if (name.isEmpty())
            name = L("Imported", "导入");
        // Checks both names written earlier in this import and files on disk: with "Night" and
        // "Night (imported)" taken, the name becomes "Night (imported) (imported)". Cleaning can
        // also make two incoming names equal ("a/b" and "a_b"), and the second then gets the
        // suffix.
        while (used.contains(name) || QFileInfo::exists(dir.filePath(name + kPresetExt)))
            name += L(" (imported)", "(导入)");
        const QString error = writeAtomically(dir.filePath(name + kPresetExt), compactJson(preset));
        if (!error.isEmpty()) {
            refreshNames();  // the presets already written are listed
            return notSaved(error);
        }
        used.insert(name);
        ++result.imported;
    }
    refreshNames();
    return result;
}

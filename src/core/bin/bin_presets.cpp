// Bin presets (the table layout saved as a small JSON file).
#include "bin_presets.h"

#include "bin/bin_controller.h"
#include "bin/bin_desk.h"
#include "model/status_line.h"
#include "platform/atomic_write.h"
#include "platform/lang.h"
#include "platform/support_lock.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <algorithm>

namespace {
// A preset's file name is its name plus this suffix. refreshBinPresetNames lists only files ending
// in it and chops the suffix off again.
const QString kExtension = QStringLiteral(".binpreset");

// One preset file holds two things: the custom column names and the column customization object.
// Both are handed to the bin as they stand.
struct BinPreset {
    QStringList customCols;
    QJsonObject customization;
};

// Writes compact JSON under the same two keys that decode reads back.
QByteArray encode(const BinPreset& p)
{
    QJsonObject o;
    o.insert("customCols", QJsonArray::fromStringList(p.customCols));
    o.insert("customization", p.customization);
    return QJsonDocument(o).toJson(QJsonDocument::Compact);
}

// Both members are required; anything else in the file is ignored.
std::optional<BinPreset> decode(const QByteArray& data)
{
    // Unparseable data or a non-object document gives an empty object here, so both checks below
    // fail and nothing is returned.
    const QJsonObject o = QJsonDocument::fromJson(data).object();
    const QJsonValue cols = o.value("customCols");
    const QJsonValue custom = o.value("customization");
    if (!cols.isArray() || !custom.isObject())
        return std::nullopt;
    BinPreset p;
    // A single non-string column entry rejects the whole file rather than being skipped.
    for (const QJsonValue& v : cols.toArray()) {
        if (!v.isString())
            return std::nullopt;
        p.customCols.append(v.toString());
    }
    p.customization = custom.toObject();
    return p;
}

}  // namespace

QString BinPresets::presetFolder() const
{
    return QDir(m_support.folder()).filePath("binpresets");
}

void BinPresets::saveBinPreset()
{
    BinDesk* desk = m_bin.desk();
    if (!desk)
        return;
    // A cancelled prompt or an empty name saves nothing.
    const auto name = desk->promptText(L("Save bin preset", "保存表格预设"), L("Preset name:", "预设名："), {});
    if (!name || name->isEmpty())
        return;
    QDir().mkpath(presetFolder());
    // Slashes become underscores so the name stays one file inside the preset folder: "a/b" is
    // saved as "a_b.binpreset" and then listed as "a_b".
    const QString file = QDir(presetFolder()).filePath(QString(*name).replace(u'/', u'_') + kExtension);
    // The names are refreshed even when the write failed; the status then reports that it couldn't
    // save.
    const QString error = writeAtomically(file, encode({m_bin.customCols(), m_bin.columnCustomization()}));
    refreshBinPresetNames();
    m_status.sayStatus([saved = error.isEmpty(), name = *name] {
        return (saved ? L("Saved bin preset: ", "已保存表格预设：")
                      : L("Couldn't save bin preset: ", "无法保存表格预设："))
             + name + L(".", "。");
    });
}

void BinPresets::loadBinPreset(const QString& name)
{
    QFile file(QDir(presetFolder()).filePath(name + kExtension));
    if (!file.open(QIODevice::ReadOnly))
        return;
    const auto preset = decode(file.readAll());
    if (!preset)
        return;
    // Loading only adds the preset's columns that are not yet present, after the current ones, and
    // never removes any. With current A,B and preset B,C the result is A,B,C.
    QStringList cols = m_bin.customCols();
    for (const QString& c : preset->customCols)
        if (!cols.contains(c))
            cols.append(c);
    // setCustomCols is called only when something was added.
    if (cols != m_bin.customCols())
        m_bin.setCustomCols(cols);
    m_bin.applyColumnLayout(preset->customization);
    m_status.sayStatus([name] { return L("Loaded bin preset: ", "已载入表格预设：") + name + L(".", "。"); });
}

void BinPresets::deleteBinPreset(const QString& name)
{
    // The result of the removal is not checked; the list is rebuilt from the folder either way.
    QFile::remove(QDir(presetFolder()).filePath(name + kExtension));
    refreshBinPresetNames();
}

void BinPresets::refreshBinPresetNames()
{
    const QDir dir(presetFolder());
    QStringList names;
    // Hidden and system entries are included, so a preset whose name starts with a dot is still
    // listed.
    for (const QString& entry : dir.entryList(QDir::Files | QDir::Hidden | QDir::System))
        if (entry.endsWith(kExtension))
            names.append(entry.chopped(kExtension.size()));
    // Sorted so the list does not depend on the order of the folder listing.
    std::sort(names.begin(), names.end());
    m_presetNames = names;
    emit presetNamesChanged();
}

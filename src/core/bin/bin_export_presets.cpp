// Export presets (CSV column lists saved as small JSON files).
#include "bin_export_presets.h"

#include "bin/bin_columns.h"
#include "bin/bin_controller.h"
#include "model/status_line.h"
#include "platform/atomic_write.h"
#include "platform/json_util.h"
#include "platform/lang.h"
#include "platform/natural_sort.h"
#include "platform/support_lock.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>

namespace {
const QString kExtension = QStringLiteral(".exportpreset");

// Each column becomes an object with "key" and "header", in list order, written as compact JSON.
QByteArray encode(const BinExportPresets::Fields& columns)
{
    QJsonArray array;
    for (const Exporter::CSVFieldMap& c : columns)
        array.append(QJsonObject{{"key", c.key}, {"header", c.header}});
    return QJsonDocument(array).toJson(QJsonDocument::Compact);
}

// Every object needs both texts; one bad object spoils the whole list.
std::optional<BinExportPresets::Fields> decode(const QByteArray& data)
{
    // Data that does not parse as an array gives nothing.
    const std::optional<QJsonArray> array = Json::parseArray(data);
    if (!array)
        return std::nullopt;
    BinExportPresets::Fields columns;
    for (const QJsonValue& v : *array) {
        const QJsonValue key = v.toObject().value("key");
        const QJsonValue header = v.toObject().value("header");
        // A non-object, or an object missing either text, rejects the whole file. An empty array
        // gives an empty list rather than nothing.
        if (!v.isObject() || !key.isString() || !header.isString())
            return std::nullopt;
        columns.append({key.toString(), header.toString()});
    }
    return columns;
}
}  // namespace

QString BinExportPresets::presetFolder() const
{
    return QDir(m_support.folder()).filePath("exportpresets");
}

void BinExportPresets::refreshExportPresetNames()
{
    QStringList found;
    // Hidden and system entries are listed too. Only names ending in the extension count, and the
    // extension is chopped, so "Avid.exportpreset" lists as "Avid".
    for (const QString& entry : QDir(presetFolder()).entryList(QDir::Files | QDir::Hidden | QDir::System))
        if (entry.endsWith(kExtension))
            found.append(entry.chopped(kExtension.size()));
    QStringList names;
    // naturalOrder gives indexes into found, and names are rebuilt in that order. The signal is
    // emitted on every refresh, even when nothing changed.
    for (int at : naturalOrder(found))
        names.append(found.at(at));
    m_names = names;
    emit exportPresetNamesChanged();
}

void BinExportPresets::saveExportPreset(const QString& name, const Fields& columns)
{
    QDir().mkpath(presetFolder());
    // Slashes become underscores so the name stays inside the folder: "Day 1/Cam A" saves as "Day
    // 1_Cam A.exportpreset".
    const QString file = QDir(presetFolder()).filePath(QString(name).replace(u'/', u'_') + kExtension);
    const QString error = writeAtomically(file, encode(columns));
    // The listing is read again whether or not the write succeeded, and the status reports which
    // it was.
    refreshExportPresetNames();
    m_status.sayStatus([saved = error.isEmpty(), name] {
        return (saved ? L("Saved export preset: ", "已保存导出预设：")
                      : L("Couldn't save export preset: ", "无法保存导出预设："))
             + name + L(".", "。");
    });
}

std::optional<BinExportPresets::Fields> BinExportPresets::loadExportPreset(const QString& name)
{
    QFile file(QDir(presetFolder()).filePath(name + kExtension));
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    std::optional<Fields> columns = decode(file.readAll());
    if (columns)
        m_status.sayStatus([name] { return L("Loaded export preset: ", "已载入导出预设：") + name + L(".", "。"); });
    return columns;
}

void BinExportPresets::deleteExportPreset(const QString& name)
{
    // The names are read again from the folder whether or not the file was removed.
    QFile::remove(QDir(presetFolder()).filePath(name + kExtension));
    refreshExportPresetNames();
}

QStringList BinExportPresets::candidateCustomKeys() const
{
    QStringList keys;
    // A name found in more than one group keeps its first place; a name in both the technical
    // group and the custom columns sits where the technical group puts it.
    for (const QStringList* group : {&BinColumns::logging(), &BinColumns::technical(), &m_bin.customCols()})
        for (const QString& name : *group)
            if (!keys.contains(name))
                keys.append(name);
    return keys;
}

CSVFieldMapState BinExportPresets::fieldMapSheet()
{
    CSVFieldMapState::Bindings b;
    // Every binding captures this, so the sheet's state must not outlive this object.
    b.fields = [this] { return m_bin.csvFields(); };
    b.setFields = [this](const std::optional<Fields>& fields) { m_bin.setCsvFields(fields); };
    b.presetNames = [this] { return m_names; };
    b.onSave = [this](const QString& name, const Fields& columns) { saveExportPreset(name, columns); };
    b.onLoad = [this](const QString& name) { return loadExportPreset(name); };
    b.onDelete = [this](const QString& name) { deleteExportPreset(name); };
    // The candidate keys are taken once here, so custom columns added later appear only in a sheet
    // made after them.
    return CSVFieldMapState(std::move(b), candidateCustomKeys());
}

#pragma once
// Bin presets: the table layout (custom columns and column customization) saved as a small
// JSON file per preset in the support folder. Owned by the BinController. File errors of
// saving, loading and deleting are silent.
#include <QObject>
#include <QStringList>

class BinController;
class StatusLine;
class SupportFiles;

class BinPresets : public QObject {
    Q_OBJECT
public:
    BinPresets(BinController& bin, StatusLine& status, const SupportFiles& support)
        : m_bin(bin), m_status(status), m_support(support)
    {}

    QString presetFolder() const;
    const QStringList& presetNames() const { return m_presetNames; }
    void saveBinPreset();
    void loadBinPreset(const QString& name);
    void deleteBinPreset(const QString& name);
    void refreshBinPresetNames();

signals:
    void presetNamesChanged();

private:
    BinController& m_bin;
    StatusLine& m_status;
    const SupportFiles& m_support;
    QStringList m_presetNames;
};

#pragma once
// Every key of the settings file (settings.h): its name, the type it is stored as and the value a
// missing key stands for (a key stored with another type counts as missing). Where that value is
// worked out when the key is read, the comment says how.
#include <QByteArray>
#include <QString>
#include <QStringList>

template <typename T> struct SettingKey {
    const char* name;
    T absent{};
};

namespace SettingKeys {

// The window and the Batch screen.
inline const SettingKey<bool> mediaDriveMode{"mediaDriveMode", false};
inline const SettingKey<bool> showRestoreAll{"showRestoreAll", true};
inline const SettingKey<bool> quickEditMode{"quickEditMode", false};
// Missing: Chinese when the system's first language is.
inline const SettingKey<bool> langZh{"langZh", false};
// Set once the user asks not to confirm a large rename again.
inline const SettingKey<bool> skipLargeRenameConfirm{"skipLargeRenameConfirm", false};
// The rule kinds' raw values in card order; kinds missing from it follow in their own order.
inline const SettingKey<QStringList> batchRuleOrder{"batchRuleOrder", {}};
// The name language of AI naming, a NameLang raw value; missing or unknown: automatic.
inline const SettingKey<QString> aiLang{"aiLang", {}};

// The bin's checkbox columns; "Good" and "Circle" are always among them.
inline const SettingKey<QStringList> binCheckboxCols{"binCheckboxCols", {}};

// Smart Rename. The styles' raw values in order; styles missing from it follow in their own order.
inline const SettingKey<QStringList> smartRenameStyleOrder{"smartRenameStyleOrder", {}};
inline const SettingKey<bool> smartRenameKeepExt{"smartRenameKeepExt", false};
inline const SettingKey<QString> smartRenameIgnoreText{"smartRenameIgnoreText", {}};
// JSON of the cut types; missing or unreadable: the built-in ones.
inline const SettingKey<QByteArray> customCutTypes{"customCutTypes", {}};
// The built-in cut types already offered once, so that one the user deleted is not added back.
inline const SettingKey<QStringList> seenBuiltInCutTypes{"seenBuiltInCutTypes", {}};
// JSON; missing or unreadable: the default naming layout.
inline const SettingKey<QByteArray> customNamingConfig{"customNamingConfig", {}};
// JSON; missing or unreadable: none learned.
inline const SettingKey<QByteArray> learnedWordSplits{"learnedWordSplits", {}};
// JSON; missing or unreadable: no variants.
inline const SettingKey<QByteArray> smartVariants{"smartVariants", {}};

// JSON of the e-mail templates; missing, unreadable or empty: the built-in ones.
inline const SettingKey<QByteArray> emailTemplates{"emailTemplates", {}};

// The language-model server.
inline const SettingKey<bool> aiServerEnabled{"aiServerEnabled", true};
inline const SettingKey<QString> aiServerAddress{"aiServerAddress", QStringLiteral("http://127.0.0.1:8080")};
inline const SettingKey<QString> aiModelName{"aiModelName", {}};
// The address on another computer the user allowed file contents to be sent to.
inline const SettingKey<QString> aiServerConfirmedAddress{"aiServerConfirmedAddress", {}};

}  // namespace SettingKeys

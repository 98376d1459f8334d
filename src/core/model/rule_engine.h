#pragma once
// The batch rules as a pure text transformation of one stem. The functions take the rule set as
// their first argument; NamePreview::applyBatchRules feeds them the Store's own settings.
#include "model/enums.h"
#include "model/rule_settings.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <optional>

// Runs the rules in `order` (a kind listed twice runs twice) and trims surrounding horizontal
// whitespace. `count` is the number of listed items, `index` the item's place among them.
// `*tooSlow` is set when the find rule's regular expression ran out of time on this stem: the
// result is then no new name, and callers leave the file as it is.
QString applyRules(const RuleSettings& rules, const QString& stem, int index, int count, const QString& dateText,
                   const QList<BatchRuleKind>& order, bool* tooSlow = nullptr);

// The number text of the numbering rule and of "#" in a replacement.
QString sequenceNumberText(const RuleSettings& rules, int count, int index);
// Bijective base-26 capitals: 1 A, 26 Z, 27 AA; 0 and below give A.
QString sequenceLetters(qint64 n);

// The extension the rule set gives a file's extension.
QString newExtension(const NameSections& sections, const QString& ext);
// Extension text as typed, less surrounding dots and blanks (".mov", " mov " → "mov").
QString cleanExtensionText(const QString& text);

#pragma once
// One key for a name or path written with composed or decomposed accents (macOS tools write "é"
// as "e" and a combining accent): compare these keys, keep the text as written.
#include <QString>

namespace PathText {
inline QString composed(const QString& text)
{
    return text.normalized(QString::NormalizationForm_C);
}
}  // namespace PathText

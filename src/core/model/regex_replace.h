#pragma once
// Replace-all with a user's regular expression (ICU dialect) and a "$n" template.
#include <QString>
#include <optional>

// Every match of `pattern` in `input` replaced by `templ`, where "$n" stands for group n (0 is
// the whole match) and a backslash takes the next character literally. Nothing when the
// pattern does not compile, or when matching this input runs past the time limit; then
// `*tooSlow` is set. A time-out holds for this input alone: the pattern goes on with every other.
std::optional<QString> regexReplaceAll(const QString& pattern, const QString& input, const QString& templ,
                                       bool* tooSlow = nullptr);

// False for a pattern that does not compile.
bool regexPatternUsable(const QString& pattern);

// Why a row whose name a pattern did not give in time has none, in the interface language.
QString regexTooSlowReason();

// Entries in the compiled-pattern cache (for tests of its bound).
int regexCacheSize();

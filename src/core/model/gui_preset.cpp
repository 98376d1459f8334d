/*
 * Converts rename presets between JSON, the live rule settings and a one-line summary.
 * fromJsonData parses bytes into an object and hands it to fromJson, which reads every field
 * strictly through Reader. toJson writes the same keys back and leaves out the optional ones that
 * are unset. fromRules captures the current RuleSettings and NameSections as a preset, and the two
 * applyTo overloads write a preset back into them. Enum settings are stored as raw text: rawValue
 * turns them into text and lookupRawValue turns text back into a case.
 */
#include "model/gui_preset.h"

#include "model/rule_engine.h"
#include "model/rule_settings.h"

#include "platform/json_util.h"
#include "platform/lang.h"

#include <QJsonDocument>

namespace {

// Strict field readers: a missing required key or a wrong JSON type fails the decode.
struct Reader {
    const QJsonObject& o;
    // Holds only the first failure: later failing keys see it non-empty and leave it as it is.
    QString error;

    // A required key that is absent, null or of the wrong JSON type sets the error, and `out`
    // keeps what it held before.
    template <typename T> void req(const char* key, T& out)
    {
        const QJsonValue v = o.value(QLatin1String(key));
        if (!take(v, out) && error.isEmpty())
            error = QStringLiteral("missing or invalid \"%1\"").arg(QLatin1String(key));
    }
    // An absent or null key is not an error and leaves `out` unset. A present key of the wrong
    // type is an error and also leaves `out` unset.
    template <typename T> void opt(const char* key, std::optional<T>& out)
    {
        const QJsonValue v = o.value(QLatin1String(key));
        if (v.isUndefined() || v.isNull())
            return;
        // The value is decoded into a temporary first, so a failed read never puts a half-read
        // value into `out`.
        T value{};
        if (!take(v, value)) {
            if (error.isEmpty())
                error = QStringLiteral("invalid \"%1\"").arg(QLatin1String(key));
            return;
        }
        out = value;
    }

    static bool take(const QJsonValue& v, bool& out)
    {
        if (!v.isBool())
            return false;
        out = v.toBool();
        return true;
    }
    static bool take(const QJsonValue& v, QString& out)
    {
        if (!v.isString())
            return false;
        out = v.toString();
        return true;
    }
    // JSON numbers are doubles. Only a value that Json::wholeInt accepts becomes an int, so a
    // value such as 2.5 fails the read.
    static bool take(const QJsonValue& v, int& out)
    {
        if (!v.isDouble())
            return false;
        const auto i = Json::wholeInt(v);
        if (!i)
            return false;
        out = *i;
        return true;
    }
};

// An unset optional writes no key at all, rather than a null, so the file has the same shape as
// one from before the field existed.
template <typename T> void put(QJsonObject& o, const char* key, const std::optional<T>& v)
{
    if (v)
        o.insert(QLatin1String(key), *v);
}

}  // namespace

// Every key is read even after one has failed, but only the first failure is reported. The result
// is nothing whenever any key fails, never a partly filled preset.
std::optional<GUIPreset> GUIPreset::fromJson(const QJsonObject& o, QString* error)
{
    GUIPreset p;
    Reader r{o, {}};
    r.req("findEnabled", p.findEnabled);
    r.req("find", p.find);
    r.req("replace", p.replace);
    r.req("useRegex", p.useRegex);
    r.req("delBeforeEnabled", p.delBeforeEnabled);
    r.req("delBefore", p.delBefore);
    r.req("delAfterEnabled", p.delAfterEnabled);
    r.req("delAfter", p.delAfter);
    r.opt("delBeforeIncl", p.delBeforeIncl);
    r.opt("delAfterIncl", p.delAfterIncl);
    r.req("removeEnabled", p.removeEnabled);
    r.req("removeStr", p.removeStr);
    r.req("caseMode", p.caseMode);
    r.req("truncEnabled", p.truncEnabled);
    r.req("keepSide", p.keepSide);
    r.req("keepN", p.keepN);
    r.req("spaceMode", p.spaceMode);
    r.req("prefixEnabled", p.prefixEnabled);
    r.req("prefixText", p.prefixText);
    r.req("suffixEnabled", p.suffixEnabled);
    r.req("suffixText", p.suffixText);
    r.req("numberEnabled", p.numberEnabled);
    r.req("numStart", p.numStart);
    r.req("numPad", p.numPad);
    r.req("numSep", p.numSep);
    r.req("numPos", p.numPos);
    r.opt("numFormat", p.numFormat);
    r.opt("numDir", p.numDir);
    r.opt("numCustomAt", p.numCustomAt);
    r.opt("dateEnabled", p.dateEnabled);
    r.opt("dateSource", p.dateSource);
    r.opt("dateFormat", p.dateFormat);
    r.opt("datePos", p.datePos);
    r.opt("dateSep", p.dateSep);
    r.opt("dateCustomAt", p.dateCustomAt);
    r.opt("extEnabled", p.extEnabled);
    r.opt("extText", p.extText);
    // `error` may be null when the caller only wants to know whether the decode succeeded.
    if (!r.error.isEmpty()) {
        if (error)
            *error = r.error;
        return std::nullopt;
    }
    return p;
}

// Bytes that do not parse, or that parse to something other than an object such as an array, are
// rejected before any field is read.
std::optional<GUIPreset> GUIPreset::fromJsonData(const QByteArray& data, QString* error)
{
    const auto o = Json::parseObject(data);
    if (!o) {
        if (error)
            *error = QStringLiteral("not a JSON object");
        return std::nullopt;
    }
    return fromJson(*o, error);
}

QJsonObject GUIPreset::toJson() const
{
    // The required keys are always written, so a preset this function saves always passes the
    // required reads in fromJson.
    QJsonObject o{
        {"findEnabled", findEnabled},
        {"find", find},
        {"replace", replace},
        {"useRegex", useRegex},
        {"delBeforeEnabled", delBeforeEnabled},
        {"delBefore", delBefore},
        {"delAfterEnabled", delAfterEnabled},
        {"delAfter", delAfter},
        {"removeEnabled", removeEnabled},
        {"removeStr", removeStr},
        {"caseMode", caseMode},
        {"truncEnabled", truncEnabled},
        {"keepSide", keepSide},
        {"keepN", keepN},
        {"spaceMode", spaceMode},
        {"prefixEnabled", prefixEnabled},
        {"prefixText", prefixText},
        {"suffixEnabled", suffixEnabled},
        {"suffixText", suffixText},
        {"numberEnabled", numberEnabled},
        {"numStart", numStart},
        {"numPad", numPad},
        {"numSep", numSep},
        {"numPos", numPos},
    };
    // These keys appear only when set, which matches the optional reads in fromJson.
    put(o, "delBeforeIncl", delBeforeIncl);
    put(o, "delAfterIncl", delAfterIncl);
    put(o, "numFormat", numFormat);
    put(o, "numDir", numDir);
    put(o, "numCustomAt", numCustomAt);
    put(o, "dateEnabled", dateEnabled);
    put(o, "dateSource", dateSource);
    put(o, "dateFormat", dateFormat);
    put(o, "datePos", datePos);
    put(o, "dateSep", dateSep);
    put(o, "dateCustomAt", dateCustomAt);
    put(o, "extEnabled", extEnabled);
    put(o, "extText", extText);
    return o;
}

// Lists only the rules that would change a name, joined by " · ". For example, find "a" replaced
// with "b" and a prefix "x" give "a → b · prefix x". A preset that changes nothing gives an empty
// text.
QString GUIPreset::summary() const
{
    QStringList parts;
    if (findEnabled && !find.isEmpty())
        parts << find + QStringLiteral(" → ") + replace;
    if (delBeforeEnabled && !delBefore.isEmpty())
        parts << L("del before ", "删除之前 ") + delBefore;
    if (delAfterEnabled && !delAfter.isEmpty())
        parts << L("del after ", "删除之后 ") + delAfter;
    if (removeEnabled && !removeStr.isEmpty())
        parts << L("remove ", "移除 ") + removeStr;
    // Any caseMode text other than these three, including one this version does not know, adds
    // nothing to the summary.
    if (caseMode == "upper" || caseMode == "lower" || caseMode == "title")
        parts << L("case: ", "大小写：") + caseMode;
    // A keep count below 1 is left out even when truncation is enabled.
    if (truncEnabled && keepN >= 1)
        parts << (Lang::zh() ? QStringLiteral("保留 %1 个（%2）").arg(keepN).arg(keepSide)
                             : QStringLiteral("keep %1 %2").arg(keepN).arg(keepSide));
    if (spaceMode == "underscore" || spaceMode == "hyphen" || spaceMode == "remove" || spaceMode == "collapse")
        parts << L("spaces: ", "空格：") + spaceMode;
    if (prefixEnabled && !prefixText.isEmpty())
        parts << L("prefix ", "前缀 ") + prefixText;
    if (suffixEnabled && !suffixText.isEmpty())
        parts << L("suffix ", "后缀 ") + suffixText;
    // An absent date or extension flag counts as off, as it would in a preset written before those
    // rules existed.
    if (dateEnabled.value_or(false))
        parts << L("date", "日期");
    if (numberEnabled)
        parts << L("numbering", "编号");
    if (extEnabled.value_or(false)) {
        // Nothing but dots and blanks takes the extension away.
        const QString ext = extText.value_or(QString());
        // For example, an extension text of "." or " . " counts as empty and reads as "extension
        // removed".
        parts << (cleanExtensionText(ext).isEmpty() ? L("extension removed", "去掉扩展名")
                                                    : L("extension → ", "扩展名 → ") + ext);
    }
    return parts.join(QStringLiteral(" · "));
}

// The optional date and extension fields are always filled here, so a preset taken from the
// current settings restores all of them when applied.
GUIPreset GUIPreset::fromRules(const RuleSettings& r, const NameSections& s)
{
    GUIPreset p;
    p.findEnabled = r.findEnabled;
    p.find = r.find;
    p.replace = r.replace;
    p.useRegex = r.useRegex;
    p.delBeforeEnabled = r.delBeforeEnabled;
    p.delBefore = r.delBefore;
    p.delAfterEnabled = r.delAfterEnabled;
    p.delAfter = r.delAfter;
    p.delBeforeIncl = r.delBeforeIncl;
    p.delAfterIncl = r.delAfterIncl;
    p.removeEnabled = r.removeEnabled;
    p.removeStr = r.removeStr;
    p.caseMode = rawValue(r.caseMode);
    p.truncEnabled = r.truncEnabled;
    p.keepSide = rawValue(r.keepSide);
    p.keepN = r.keepN;
    p.spaceMode = rawValue(r.spaceMode);
    p.prefixEnabled = r.prefixEnabled;
    p.prefixText = r.prefixText;
    p.suffixEnabled = r.suffixEnabled;
    p.suffixText = r.suffixText;
    p.numberEnabled = r.numberEnabled;
    p.numStart = r.numStart;
    p.numPad = r.numPad;
    p.numSep = r.numSep;
    p.numPos = rawValue(r.numPos);
    p.numFormat = rawValue(r.numFormat);
    p.numDir = rawValue(r.numDir);
    p.numCustomAt = r.numCustomAt;
    p.dateEnabled = r.dateEnabled;
    p.dateSource = rawValue(r.dateSource);
    p.dateFormat = r.dateFormat;
    p.datePos = rawValue(r.datePos);
    p.dateSep = r.dateSep;
    p.dateCustomAt = r.dateCustomAt;
    p.extEnabled = s.extEnabled;
    p.extText = s.extText;
    return p;
}

namespace {
// An absent value leaves `target` untouched instead of resetting it to a default.
template <typename T> void assignIfPresent(T& target, const std::optional<T>& value)
{
    if (value)
        target = *value;
}
}  // namespace

// Fields that older preset files lack: the include flags, number format, direction and custom
// position fall back to their defaults, while absent date and extension fields keep whatever the
// user has now (those rules did not exist when such a file was written). A raw value this
// version does not know reads as the first case of its picker.
void GUIPreset::applyTo(RuleSettings& r) const
{
    r.findEnabled = findEnabled;
    r.find = find;
    r.replace = replace;
    r.useRegex = useRegex;
    r.delBeforeEnabled = delBeforeEnabled;
    r.delBefore = delBefore;
    r.delBeforeIncl = delBeforeIncl.value_or(false);
    r.delAfterEnabled = delAfterEnabled;
    r.delAfter = delAfter;
    r.delAfterIncl = delAfterIncl.value_or(false);
    r.removeEnabled = removeEnabled;
    r.removeStr = removeStr;
    // The fallback to the first case of a picker happens only where value_or is used. The date
    // fields below use a different rule.
    r.caseMode = lookupRawValue<CaseMode>(caseMode).value_or(CaseMode::none);
    r.truncEnabled = truncEnabled;
    r.keepSide = lookupRawValue<KeepSide>(keepSide).value_or(KeepSide::first);
    r.keepN = keepN;
    r.spaceMode = lookupRawValue<SpaceMode>(spaceMode).value_or(SpaceMode::none);
    r.prefixEnabled = prefixEnabled;
    r.prefixText = prefixText;
    r.suffixEnabled = suffixEnabled;
    r.suffixText = suffixText;
    r.numberEnabled = numberEnabled;
    r.numStart = numStart;
    r.numPad = numPad;
    r.numSep = numSep;
    r.numPos = lookupRawValue<NumberPosition>(numPos).value_or(NumberPosition::suffix);
    // An absent numFormat is looked up as an empty text. Whenever the lookup finds nothing, the
    // result falls back to digit.
    r.numFormat = lookupRawValue<NumberFormat>(numFormat.value_or(QString())).value_or(NumberFormat::digit);
    r.numDir = lookupRawValue<NumberDir>(numDir.value_or(QString())).value_or(NumberDir::asc);
    r.numCustomAt = numCustomAt.value_or(0);
    assignIfPresent(r.dateEnabled, dateEnabled);
    // When dateSource holds a raw value the lookup does not know, the lookup gives nothing, so the
    // user's current source stays. The same holds for datePos.
    if (dateSource)
        assignIfPresent(r.dateSource, lookupRawValue<DateSource>(*dateSource));
    assignIfPresent(r.dateFormat, dateFormat);
    if (datePos)
        assignIfPresent(r.datePos, lookupRawValue<NumberPosition>(*datePos));
    assignIfPresent(r.dateSep, dateSep);
    assignIfPresent(r.dateCustomAt, dateCustomAt);
}

// Only the extension rule lives in NameSections. Absent values keep what the user has now.
void GUIPreset::applyTo(NameSections& s) const
{
    assignIfPresent(s.extEnabled, extEnabled);
    assignIfPresent(s.extText, extText);
}

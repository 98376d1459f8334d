/*
 * Runs the batch rules on a copy of the settings with numbering forced ascending, and gives
 * nothing when applyRules reports it ran too slowly.
 */
#include "files/watch_rules.h"

#include "dates/file_dates.h"
#include "model/rule_engine.h"
#include "model/rule_settings.h"

std::optional<QString> watchStem(const RuleSettings& rules, int listed, const FileDates& dates, const FileItem& item,
                                 int index)
{
    RuleSettings ascending = rules;
    ascending.numDir = NumberDir::asc;
    bool tooSlow = false;
    QString stem = applyRules(ascending, item.stem, index, listed, dates.dateText(item), rules.batchRuleOrder,
                              &tooSlow);
    // The timeout flag wins over whatever stem came back.
    if (tooSlow)
        return std::nullopt;
    return stem;
}

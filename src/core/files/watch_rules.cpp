#include "files/watch_rules.h"

#include "dates/file_dates.h"
#include "model/rule_engine.h"
#include "root/store.h"

std::optional<QString> watchStem(const Store& store, const FileDates& dates, const FileItem& item, int index)
{
    RuleSettings rules = store.rules();
    rules.numDir = NumberDir::asc;
    bool tooSlow = false;
    QString stem = applyRules(rules, item.stem, index, int(store.items().size()), dates.dateText(item),
                              store.rules().batchRuleOrder, &tooSlow);
    if (tooSlow)
        return std::nullopt;
    return stem;
}

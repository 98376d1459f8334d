#pragma once
// Where Smart Rename hands its rows' name parts: the files waiting for the Email tab, and the
// switch to that tab.
#include "model/email_file_context.h"

#include <QList>
#include <optional>

class EmailHandOver {
public:
    virtual ~EmailHandOver() = default;

    // Taken, and emptied, by the Email tab when it is shown.
    virtual void setPendingEmailContexts(std::optional<QList<EmailFileContext>> contexts) = 0;
    virtual void setActiveTab(int tab) = 0;
};

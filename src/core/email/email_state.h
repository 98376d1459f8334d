#pragma once
// The Email tab's templates, the files handed to it, and its screen state.
#include "email/email_tab_state.h"
#include "email/email_template.h"
#include "model/email_file_context.h"
#include <QList>
#include <optional>

struct EmailState {
    QList<EmailTemplate> emailTemplates;
    std::optional<QList<EmailFileContext>> pendingEmailContexts;
    EmailTabState tab;  // the Email tab's state while it is shown (email/email_tab.h)
};

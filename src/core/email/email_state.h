#pragma once
// The Email tab's templates, the files handed to it, and its screen state; and what writes the
// templates.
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

// The template list is published and written to the settings file at once, as a whole.
class EmailTemplatesWriter {
public:
    virtual ~EmailTemplatesWriter() = default;
    virtual void setEmailTemplates(const QList<EmailTemplate>& list) = 0;
};

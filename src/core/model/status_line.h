#pragma once
// The status line as the subsystems report to it. A status is said in the language shown; one
// given as a sayer is said again after a language switch.
#include <QString>
#include <functional>
#include <utility>

class StatusLine {
public:
    // Gives the text and its detail, built with L() in the language of the moment.
    using StatusSayer = std::function<std::pair<QString, QString>()>;

    virtual ~StatusLine() = default;

    // `detail`: the items behind the status's counts, one a line; cleared by the next status.
    virtual void setStatus(const QString& text, const QString& detail = {}) = 0;
    virtual void setStatus(StatusSayer say) = 0;
    void sayStatus(const std::function<QString()>& text)
    {
        setStatus([text] { return std::pair(text(), QString()); });
    }
    // News about lost or set-aside data: the next status is shown beside it, not instead of it.
    virtual void setLastingStatus(std::function<QString()> say) = 0;
    void setLastingStatus(const QString& text)
    {
        setLastingStatus([text] { return text; });
    }
    virtual const QString& status() const = 0;
    virtual const QString& statusDetail() const = 0;
};

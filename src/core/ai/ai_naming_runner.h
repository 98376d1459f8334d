#pragma once
// Names every listed file from its content, one file after another: the file's text, then the
// model's name for it, stored as the item's AI name with its AI box ticked. Owned by the Store
// (Store::aiRunner); it changes the listed files, the activity and the name sections only
// through what it is made with, on the main thread, and waits for the text and the model without
// blocking it.
#include "ai/ai_availability.h"
#include "ai/ai_prompts.h"
#include "model/app_prefs.h"
#include "model/rule_settings.h"
#include "model/state_slot.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QUuid>
#include <functional>
#include <optional>

class FileList;
class StatusLine;

// What the runner is made with; the objects outlive it.
struct AINamingDeps {
    StatusLine& status;
    FileList& files;
    StateSlot<Activity> activity;      // the run's progress and Stop
    StateSlot<NameSections> sections;  // the names' language, and the AI name switched on
};

class AINamingRunner : public QObject {
    Q_OBJECT
public:
    using Answer = std::function<void(std::optional<QString>)>;
    using NameAnswer = std::function<void(AIName::Reply)>;
    // What the runner asks of the AI subsystem; empty members fall back to AIName. Stop ends the
    // questions asked with the runner as context (AIName::stopRequests).
    struct Services {
        std::function<AIName::Probe()> availability;
        std::function<void(const QString& path, QObject* context, Answer done)> contentText;
        std::function<void(const QString& text, const QString& language, QObject* context, NameAnswer done)>
            suggestName;
    };

    explicit AINamingRunner(AINamingDeps deps, QObject* parent = nullptr);
    void setServices(Services services);

    // Starts a run and returns at once; finished() tells when it is over. Does nothing while a
    // run is under way.
    void run();
    // Ends the run: a model request in flight is ended at once and its file counts as not done;
    // a file whose text is being read is not asked about. finished() follows soon after.
    void stop();
    bool running() const { return m_running; }

    // A file the model server failed on, and how.
    struct Failed {
        QString path;
        ModelServer::Failure failure;
    };
    // The run's summary: named and skipped, or, when it was stopped, named and the `rest` not done.
    static QString summary(int named, int skipped, std::optional<int> rest);

signals:
    void finished();

private:
    void next();
    void askName(const QUuid& id, const QString& text);
    void store(const QUuid& id, const AIName::Reply& reply);
    bool stopping() const;
    void finish(bool stopped);
    const struct FileItem* itemById(const QUuid& id) const;

    AINamingDeps m_deps;
    Services m_services;
    bool m_running = false;
    QList<QUuid> m_ids;
    int m_index = 0;
    int m_named = 0;
    int m_skipped = 0;
    QString m_path;  // the file in hand
    QList<Failed> m_failed;
};

#pragma once
// Application preferences and screen state the model keeps, and what is going on now.
#include <QString>

// Application preferences and screen state the model keeps.
struct AppPrefs {
    bool mediaDriveMode = false;
    bool showRestoreAll = true;
    bool quickEditMode = false;
    bool langZh = false;
    int activeTab = 0;
    bool wrapNames = true;

    bool operator==(const AppPrefs&) const = default;
};

// What is going on: the status line and the runs in the background.
struct Activity {
    QString status;
    QString statusDetail;  // what the status counts, item by item (the status line's tooltip)
    bool dateBusy = false;
    bool aiBusy = false;
    QString aiProgress;
    bool aiStopRequested = false;  // unpublished: checked by the AI runner between files
};

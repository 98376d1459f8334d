#pragma once
// Work deferred until the main window's first paint, so that a start shows its window sooner.
// Only the application's main() turns the deferring on; without it (tests, other hosts) such work
// runs at once, where it is asked for.
#include <QObject>
#include <functional>

namespace FirstPaint {
// From now until painted(), work given to defer() waits.
void hold();
// The main window drew its first frame: the waiting work runs once this paint is done.
void painted();
// Runs `work` now, or after the first paint while that is still to come; not at all once
// `context` is gone.
void defer(QObject* context, std::function<void()> work);

// Qt loads every image format plugin the first time any image is read, icons included; this
// starts that on a worker, so that the window's first icons find the plugins there.
void loadImageFormatsAhead();
}  // namespace FirstPaint

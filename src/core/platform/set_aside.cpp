/*
 * Moves a damaged file aside to a timestamped name beside it, trying up to 20 names: the bare
 * stamp first, then "-2" to "-20".
 */
#include "platform/set_aside.h"

#include "platform/path_text.h"
#include "platform/safe_move.h"

#include <QDateTime>

SetAside setAside(const QString& path)
{
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    std::optional<MoveError> err;
    for (int n = 1; n <= 20; ++n) {
        const QString target = path + QStringLiteral(".damaged-") + stamp
                             + (n > 1 ? QStringLiteral("-%1").arg(n) : QString());
        err = SafeMove::move(path, target);
        if (!err)
            return {true, PathText::lastComponent(target), {}};
        // Only a taken name earns another number; any other failure ends the tries and its text is
        // reported.
        if (!err->exists())
            break;
    }
    return {false, {}, err->text()};
}

#include "platform/single_instance.h"

#include <QDir>
#include <QLockFile>
#include <QStandardPaths>

namespace kestova {

InstanceGuard::InstanceGuard(const QString& lockPath)
    : m_lock(std::make_unique<QLockFile>(lockPath))
{
    // Only a lock whose owner has gone is stale, however old it is.
    m_lock->setStaleLockTime(0);
}

InstanceGuard::~InstanceGuard() = default;

bool InstanceGuard::anotherInstanceRunning()
{
    if (m_lock->isLocked())
        return false;
    return !m_lock->tryLock(0);
}

QString InstanceGuard::defaultLockPath()
{
    QString dir = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (dir.isEmpty())
        dir = QDir::tempPath();
    return dir + QStringLiteral("/kestova-mail-player.lock");
}

} // namespace kestova

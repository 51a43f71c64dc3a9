#include "platform/single_instance.h"

#include "platform/errors.h"
#include "platform/private_files.h"

#include <QCoreApplication>
#include <QLockFile>
#include <QStandardPaths>

namespace kestova {

namespace {

const QString LockName = QStringLiteral("/kestova-mail-player.lock");

} // namespace

InstanceGuard::InstanceGuard(const QString& lockPath)
    : m_path(lockPath)
    , m_lock(std::make_unique<QLockFile>(lockPath))
{
    // Only a lock whose owner has gone is stale, however old it is.
    m_lock->setStaleLockTime(0);
}

InstanceGuard::~InstanceGuard() = default;

bool InstanceGuard::anotherInstanceRunning()
{
    if (m_lock->isLocked() || m_lock->tryLock(0))
        return false;
    if (m_lock->error() == QLockFile::LockFailedError)
        return true;
    throw PlatformError(PathFileAccessError,
        QCoreApplication::translate("kestova::Errors",
            "The lock file %1 that keeps a second copy of the program from starting "
            "cannot be created or read.")
            .arg(m_path));
}

QString InstanceGuard::lockPathIn(const QString& runtimeDir, const QString& cacheDir)
{
    // Never a shared folder: another user could hold the lock there and keep the program out.
    if (!runtimeDir.isEmpty() && isPrivateFolder(runtimeDir))
        return runtimeDir + LockName;
    const QString dir = cacheDir + QStringLiteral("/kestova-mail-player");
    try {
        makePrivateFolder(dir);
    } catch (const PlatformError&) {
        // The lock then fails to be taken, and that is reported.
    }
    return dir + LockName;
}

QString InstanceGuard::defaultLockPath()
{
    return lockPathIn(qEnvironmentVariable("XDG_RUNTIME_DIR"),
        QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation));
}

} // namespace kestova

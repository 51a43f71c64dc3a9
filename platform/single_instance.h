#pragma once

#include <QString>

#include <memory>

class QLockFile;

namespace kestova {

// One running instance per user: a lock file in the user's runtime folder, or where there is
// none in a folder of the user's own cache. A lock left by a process that no longer runs is
// taken over.
class InstanceGuard {
public:
    explicit InstanceGuard(const QString& lockPath);
    ~InstanceGuard();
    // True when another instance holds the lock; otherwise this instance takes it. Throws
    // PlatformError when the lock can be neither taken nor read (a folder or file of another
    // user's, no room): that is no sign of another instance.
    bool anotherInstanceRunning();

    // `runtimeDir` is XDG_RUNTIME_DIR, used only when it is a private folder of this user's;
    // `cacheDir` the user's cache folder, where the fallback folder is made owner-only.
    static QString lockPathIn(const QString& runtimeDir, const QString& cacheDir);
    static QString defaultLockPath();

private:
    QString m_path;
    std::unique_ptr<QLockFile> m_lock;
};

} // namespace kestova

#pragma once

#include <QString>

#include <memory>

class QLockFile;

namespace kestova {

// One running instance per user: a lock file in the runtime folder. A lock left by a process
// that no longer runs is taken over.
class InstanceGuard {
public:
    explicit InstanceGuard(const QString& lockPath);
    ~InstanceGuard();
    // True when another instance holds the lock; otherwise this instance takes it.
    bool anotherInstanceRunning();

    static QString defaultLockPath();

private:
    std::unique_ptr<QLockFile> m_lock;
};

} // namespace kestova

/*
 * Creates files and folders restricted to the current user, and works out the permissions an
 * ordinary new file would get. The two creating functions throw PlatformError with the path and,
 * for a failed system call, the text of its errno. isPrivateFolder() only looks: it changes
 * nothing and answers false when the folder cannot be examined.
 */
#include "platform/private_files.h"

#include "platform/errors.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kestova {

namespace {

[[noreturn]] void fail(const QString& path, int error)
{
    throw PlatformError(PathFileAccessError,
        QStringLiteral("%1: %2").arg(path, QString::fromLocal8Bit(std::strerror(error))));
}

bool writeAllBytes(int fd, const QByteArray& bytes)
{
    // write() may take only part of the data: if 4 of 10 bytes go out, the next call offers the
    // remaining 6. Empty input skips the loop and succeeds.
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + done, std::size_t(bytes.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += n;
    }
    return true;
}

// The kernel tells the umask without changing it; only where it does not (before Linux 4.7) is it
// read by setting it for a moment.
mode_t currentUmask()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (status.open(QIODevice::ReadOnly)) {
        for (const QByteArray& line : status.readAll().split('\n')) {
            bool ok = false;
            // The value is octal, so "0022" gives 022; `ok` stays false on every other line.
            const uint mask = line.startsWith("Umask:") ? line.mid(6).trimmed().toUInt(&ok, 8) : 0;
            if (ok)
                return mode_t(mask);
        }
    }
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return mask;
}

} // namespace

void createPrivateFile(const QString& path, const QByteArray& bytes)
{
    const QByteArray name = QFile::encodeName(path);
    // unlink takes away a planted link itself, never what it points at.
    if (::unlink(name.constData()) != 0 && errno != ENOENT)
        fail(path, errno);
    // The mode is given at creation, so the file never exists with wider permissions, and O_EXCL
    // makes the call fail if the name has reappeared since unlink.
    const int fd = ::open(
        name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, S_IRUSR | S_IWUSR);
    if (fd < 0)
        fail(path, errno);
    const bool written = writeAllBytes(fd, bytes);
    // Saved before close() can overwrite errno; a failed write is reported ahead of a failed
    // close.
    const int error = errno;
    if (::close(fd) != 0 || !written)
        fail(path, written ? errno : error);
}

bool isPrivateFolder(const QString& dir)
{
    struct stat info { };
    // lstat describes a link itself, so a link to a folder fails S_ISDIR. Mode 0755 passes, 0775
    // does not.
    return ::lstat(QFile::encodeName(dir).constData(), &info) == 0 && S_ISDIR(info.st_mode)
        && info.st_uid == ::geteuid() && (info.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

void makePrivateFolder(const QString& dir)
{
    // The result goes unchecked because lstat below fails if the folder is still missing. Only the
    // last folder is restricted, not its parents.
    QDir().mkpath(dir);
    const QByteArray name = QFile::encodeName(dir);
    struct stat info { };
    if (::lstat(name.constData(), &info) != 0)
        fail(dir, errno);
    if (!S_ISDIR(info.st_mode) || info.st_uid != ::geteuid())
        throw PlatformError(PathFileAccessError,
            QCoreApplication::translate("kestova::Errors",
                "The folder %1 is a link or belongs to another user; Kestova Mail "
                "Player does not use it.")
                .arg(dir));
    if ((info.st_mode & 0777) != S_IRWXU && ::chmod(name.constData(), S_IRWXU) != 0)
        fail(dir, errno);
}

QFileDevice::Permissions newFilePermissions()
{
    // With umask 022 this is 0644: read and write for the owner, read for group and others.
    const mode_t mode = 0666 & ~currentUmask();
    QFileDevice::Permissions permissions;
    const std::pair<mode_t, QFileDevice::Permissions> bits[] = {
        { S_IRUSR, QFileDevice::ReadOwner | QFileDevice::ReadUser },
        { S_IWUSR, QFileDevice::WriteOwner | QFileDevice::WriteUser },
        { S_IRGRP, QFileDevice::ReadGroup },
        { S_IWGRP, QFileDevice::WriteGroup },
        { S_IROTH, QFileDevice::ReadOther },
        { S_IWOTH, QFileDevice::WriteOther },
    };
    for (const auto& [bit, permission] : bits) {
        if (mode & bit)
            permissions |= permission;
    }
    return permissions;
}

} // namespace kestova

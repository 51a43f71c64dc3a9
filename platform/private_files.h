#pragma once

#include <QByteArray>
#include <QFileDevice>
#include <QString>

namespace kestova {

// Creates `path` anew for this user alone (0600) and writes `bytes` into it. An old file of that
// name is removed first and the new one is made with O_EXCL and O_NOFOLLOW, so that a link
// planted under the name is never followed. Throws PlatformError.
void createPrivateFile(const QString& path, const QByteArray& bytes = {});

// True when `dir` is a folder itself (not a link to one) that belongs to this user and that
// neither the group nor others may write to.
bool isPrivateFolder(const QString& dir);

// Makes `dir` (with its parents) and restricts it to this user (0700). Throws PlatformError
// when it is a link, not a folder, or belongs to someone else.
void makePrivateFolder(const QString& dir);

// The permissions that the user's umask gives a new file.
QFileDevice::Permissions newFilePermissions();

} // namespace kestova

#pragma once

#include "platform/nsoplay.h"

#include <QString>

#include <functional>

namespace kestova {

// Where a clip lies, as the control hands it to the engine.
struct MediaLocation {
    enum class Kind { LocalFile, Url };
    Kind kind;
    QString target; // an absolute path, or the URL as written
};

// The clip a media path names. A redirector file (".asr") is read: its first non-empty line is
// the clip's location, a relative path counting from the redirector's folder. Only local files
// and file, http, https, ftp and mms locations are accepted; anything else fails with
// MediaRefusedError, a missing redirector with MediaNotFoundError. A redirector whose location
// is `knownLocation` without its password (withoutPassword) stands for `knownLocation`: the file
// on disk never holds the password, the caller keeps it in memory.
MediaLocation resolveMedia(const QString& mediaPath, const QString& knownLocation = {});

// `location` with the password of its "scheme://login:password@host" part left out; anything
// else unchanged.
QString withoutPassword(const QString& location);

// Fails as checkMediaExists does for a local file, which is only looked at; does nothing for a
// location on a server.
void checkLocalMedia(const MediaLocation& location);

// Whether the clip is an ftp:// location, which our own stream reads under the FtpTls rule.
bool isFtpLocation(const MediaLocation& location);

// Fails with MediaNotFoundError when the clip is known not to exist (no such file, HTTP 404 or
// 410, FTP 550), with MediaUnreachableError or MediaTimeoutError when its server cannot be
// reached. Anything the check cannot decide is left to the engine. A server is asked only after
// the engine's open has failed, to tell a deleted clip from other failures: each open logs in
// once. While it waits on a server, it runs `whileWaiting` every few milliseconds.
// An https:// server is checked against the CAs of `caFile` (libcurl's own when it is empty).
void checkMediaExists(const MediaLocation& location, double timeoutSeconds,
    const std::function<void()>& whileWaiting = {}, const QString& caFile = {});

} // namespace kestova

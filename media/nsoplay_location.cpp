#include "media/nsoplay_location.h"

#include "platform/codepage.h"
#include "platform/errors.h"
#include "platform/nsoplay.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QUrl>

#include <curl/curl.h>

#include <cmath>
#include <functional>
#include <memory>

namespace kestova {

namespace {

// A redirector holds one location; anything much longer is not one.
constexpr qint64 RedirectorLimit = 64 * 1024;

[[noreturn]] void fail(std::uint32_t number, const char* description)
{
    throw PlatformError(number, QCoreApplication::translate("kestova::Errors", description));
}

bool isRedirector(const QString& path)
{
    return path.endsWith(QLatin1String(".asr"), Qt::CaseInsensitive);
}

QString readRedirector(const QString& path)
{
    QFile file(path);
    if (!QFileInfo(path).isFile())
        fail(MediaNotFoundError,
            QT_TRANSLATE_NOOP("kestova::Errors", "The media file was not found."));
    if (!file.open(QIODevice::ReadOnly))
        fail(MediaUnplayableError,
            QT_TRANSLATE_NOOP("kestova::Errors", "The media file cannot be read."));
    const QStringList lines = fromCodePage(file.read(RedirectorLimit)).split(QLatin1Char('\n'));
    for (const QString& line : lines) {
        const QString location = line.trimmed();
        if (!location.isEmpty())
            return location;
    }
    fail(MediaUnplayableError,
        QT_TRANSLATE_NOOP("kestova::Errors", "The media file names no media."));
}

// mpv opens far more than clips (devices, other programs' output, memory): we hand it only
// local files and the network schemes a Post Office may use.
MediaLocation fromUrl(const QString& location, const QString& scheme)
{
    static const QStringList network
        = { QStringLiteral("http"), QStringLiteral("https"), QStringLiteral("ftp"),
              QStringLiteral("mms"), QStringLiteral("mmsh"), QStringLiteral("mmst") };
    if (network.contains(scheme))
        return { MediaLocation::Kind::Url, location };
    const QUrl url(location);
    if (scheme == QLatin1String("file") && url.isLocalFile())
        return { MediaLocation::Kind::LocalFile, QFileInfo(url.toLocalFile()).absoluteFilePath() };
    fail(MediaRefusedError,
        QT_TRANSLATE_NOOP("kestova::Errors", "This kind of media location is not supported."));
}

MediaLocation fromText(const QString& location, const QDir& base)
{
    static const QRegularExpression schemePattern(QStringLiteral("^([A-Za-z][A-Za-z0-9+.-]*)://"));
    const QRegularExpressionMatch match = schemePattern.match(location);
    if (match.hasMatch())
        return fromUrl(location, match.captured(1).toLower());
    // An absolute path can never be read by the engine as a protocol or as standard input.
    return { MediaLocation::Kind::LocalFile, QDir::cleanPath(base.absoluteFilePath(location)) };
}

enum class Presence { Present, Missing, Unreachable, TimedOut, Undecided };

size_t discard(char*, size_t size, size_t count, void*)
{
    return size * count;
}

// How long the check waits on its connection before the caller's pump runs again.
constexpr int ProbePollMs = 10;

// Carries out the request on its own multi handle, running `whileWaiting` between its steps.
CURLcode performWhileWaiting(CURL* handle, const std::function<void()>& whileWaiting)
{
    const std::unique_ptr<CURLM, decltype(&curl_multi_cleanup)> multi(
        curl_multi_init(), curl_multi_cleanup);
    if (!multi || curl_multi_add_handle(multi.get(), handle) != CURLM_OK)
        return CURLE_FAILED_INIT;
    int running = 1;
    while (running) {
        if (curl_multi_perform(multi.get(), &running) != CURLM_OK)
            break;
        if (!running)
            break;
        curl_multi_poll(multi.get(), nullptr, 0, ProbePollMs, nullptr);
        if (whileWaiting)
            whileWaiting();
    }
    CURLcode result = CURLE_FAILED_INIT;
    int left = 0;
    while (const CURLMsg* message = curl_multi_info_read(multi.get(), &left)) {
        if (message->msg == CURLMSG_DONE)
            result = message->data.result;
    }
    curl_multi_remove_handle(multi.get(), handle);
    return result;
}

// A no-body request: a HEAD for http(s), SIZE and friends for ftp.
Presence probeUrl(const QString& url, double timeoutSeconds,
    const std::function<void()>& whileWaiting, const QString& caFile)
{
    const std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> curl(
        curl_easy_init(), curl_easy_cleanup);
    if (!curl)
        return Presence::Undecided;
    const QByteArray address = url.toUtf8();
    const long timeoutMs = static_cast<long>(std::ceil(timeoutSeconds * 1000));
    CURL* handle = curl.get();
    curl_easy_setopt(handle, CURLOPT_URL, address.constData());
    curl_easy_setopt(handle, CURLOPT_NOBODY, 1L);
    curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(handle, CURLOPT_PROTOCOLS_STR, "http,https,ftp");
    curl_easy_setopt(handle, CURLOPT_REDIR_PROTOCOLS_STR, "http,https,ftp");
    curl_easy_setopt(handle, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(handle, CURLOPT_MAXREDIRS, 5L);
    curl_easy_setopt(handle, CURLOPT_TIMEOUT_MS, timeoutMs);
    curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, discard);
    curl_easy_setopt(handle, CURLOPT_HEADERFUNCTION, discard);
    const QByteArray cas = QFile::encodeName(caFile);
    if (!cas.isEmpty())
        curl_easy_setopt(handle, CURLOPT_CAINFO, cas.constData());
    switch (performWhileWaiting(handle, whileWaiting)) {
    case CURLE_OK: {
        long status = 0;
        curl_easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &status);
        return status == 404 || status == 410 ? Presence::Missing : Presence::Present;
    }
    case CURLE_REMOTE_FILE_NOT_FOUND:
        return Presence::Missing;
    case CURLE_COULDNT_CONNECT:
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
        return Presence::Unreachable;
    case CURLE_OPERATION_TIMEDOUT:
        return Presence::TimedOut;
    default:
        // A refused login, a server that does not answer HEAD: the engine has the last word.
        return Presence::Undecided;
    }
}

bool isProbed(const QString& url)
{
    static const QRegularExpression probed(
        QStringLiteral("^(https?|ftp)://"), QRegularExpression::CaseInsensitiveOption);
    return probed.match(url).hasMatch();
}

} // namespace

QString withoutPassword(const QString& location)
{
    const qsizetype scheme = location.indexOf(QLatin1String("://"));
    if (scheme < 0)
        return location;
    const qsizetype start = scheme + 3;
    const qsizetype slash = location.indexOf(QLatin1Char('/'), start);
    const qsizetype end = slash < 0 ? location.size() : slash;
    const qsizetype at = location.lastIndexOf(QLatin1Char('@'), end - 1);
    const qsizetype colon = location.indexOf(QLatin1Char(':'), start);
    if (at < start || colon < 0 || colon > at)
        return location;
    return location.left(colon) + location.mid(at);
}

MediaLocation resolveMedia(const QString& mediaPath, const QString& knownLocation)
{
    if (isRedirector(mediaPath)) {
        const QFileInfo redirector(mediaPath);
        const QString written = readRedirector(mediaPath);
        const QString known = knownLocation.trimmed();
        const bool stands = !known.isEmpty() && written == withoutPassword(known);
        return fromText(stands ? known : written, redirector.absoluteDir());
    }
    return fromText(mediaPath, QDir::current());
}

void checkLocalMedia(const MediaLocation& location)
{
    if (location.kind != MediaLocation::Kind::LocalFile)
        return;
    const QFileInfo file(location.target);
    if (!file.exists())
        fail(MediaNotFoundError,
            QT_TRANSLATE_NOOP("kestova::Errors", "The media file was not found."));
    if (!file.isFile())
        fail(MediaUnplayableError,
            QT_TRANSLATE_NOOP("kestova::Errors", "The media is not a file."));
}

bool isFtpLocation(const MediaLocation& location)
{
    return location.kind == MediaLocation::Kind::Url
        && location.target.startsWith(QLatin1String("ftp://"), Qt::CaseInsensitive);
}

void checkMediaExists(const MediaLocation& location, double timeoutSeconds,
    const std::function<void()>& whileWaiting, const QString& caFile)
{
    checkLocalMedia(location);
    if (location.kind == MediaLocation::Kind::LocalFile || !isProbed(location.target))
        return;
    switch (probeUrl(location.target, timeoutSeconds, whileWaiting, caFile)) {
    case Presence::Missing:
        fail(MediaNotFoundError,
            QT_TRANSLATE_NOOP("kestova::Errors", "The media was not found on its server."));
    case Presence::Unreachable:
        fail(MediaUnreachableError,
            QT_TRANSLATE_NOOP("kestova::Errors", "The media's server cannot be reached."));
    case Presence::TimedOut:
        fail(MediaTimeoutError,
            QT_TRANSLATE_NOOP("kestova::Errors", "The media's server does not answer."));
    case Presence::Present:
    case Presence::Undecided:
        return;
    }
}

} // namespace kestova

/*
 * Feeds a clip that libcurl fetches over FTP to mpv as a read-only stream. prepare stores the
 * target and returns a location for mpv to load; when mpv opens it, openStream gets the target
 * back through take and starts a CurlStream. The stream has no thread of its own: bytes move into
 * its buffer while open or read runs pump, and read hands them on. How the opening went is written
 * to an outcome shared with the protocol object, under that object's mutex. registerWith has to
 * succeed before mpv can open such a location.
 */
#include "media/curl_stream.h"

#include "platform/log.h"

#include <QElapsedTimer>
#include <QUrl>

#include <curl/curl.h>
#include <mpv/client.h>
#include <mpv/stream_cb.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <vector>

namespace kestova {

namespace {

constexpr char Scheme[] = "kestovaftp";
// The most that is read ahead of the engine before the transfer is held.
constexpr size_t ReadAhead = 1 << 20;
// How long one wait on the connection lasts before a cancel or a stall is looked at.
constexpr int PollMs = 100;

using EasyHandle = std::unique_ptr<CURL, decltype(&curl_easy_cleanup)>;
using MultiHandle = std::unique_ptr<CURLM, decltype(&curl_multi_cleanup)>;

} // namespace

struct CurlStreamProtocol::Open {
    StreamTarget target;
    std::shared_ptr<StreamOutcome> outcome = std::make_shared<StreamOutcome>();
    std::mutex* mutex = nullptr;
};

namespace {

// One stream the engine reads: a transfer from an offset at a time.
class CurlStream {
public:
    CurlStream(StreamTarget target, std::shared_ptr<StreamOutcome> outcome, std::mutex& mutex)
        : m_target(std::move(target))
        , m_outcome(std::move(outcome))
        , m_outcomeMutex(mutex)
        , m_url(m_target.url.toUtf8())
        , m_pin(m_target.pinnedKey.toLatin1())
        , m_caFile(m_target.caFile.toUtf8())
    {
    }
    ~CurlStream() { stopTransfer(); }
    CurlStream(const CurlStream&) = delete;
    CurlStream& operator=(const CurlStream&) = delete;

    int open();
    std::int64_t read(char* buffer, std::uint64_t wanted);
    std::int64_t seek(std::int64_t offset);
    std::int64_t size() const
    {
        return m_size >= 0 ? m_size : static_cast<std::int64_t>(MPV_ERROR_UNSUPPORTED);
    }
    void cancel()
    {
        // mpv may call this from another thread, so it touches only the atomic flag and
        // curl_multi_wakeup, which libcurl allows from there. The callback is handed out after
        // open has succeeded, when m_multi exists and is no longer replaced. The flag is never
        // cleared.
        m_cancelled = true;
        if (m_multi)
            curl_multi_wakeup(m_multi.get());
    }

private:
    static size_t receive(char* data, size_t size, size_t count, void* stream);
    bool startTransfer(std::int64_t offset, bool clear = false);
    void stopTransfer();
    void configure(CURL* handle, bool clear);
    // Drives the transfer until data is there, the transfer ended, or it stalled.
    void pump();
    CURLcode firstResponse();
    void note(CURLcode code, const QString& seenKey);
    QString seenKey(CURL* handle) const;

    StreamTarget m_target;
    std::shared_ptr<StreamOutcome> m_outcome;
    std::mutex& m_outcomeMutex;
    QByteArray m_url;
    QByteArray m_pin;
    QByteArray m_caFile;
    std::atomic<bool> m_cancelled { false };
    MultiHandle m_multi { nullptr, curl_multi_cleanup };
    EasyHandle m_easy { nullptr, curl_easy_cleanup };
    std::vector<char> m_buffer;
    size_t m_bufferStart = 0;
    bool m_held = false;
    bool m_done = false;
    // Stays CURLE_OK while the transfer runs; it is the final result only once m_done is set.
    CURLcode m_result = CURLE_OK;
    std::int64_t m_position = 0; // of the next byte the engine reads
    std::int64_t m_size = -1;
    std::int64_t m_transferStart = 0;
};

size_t CurlStream::receive(char* data, size_t size, size_t count, void* stream)
{
    auto* self = static_cast<CurlStream*>(stream);
    // Counts only unread bytes. libcurl keeps the refused block and delivers it again once pump
    // unpauses; as the test comes before the insert, the unread bytes can pass ReadAhead by up to
    // one block.
    if (self->m_buffer.size() - self->m_bufferStart >= ReadAhead) {
        self->m_held = true;
        return CURL_WRITEFUNC_PAUSE;
    }
    self->m_buffer.insert(self->m_buffer.end(), data, data + size * count);
    return size * count;
}

void CurlStream::configure(CURL* handle, bool clear)
{
    // Seconds to milliseconds, rounded up: 2.5 gives 2500, and 0.0001 gives 1 rather than 0, which
    // libcurl would take as its own default.
    const long timeoutMs = static_cast<long>(std::ceil(m_target.networkTimeout * 1000));
    curl_easy_setopt(handle, CURLOPT_URL, m_url.constData());
    curl_easy_setopt(handle, CURLOPT_PROTOCOLS_STR, "ftp");
    curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(handle, CURLOPT_CONNECTTIMEOUT_MS, timeoutMs);
    curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, receive);
    curl_easy_setopt(handle, CURLOPT_WRITEDATA, this);
    curl_easy_setopt(handle, CURLOPT_FTP_FILEMETHOD, static_cast<long>(CURLFTPMETHOD_MULTICWD));
    if (clear || m_target.rule == TlsRule::Off) {
        curl_easy_setopt(handle, CURLOPT_USE_SSL, static_cast<long>(CURLUSESSL_NONE));
        return;
    }
    if (m_target.rule == TlsRule::Require) {
        curl_easy_setopt(handle, CURLOPT_USE_SSL, static_cast<long>(CURLUSESSL_ALL));
        if (!m_caFile.isEmpty())
            curl_easy_setopt(handle, CURLOPT_CAINFO, m_caFile.constData());
        return;
    }
    // auto: the key, not a CA, vouches for the server. A server whose key is recorded has
    // shown that it does TLS; one that refuses it now is not believed.
    curl_easy_setopt(handle, CURLOPT_SSL_VERIFYPEER, 0L);
    curl_easy_setopt(handle, CURLOPT_SSL_VERIFYHOST, 0L);
    // TRY goes on in clear if the server offers no TLS; CERTINFO makes libcurl keep the
    // certificate details that seenKey reads.
    if (m_pin.isEmpty()) {
        curl_easy_setopt(handle, CURLOPT_USE_SSL, static_cast<long>(CURLUSESSL_TRY));
        curl_easy_setopt(handle, CURLOPT_CERTINFO, 1L);
    } else {
        curl_easy_setopt(handle, CURLOPT_USE_SSL, static_cast<long>(CURLUSESSL_ALL));
        curl_easy_setopt(handle, CURLOPT_PINNEDPUBLICKEY, m_pin.constData());
    }
}

// Every transfer of the stream goes through one multi handle, whose cache keeps the logged-in
// connection of the one before: a seek asks the same session for the rest, with no new login.
bool CurlStream::startTransfer(std::int64_t offset, bool clear)
{
    stopTransfer();
    if (!m_multi)
        m_multi.reset(curl_multi_init());
    m_easy.reset(curl_easy_init());
    if (!m_multi || !m_easy)
        return false;
    configure(m_easy.get(), clear);
    curl_easy_setopt(m_easy.get(), CURLOPT_RESUME_FROM_LARGE, static_cast<curl_off_t>(offset));
    if (curl_multi_add_handle(m_multi.get(), m_easy.get()) != CURLM_OK)
        return false;
    // Bytes left from the old offset must go, or read would hand them out as if they lay at the
    // new one.
    m_transferStart = offset;
    m_buffer.clear();
    m_bufferStart = 0;
    m_held = false;
    m_done = false;
    m_result = CURLE_OK;
    return true;
}

void CurlStream::stopTransfer()
{
    // An easy handle has to leave the multi handle before it is cleaned up; the multi handle stays
    // for the next transfer.
    if (m_multi && m_easy)
        curl_multi_remove_handle(m_multi.get(), m_easy.get());
    m_easy.reset();
}

void CurlStream::pump()
{
    // Started once per call and not restarted, since new bytes end the call: with a networkTimeout
    // of 20 it gives up after 20000 ms without a byte, time to connect and log in included.
    QElapsedTimer quiet;
    quiet.start();
    const size_t before = m_buffer.size();
    size_t seen = before;
    if (m_held) {
        // Cleared before unpausing, because curl_easy_pause may call receive at once, which can
        // set it again; the old size was taken earlier so that those bytes count as new.
        m_held = false;
        curl_easy_pause(m_easy.get(), CURLPAUSE_CONT);
    }
    while (!m_done && !m_cancelled) {
        int running = 0;
        if (curl_multi_perform(m_multi.get(), &running) != CURLM_OK) {
            m_done = true;
            m_result = CURLE_FAILED_INIT;
            break;
        }
        int left = 0;
        while (const CURLMsg* message = curl_multi_info_read(m_multi.get(), &left)) {
            if (message->msg == CURLMSG_DONE) {
                m_done = true;
                m_result = message->data.result;
            }
        }
        if (m_done)
            break;
        // Whatever else has arrived is taken at once, without waiting: fewer, larger steps.
        if (m_buffer.size() > before) {
            // If the first pass brings 16 KB, seen moves up to that size and the loop runs again;
            // a pass that adds nothing, a held transfer or a full buffer ends it.
            if (m_held || m_buffer.size() == seen || m_buffer.size() - m_bufferStart >= ReadAhead)
                break;
            seen = m_buffer.size();
            continue;
        }
        if (quiet.elapsed() > m_target.networkTimeout * 1000) {
            m_done = true;
            m_result = CURLE_OPERATION_TIMEDOUT;
            break;
        }
        curl_multi_poll(m_multi.get(), nullptr, 0, PollMs, nullptr);
    }
    // Learned once. A resumed transfer reports only what is left, so its start is added: 400 bytes
    // from offset 600 make 1000.
    if (m_size < 0) {
        curl_off_t length = -1;
        if (curl_easy_getinfo(m_easy.get(), CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length) == CURLE_OK
            && length >= 0)
            m_size = m_transferStart + length;
    }
}

QString CurlStream::seenKey(CURL* handle) const
{
    curl_certinfo* chain = nullptr;
    if (curl_easy_getinfo(handle, CURLINFO_CERTINFO, &chain) != CURLE_OK || !chain
        || chain->num_of_certs < 1)
        return {};
    // Entry 0 is the server's own certificate, and its PEM text begins behind the five characters
    // of the label. The list belongs to the handle and is not freed here.
    for (curl_slist* field = chain->certinfo[0]; field; field = field->next) {
        if (std::strncmp(field->data, "Cert:", 5) == 0)
            return publicKeyPin(QByteArray(field->data + 5));
    }
    return {};
}

void CurlStream::note(CURLcode code, const QString& seenKey)
{
    // The three fields change under the lock that outcome() takes, so a reader never sees half of
    // them. Only open calls this; a later failure in read does not show here.
    const std::lock_guard lock(m_outcomeMutex);
    m_outcome->finished = true;
    m_outcome->code = code;
    m_outcome->seenKey = seenKey;
}

// The first response of the clip's transfer: its first bytes, or the failure before them.
CURLcode CurlStream::firstResponse()
{
    if (!startTransfer(0))
        return CURLE_FAILED_INIT;
    pump();
    return m_cancelled ? CURLE_ABORTED_BY_CALLBACK : m_result;
}

int CurlStream::open()
{
    CURLcode code = firstResponse();
    // Read before the retry below, which replaces m_easy and with it the certificate details.
    QString key = m_target.pinnedKey.isEmpty() ? seenKey(m_easy.get()) : QString();
    // A server that refuses TLS to anonymous logins (a 530 to USER or PASS) is read in clear:
    // nothing secret crosses.
    const bool refused = code == CURLE_LOGIN_DENIED || code == CURLE_REMOTE_ACCESS_DENIED;
    // startTransfer stands last, so the first transfer is dropped only when the other conditions
    // hold; if it fails, the refusal remains the result.
    if (refused && m_target.rule == TlsRule::Auto
        && isAnonymousLocation(m_target.url) && startTransfer(0, true)) {
        pump();
        code = m_cancelled ? CURLE_ABORTED_BY_CALLBACK : m_result;
    }
    note(code, key);
    return code == CURLE_OK ? 0 : MPV_ERROR_LOADING_FAILED;
}

std::int64_t CurlStream::read(char* buffer, std::uint64_t wanted)
{
    bool resumed = false;
    for (;;) {
        // Buffered bytes go first: a transfer that has ended, failed or been cancelled still
        // delivers what it had received.
        const size_t waiting = m_buffer.size() - m_bufferStart;
        if (waiting > 0) {
            const size_t count = std::min<size_t>(waiting, wanted);
            std::memcpy(buffer, m_buffer.data() + m_bufferStart, count);
            m_bufferStart += count;
            m_position += static_cast<std::int64_t>(count);
            if (m_bufferStart == m_buffer.size()) {
                m_buffer.clear();
                m_bufferStart = 0;
            }
            return static_cast<std::int64_t>(count);
        }
        if (m_cancelled)
            return -1;
        if (m_done) {
            // 0 tells mpv the end, -1 an error. With all m_size bytes read, a failure after the
            // last one still counts as the end.
            if (m_result == CURLE_OK || (m_size >= 0 && m_position >= m_size))
                return 0;
            // A transfer that the server dropped while the engine did not read (a long pause)
            // goes on from where the engine is, once.
            if (resumed || m_result == CURLE_OPERATION_TIMEDOUT || !startTransfer(m_position))
                return -1;
            // Local to this call, so a later read may resume again. m_position is the right offset
            // because no unread bytes are left here.
            resumed = true;
        }
        pump();
    }
}

std::int64_t CurlStream::seek(std::int64_t offset)
{
    if (offset < 0)
        return static_cast<std::int64_t>(MPV_ERROR_GENERIC);
    if (offset == m_position)
        return offset;
    const std::int64_t ahead = offset - m_position;
    const auto waiting = static_cast<std::int64_t>(m_buffer.size() - m_bufferStart);
    // At position 1000 with 500 bytes waiting, a seek to 1400 skips 400 in the buffer, while one
    // to 1600 or back to 900 needs a new transfer.
    if (ahead > 0 && ahead <= waiting) {
        m_bufferStart += static_cast<size_t>(ahead);
        m_position = offset;
        return offset;
    }
    m_position = offset;
    if (m_size >= 0 && offset >= m_size) {
        // Nothing lies beyond the end: no request for it.
        stopTransfer();
        m_buffer.clear();
        m_bufferStart = 0;
        // Makes the next read return 0; a seek back starts a new transfer.
        m_done = true;
        m_result = CURLE_OK;
        return offset;
    }
    return startTransfer(offset) ? offset : static_cast<std::int64_t>(MPV_ERROR_GENERIC);
}

int openStream(void* protocol, char* uri, mpv_stream_cb_info* info)
{
    const std::shared_ptr<CurlStreamProtocol::Open> open
        = static_cast<CurlStreamProtocol*>(protocol)->take(QString::fromUtf8(uri));
    if (!open)
        return MPV_ERROR_LOADING_FAILED;
    // take has released the mutex by now, so note can lock it inside open. If opening fails, the
    // stream is deleted on return, but the shared outcome keeps the reason.
    auto stream = std::make_unique<CurlStream>(open->target, open->outcome, *open->mutex);
    if (const int status = stream->open(); status < 0)
        return status;
    info->cookie = stream.release();
    info->read_fn = [](void* cookie, char* buffer, std::uint64_t wanted) {
        return static_cast<CurlStream*>(cookie)->read(buffer, wanted);
    };
    info->seek_fn = [](void* cookie, std::int64_t offset) {
        return static_cast<CurlStream*>(cookie)->seek(offset);
    };
    info->size_fn = [](void* cookie) { return static_cast<CurlStream*>(cookie)->size(); };
    info->close_fn = [](void* cookie) { delete static_cast<CurlStream*>(cookie); };
    info->cancel_fn = [](void* cookie) { static_cast<CurlStream*>(cookie)->cancel(); };
    return 0;
}

} // namespace

bool CurlStreamProtocol::registerWith(mpv_handle* mpv)
{
    // mpv keeps this pointer for later opens, so the object must stay alive and in place as long
    // as the mpv handle.
    return mpv_stream_cb_add_ro(mpv, Scheme, this, openStream) >= 0;
}

QString CurlStreamProtocol::prepare(const StreamTarget& target)
{
    const std::lock_guard lock(m_mutex);
    // Makes earlier locations stale for take. The new Open gives this clip an outcome of its own,
    // which a stream still opening for the last clip cannot write to.
    ++m_generation;
    m_current = std::make_shared<Open>();
    m_current->target = target;
    m_current->mutex = &m_mutex;
    // The engine sees the clip's name, never its login.
    const QString name = QUrl(target.url).fileName(QUrl::FullyEncoded);
    return QStringLiteral("%1://%2/%3").arg(QLatin1String(Scheme)).arg(m_generation).arg(name);
}

StreamOutcome CurlStreamProtocol::outcome() const
{
    const std::lock_guard lock(m_mutex);
    return m_current ? *m_current->outcome : StreamOutcome {};
}

std::shared_ptr<CurlStreamProtocol::Open> CurlStreamProtocol::take(const QString& location)
{
    const std::lock_guard lock(m_mutex);
    // Only the latest location matches: after the third prepare, one made with number 2 is
    // refused. m_current is not used up, so the same location can be opened again.
    const QString prefix
        = QStringLiteral("%1://%2/").arg(QLatin1String(Scheme)).arg(m_generation);
    if (!m_current || !location.startsWith(prefix))
        return nullptr;
    return m_current;
}

bool isAnonymousLocation(const QString& url)
{
    // A missing user name counts too, as libcurl then logs in as anonymous by itself.
    const QString user = QUrl(url).userName().toLower();
    return user.isEmpty() || user == QLatin1String("anonymous") || user == QLatin1String("ftp");
}

} // namespace kestova

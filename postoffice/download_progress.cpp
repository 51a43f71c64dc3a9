/*
 * Works out how far a download has come from two files: the transcript gives the total, and the
 * part file's size gives the bytes so far. Each update looks for the total until it has been found
 * once, then passes the bytes, the total and the estimated seconds left to the progress display,
 * which the destructor hides.
 */
#include "postoffice/download_progress.h"

#include "core/window_registry.h"
#include "platform/errors.h"
#include "ui/frm_audio_stream.h"

#include <QFile>
#include <QFileInfo>
#include <QList>

namespace kestova {

namespace {

// The announcements come before the data: the head of the transcript holds them.
constexpr qint64 TranscriptHead = 64 * 1024;
// No rate is told from less than this much time.
constexpr qint64 ShortestRateMs = 500;

// A count of at most 18 digits, alone or followed by a blank.
std::optional<qint64> countAt(const QByteArray& text, qsizetype from)
{
    qsizetype end = from;
    // The scan may take in a nineteenth digit, so that the check below can tell too long a count
    // from one that fits; 18 digits cannot overflow a qint64.
    while (end < text.size() && end - from <= 18 && text[end] >= '0' && text[end] <= '9')
        ++end;
    if (end == from || end - from > 18 || (end < text.size() && text[end] != ' '))
        return std::nullopt;
    return text.mid(from, end - from).toLongLong();
}

// "150 Opening BINARY mode data connection for clip.asf (173713 bytes)."
std::optional<qint64> openingCount(const QByteArray& reply)
{
    const qsizetype bytes = reply.lastIndexOf(" bytes)");
    // Searching back from " bytes)" passes over brackets in the file's name: "clip (1).asf (500
    // bytes)" gives 500.
    const qsizetype open = bytes < 0 ? -1 : reply.lastIndexOf('(', bytes);
    if (open < 0)
        return std::nullopt;
    const QByteArray count = reply.mid(open + 1, bytes - open - 1);
    return countAt(count + ' ', 0);
}

} // namespace

std::optional<qint64> AnnouncedSize(const QByteArray& transcript)
{
    bool sizeAsked = false;
    std::optional<qint64> opening;
    for (QByteArray line : transcript.split('\n')) {
        if (line.endsWith('\r'))
            line.chop(1);
        if (line.startsWith("> SIZE ")) {
            sizeAsked = true;
        } else if (sizeAsked && line.startsWith("< ")) {
            // The first reply after the request answers it.
            sizeAsked = false;
            // A 213 reply without a plain count falls through, so a 150 reply can still supply the
            // size.
            if (line.startsWith("< 213 "))
                if (const std::optional<qint64> size = countAt(line, 6))
                    return size;
        } else if (line.startsWith("< 150 ") && !opening) {
            opening = openingCount(line);
        }
    }
    return opening;
}

DownloadProgress::DownloadProgress(
    WindowRegistry& windows, ProgressListener listener, QString transcript, QString partFile)
    : m_windows(windows)
    , m_listener(std::move(listener))
    , m_transcript(std::move(transcript))
    , m_partFile(std::move(partFile))
{
}

DownloadProgress::~DownloadProgress()
{
    skipFailure([&] { HideTransferProgress(m_windows, m_listener); });
}

std::optional<double> DownloadProgress::secondsLeft(qint64 done, qint64 total)
{
    // The first call only sets the starting point: bytes already there were not timed, so they
    // stay out of the rate.
    if (!m_sinceFirstByte.isValid()) {
        m_sinceFirstByte.start();
        m_firstBytes = done;
        return std::nullopt;
    }
    const qint64 elapsed = m_sinceFirstByte.elapsed();
    const qint64 arrived = done - m_firstBytes;
    if (elapsed < ShortestRateMs || arrived <= 0)
        return std::nullopt;
    // With 300000 of 1000000 bytes done, 200000 of them in the 4000 ms since the start, 700000 * 4
    // / 200000 gives 14 seconds.
    return double(std::max<qint64>(0, total - done)) * double(elapsed) / 1000.0 / double(arrived);
}

void DownloadProgress::update()
{
    if (!m_total) {
        QFile file(m_transcript);
        if (!file.open(QIODevice::ReadOnly))
            return;
        m_total = AnnouncedSize(file.read(TranscriptHead));
        // A total of zero counts as not announced, so the next update reads the transcript again.
        if (!m_total || *m_total <= 0) {
            m_total.reset();
            return;
        }
    }
    // A part file that does not exist yet has size 0, so the rate's clock waits for the first
    // byte.
    const qint64 done = QFileInfo(m_partFile).size();
    const std::optional<double> left
        = done > 0 ? secondsLeft(done, *m_total) : std::optional<double>();
    skipFailure([&] { ShowTransferProgress(m_windows, m_listener, { done, *m_total, left }); });
}

} // namespace kestova

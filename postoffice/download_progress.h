#pragma once

#include "ui/frm_audio_stream.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QString>

#include <optional>

namespace kestova {

class WindowRegistry;

// The size the Post Office announced for the file a download fetches, as curl's account in the
// transcript tells it: the "213" answer to its SIZE request, else the byte count in the "150"
// reply that opens the data connection. Nothing while neither has come, or when the server's
// answer is no plain count.
std::optional<qint64> AnnouncedSize(const QByteArray& transcript);

// The progress of one download, from the part file's size against the announced size, shown on
// the banner and to the desktop at each wait of the transfer; hidden again when it goes.
class DownloadProgress {
public:
    DownloadProgress(
        WindowRegistry& windows, ProgressListener listener, QString transcript, QString partFile);
    ~DownloadProgress();
    DownloadProgress(const DownloadProgress&) = delete;
    DownloadProgress& operator=(const DownloadProgress&) = delete;

    void update();

private:
    std::optional<double> secondsLeft(qint64 done, qint64 total);

    WindowRegistry& m_windows;
    ProgressListener m_listener;
    QString m_transcript;
    QString m_partFile;
    std::optional<qint64> m_total;
    // From the first byte that arrived: the average rate tells the time left.
    QElapsedTimer m_sinceFirstByte;
    qint64 m_firstBytes = 0;
};

} // namespace kestova

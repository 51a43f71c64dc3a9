#pragma once

// Clips made with ffmpeg at test time, and HTTP and FTP servers on 127.0.0.1 that serve them.

#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

namespace kestova::test {

// A folder of clips, each made on first use. A clip that cannot be made throws.
class TestClips {
public:
    TestClips();

    QString dir() const { return m_dir.path(); }
    QString path(const QString& name) const { return m_dir.filePath(name); }

    // 5 s of test pattern and tone: wmv2 and wmav2 at 320 x 240.
    QString video();
    // 5 s of tone, no picture.
    QString audioOnly();
    // 2 s of 320 x 240 pixels that are twice as wide as high: shown 640 x 240.
    QString nonSquare();
    // The first 100 000 bytes of the video clip.
    QString truncated();
    QString zeroBytes();
    // A text file named like a clip.
    QString textFile();
    // 50 000 bytes of noise named like a clip.
    QString garbage();
    // A redirector file holding `location` as a message's ASR record makes it.
    QString redirector(const QString& name, const QString& location);

private:
    QString make(const QString& name, const QStringList& ffmpegArguments);
    QString write(const QString& name, const QByteArray& bytes);

    QTemporaryDir m_dir;
};

// Runs tests/support/media_servers.py on a folder for the life of the object.
class MediaServers {
public:
    explicit MediaServers(const QString& folder);
    ~MediaServers();
    MediaServers(const MediaServers&) = delete;
    MediaServers& operator=(const MediaServers&) = delete;

    QString http(const QString& name) const;
    QString ftp(const QString& name) const;
    // Answers HEAD as for `name` but never sends the body of a GET.
    QString stalled(const QString& name) const;
    // Answers nothing, not even HEAD.
    QString silent(const QString& name) const;

private:
    QProcess m_process;
    int m_httpPort = 0;
    int m_ftpPort = 0;
};

// A port on 127.0.0.1 where nothing listens.
int closedPort();

} // namespace kestova::test

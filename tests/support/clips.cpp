/*
 * Makes the media files the tests play and runs the helper process that serves a folder over HTTP
 * and FTP. Clips that need encoding go through make(), which runs ffmpeg, the others through
 * write(), which stores given bytes; both return a path inside the object's temporary folder. A
 * clip that cannot be made, servers that do not start and a missing free port all end in failed(),
 * which throws. The URL methods rely on the ports that the MediaServers constructor has read from
 * its process.
 */
#include "tests/support/clips.h"

#include "platform/codepage.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <stdexcept>

namespace kestova::test {

namespace {

const QStringList TestPattern = { QStringLiteral("-f"), QStringLiteral("lavfi"),
    QStringLiteral("-i"), QStringLiteral("testsrc=size=320x240:rate=25:duration=5") };
const QStringList Tone = { QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
    QStringLiteral("sine=frequency=440:duration=5") };

[[noreturn]] void failed(const QString& what)
{
    throw std::runtime_error(what.toStdString());
}

} // namespace

TestClips::TestClips()
{
    // QTemporaryDir reports a failed creation only through isValid(), so it is checked before a
    // path is built on it.
    if (!m_dir.isValid())
        failed(QStringLiteral("no temporary folder for the clips"));
}

// The file name alone decides whether a clip is reused: a second call with the same name ignores
// its arguments, so each recipe needs its own name.
QString TestClips::make(const QString& name, const QStringList& ffmpegArguments)
{
    const QString target = path(name);
    if (QFileInfo::exists(target))
        return target;
    QProcess ffmpeg;
    ffmpeg.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // ffmpeg applies options to the file named after them, so the order is general options, the
    // caller's inputs and codecs, then the output. With -nostdin and -y it never waits for an
    // answer.
    ffmpeg.start(QStringLiteral("ffmpeg"),
        QStringList { QStringLiteral("-hide_banner"), QStringLiteral("-loglevel"),
            QStringLiteral("error"), QStringLiteral("-nostdin"), QStringLiteral("-y") }
            + ffmpegArguments
            + QStringList { QStringLiteral("-f"), QStringLiteral("asf"), target });
    // The wait also fails when ffmpeg cannot be started. The exit code means something only after
    // a normal exit, so the status is tested first.
    if (!ffmpeg.waitForFinished(60000) || ffmpeg.exitStatus() != QProcess::NormalExit
        || ffmpeg.exitCode() != 0)
        failed(QStringLiteral("ffmpeg could not make ") + name);
    return target;
}

// Unlike make(), this writes the file anew on each call. Empty bytes are valid and give a file of
// length 0.
QString TestClips::write(const QString& name, const QByteArray& bytes)
{
    const QString target = path(name);
    QFile file(target);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        failed(QStringLiteral("could not write ") + name);
    return target;
}

QString TestClips::video()
{
    return make(QStringLiteral("video.asf"),
        TestPattern + Tone
            + QStringList { QStringLiteral("-c:v"), QStringLiteral("wmv2"), QStringLiteral("-b:v"),
                QStringLiteral("400k"), QStringLiteral("-c:a"), QStringLiteral("wmav2"),
                QStringLiteral("-b:a"), QStringLiteral("64k") });
}

QString TestClips::audioOnly()
{
    return make(QStringLiteral("audio.asf"),
        Tone + QStringList { QStringLiteral("-c:a"), QStringLiteral("wmav2") });
}

QString TestClips::nonSquare()
{
    return make(QStringLiteral("wide-pixels.asf"),
        QStringList { QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
            QStringLiteral("testsrc=size=320x240:rate=25:duration=2"), QStringLiteral("-vf"),
            QStringLiteral("setsar=2/1"), QStringLiteral("-c:v"), QStringLiteral("wmv2"),
            QStringLiteral("-an") });
}

QString TestClips::truncated()
{
    QFile whole(video());
    if (!whole.open(QIODevice::ReadOnly))
        failed(QStringLiteral("could not read the video clip"));
    // The read stops at 100000 bytes, which cuts the clip wherever that falls; a shorter clip
    // would be copied whole.
    return write(QStringLiteral("truncated.asf"), whole.read(100000));
}

QString TestClips::zeroBytes()
{
    return write(QStringLiteral("empty.asf"), {});
}

QString TestClips::textFile()
{
    return write(QStringLiteral("text.asf"), "This is a letter, not a clip.\r\n");
}

QString TestClips::garbage()
{
    QByteArray noise(50000, '\0');
    // The fixed seed gives the same noise in each run, so a failure can be repeated.
    QRandomGenerator generator(1234);
    for (char& byte : noise)
        byte = static_cast<char>(generator.bounded(256));
    return write(QStringLiteral("garbage.asf"), noise);
}

QString TestClips::redirector(const QString& name, const QString& location)
{
    return write(name, toCodePage(location) + "\r\n\r\n");
}

MediaServers::MediaServers(const QString& folder)
{
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_process.start(QStringLiteral("/usr/bin/python3"),
        { QStringLiteral(KESTOVA_SOURCE_DIR "/tests/support/media_servers.py"), folder });
    // The ports come as lines of two words, such as "http 8080", perhaps in separate chunks, so
    // only whole lines are parsed. The 10 s limit applies to each wait, not to the whole start.
    while (m_process.waitForReadyRead(10000)) {
        while (m_process.canReadLine()) {
            const QList<QByteArray> words = m_process.readLine().trimmed().split(' ');
            if (words.size() == 2 && words[0] == "http")
                m_httpPort = words[1].toInt();
            else if (words.size() == 2 && words[0] == "ftp")
                m_ftpPort = words[1].toInt();
        }
        if (m_httpPort && m_ftpPort)
            return;
    }
    failed(QStringLiteral("the media servers did not start"));
}

MediaServers::~MediaServers()
{
    // The process sees the end of its input and has 5 s to finish before it is killed.
    m_process.closeWriteChannel();
    if (!m_process.waitForFinished(5000)) {
        m_process.kill();
        m_process.waitForFinished(5000);
    }
}

QString MediaServers::http(const QString& name) const
{
    // The name goes in last, so a "%20" in it is not taken for a place marker.
    return QStringLiteral("http://127.0.0.1:%1/%2").arg(m_httpPort).arg(name);
}

QString MediaServers::ftp(const QString& name) const
{
    return QStringLiteral("ftp://127.0.0.1:%1/%2").arg(m_ftpPort).arg(name);
}

QString MediaServers::stalled(const QString& name) const
{
    return QStringLiteral("http://127.0.0.1:%1/stall/%2").arg(m_httpPort).arg(name);
}

QString MediaServers::silent(const QString& name) const
{
    return QStringLiteral("http://127.0.0.1:%1/silent/%2").arg(m_httpPort).arg(name);
}

// The port was free a moment ago and is closed again: connecting to it is refused.
int closedPort()
{
    const int socketId = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    // The port in the zeroed address is 0, so bind picks a free one and getsockname reads it back.
    const bool bound = socketId >= 0
        && ::bind(socketId, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0
        && ::getsockname(socketId, reinterpret_cast<sockaddr*>(&address), &length) == 0;
    // Closing comes before the check, so the socket is not leaked when failed() throws.
    if (socketId >= 0)
        ::close(socketId);
    if (!bound)
        failed(QStringLiteral("no free port"));
    return ntohs(address.sin_port);
}

} // namespace kestova::test

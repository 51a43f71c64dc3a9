// A corpus of bad media made at test time, each handed to the real control through OpenMedia as
// start-up hands it: clips cut short at many places, headers with flipped bytes and absurd
// sizes, empty, zero and random files, things that are not files, redirectors that lead astray,
// locations of kinds the control never opens, and bad media served over HTTP and FTP. None may
// crash or hang the program: each ends within 10 s with the open-failure report, or, where what
// is left is still a clip, opens and plays what it has to its end.
#include "core/run.h"
#include "media/nsoplay_mpv.h"
#include "platform/dialogs.h"
#include "platform/errors.h"
#include "platform/nsoplay.h"
#include "platform/process_setup.h"
#include "playback/open_media.h"
#include "tests/support/clips.h"
#include "tests/support/pump.h"
#include "tests/support/scripted.h"
#include "ui/frm_event_loop.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QUrl>
#include <QtEndian>
#include <QtTest>

#include <sys/stat.h>

#include <functional>
#include <memory>
#include <optional>

using namespace kestova;

namespace {

// The limit is applied separately to the open, to playing out what is left, and to stopping and
// clearing, so a slow open takes nothing from the later steps.
constexpr int CaseLimitMs = 10000;

// What a bad media may do: be refused, or (where enough of a clip is left) also play.
enum class Outcome { Refused, RefusedOrPlays };

// The real control, with the number of the first failure since the media was set kept for the
// test: the open itself, or a read that OpenMedia makes right after it.
class WatchedControl final : public NSOPlay {
public:
    // The control is made with default settings. Calls go straight to it; the wrapper changes no
    // result and swallows no failure, so OpenMedia behaves as it would with the bare control.
    WatchedControl()
        : m_real(std::make_unique<MpvPlayerControl>(MpvControlSettings {}))
    {
    }
    void setMedia(const QString& location) override
    {
        // Clearing comes before the call: watch keeps only the first failure, so a number left
        // from an earlier location would otherwise hide the one this open raises.
        openError.reset();
        watch([&] { m_real->setMedia(location); });
    }
    int trackCount() override
    {
        return watch([&] { return m_real->trackCount(); });
    }
    QString mediaTitle() override
    {
        return watch([&] { return m_real->mediaTitle(); });
    }
    double length() override
    {
        return watch([&] { return m_real->length(); });
    }
    double position() override
    {
        return watch([&] { return m_real->position(); });
    }
    void setPosition(double seconds) override
    {
        watch([&] { m_real->setPosition(seconds); });
    }
    PlayState playState() override
    {
        return watch([&] { return m_real->playState(); });
    }
    // These three, like width, height and attachView below, go past watch: a failure still reaches
    // the caller, but its number is not kept in openError.
    void play() override { m_real->play(); }
    void pause() override { m_real->pause(); }
    void stop() override { m_real->stop(); }
    int pictureHeight() override
    {
        return watch([&] { return m_real->pictureHeight(); });
    }
    int pictureWidth() override
    {
        return watch([&] { return m_real->pictureWidth(); });
    }
    void setDisplaySize(DisplaySize size) override
    {
        watch([&] { m_real->setDisplaySize(size); });
    }
    double width() override { return m_real->width(); }
    double height() override { return m_real->height(); }
    void attachView(QWidget* host) override { m_real->attachView(host); }

    // Empty as long as no watched call has thrown a PlatformError since the last setMedia.
    std::optional<std::uint32_t> openError;

private:
    // Runs one call on the real control and hands back its result, void included. A PlatformError
    // has its number noted and is thrown on; an exception of another type passes through unnoted.
    template <class Member> auto watch(Member&& member) -> decltype(member())
    {
        try {
            return member();
        } catch (const PlatformError& failure) {
            // OpenMedia may make more calls after a first failure, and their numbers must not
            // replace the one that explains the refusal.
            if (!openError)
                openError = failure.number();
            throw;
        }
    }

    std::unique_ptr<MpvPlayerControl> m_real;
};

// A run of the program with the real control; message boxes and sounds are recorded.
struct BadClipRun {
    BadClipRun()
    {
        Services services;
        auto control = std::make_unique<WatchedControl>();
        // The plain pointers are taken before ownership moves into the services, because the
        // unique_ptr is empty afterwards. They are valid only as long as run lives.
        watched = control.get();
        services.player = std::move(control);
        auto recorder = std::make_unique<test::RecordingSound>();
        sound = recorder.get();
        services.sound = std::move(recorder);
        auto scripted = std::make_unique<test::ScriptedDialogs>();
        dialogs = scripted.get();
        services.dialogs = std::move(scripted);
        services.programExit = std::make_unique<test::ThrowingExit>();
        run = std::make_unique<Run>(std::move(services), folder.path());
        // Start-up sets this path in prepare(), which is not run here. The test later compares it
        // with the sound that was recorded.
        run->gErrorSound = folder.filePath(QStringLiteral("ding.wav"));
    }
    QTemporaryDir folder;
    WatchedControl* watched;
    test::RecordingSound* sound;
    test::ScriptedDialogs* dialogs;
    // Declared last and so destroyed first: the run and its control are gone before the temporary
    // folder is removed.
    std::unique_ptr<Run> run;
};

// --- The corpus ---------------------------------------------------------------------------

void putU32(QByteArray& bytes, qsizetype at, quint32 value)
{
    // Writes four bytes in the file's byte order, at any alignment. The caller keeps at + 4 within
    // the array. data() detaches a shared array, so a copy of the clip can be altered without
    // touching the clip.
    qToLittleEndian(value, bytes.data() + at);
}
void putU64(QByteArray& bytes, qsizetype at, quint64 value)
{
    qToLittleEndian(value, bytes.data() + at);
}

// Where the objects of an ASF header lie: the header object holds the others from byte 30 on,
// each starting with its 16-byte GUID and its 64-bit size; the data object follows it.
struct AsfLayout {
    // A position of -1 means that the object was not found; initTestCase rejects such a clip
    // before an offset is used.
    qsizetype headerSize = 0;
    qsizetype fileProperties = -1;
    QList<qsizetype> streamProperties;
    qsizetype data = -1;
};

// Expects a whole, well-formed clip: the sizes that it reads are used as offsets into the bytes.
// It walks from object to object by their sizes and notes where the wanted ones start.
AsfLayout asfLayout(const QByteArray& clip)
{
    // The first four bytes of the GUIDs, as they stand in the file.
    static const QByteArray fileProperties = QByteArray::fromHex("a1dcab8c");
    static const QByteArray streamProperties = QByteArray::fromHex("9107dcb7");
    AsfLayout layout;
    layout.headerSize = qsizetype(qFromLittleEndian<quint64>(clip.constData() + 16));
    // An object needs 24 bytes for its GUID and size, so the walk stops when fewer are left in the
    // header.
    for (qsizetype at = 30; at + 24 <= layout.headerSize;) {
        const QByteArray guid = clip.mid(at, 4);
        if (guid == fileProperties)
            layout.fileProperties = at;
        else if (guid == streamProperties)
            layout.streamProperties.append(at);
        const auto size = qsizetype(qFromLittleEndian<quint64>(clip.constData() + at + 16));
        // A size of 0 would keep the walk at the same object for ever, and one of 2^63 or more
        // turns negative in the signed type and would lead backwards.
        if (size <= 0)
            break;
        // An object at 30 with a size of 104 puts the next one at 134.
        at += size;
    }
    layout.data = layout.headerSize;
    return layout;
}

// The fixed seed gives the same bytes on each run, so a row that fails can be repeated with the
// same file.
QByteArray noise(qsizetype size, quint32 seed)
{
    QByteArray bytes(size, '\0');
    QRandomGenerator generator(seed);
    for (char& byte : bytes)
        byte = static_cast<char>(generator.bounded(256));
    return bytes;
}

// Flips one bit in every `every` bytes of the clip past its header, at places chosen by `seed`.
QByteArray bitRot(QByteArray clip, qsizetype from, int every, quint32 seed)
{
    QRandomGenerator generator(seed);
    // The last block may be shorter than the others, and qMin keeps the chosen place inside the
    // clip. With from 5000, every 100 and a clip of 5250 bytes, blocks start at 5000, 5100 and
    // 5200, and the last place is drawn from 50 bytes.
    for (qsizetype at = from; at < clip.size(); at += every)
        clip[at + generator.bounded(qMin<qsizetype>(every, clip.size() - at))]
            ^= char(1 << generator.bounded(8));
    return clip;
}

// Runs tests/support/faulty_media_server.py for its HTTP paths that misbehave of themselves.
class FaultyServer {
public:
    explicit FaultyServer(const QString& folder)
    {
        // The server's error output goes to the test's own, where it can be read; standard output
        // stays on the pipe, since the port is read from it.
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start(QStringLiteral("/usr/bin/python3"),
            { QStringLiteral(KESTOVA_SOURCE_DIR "/tests/support/faulty_media_server.py"),
                QStringLiteral("--folder"), folder, QStringLiteral("--fault"),
                QStringLiteral("none"), QStringLiteral("--rate"), QStringLiteral("10000000") });
        // Waits until a line of two words, "http" and a number, has given the port. The loop also
        // ends when the server exits or stays silent for 10 s; the port is then still 0 and
        // started() is false.
        while (!m_port && m_process.waitForReadyRead(10000)) {
            // Only whole lines are taken, so a port number that arrives in two pieces is not read
            // half.
            while (m_process.canReadLine()) {
                const QList<QByteArray> words = m_process.readLine().trimmed().split(' ');
                if (words.size() == 2 && words[0] == "http")
                    m_port = words[1].toInt();
            }
        }
    }
    ~FaultyServer()
    {
        // Closing the server's standard input is the request to end. It gets 5 s for that and is
        // killed after them; the second wait collects the process before QProcess is destroyed.
        m_process.closeWriteChannel();
        if (!m_process.waitForFinished(5000)) {
            m_process.kill();
            m_process.waitForFinished(5000);
        }
    }
    FaultyServer(const FaultyServer&) = delete;
    FaultyServer& operator=(const FaultyServer&) = delete;

    bool started() const { return m_port != 0; }
    QString url(const QString& path) const
    {
        // The path is put in last, so a percent sign within it is not taken for a place marker.
        return QStringLiteral("http://127.0.0.1:%1/%2").arg(m_port).arg(path);
    }

private:
    QProcess m_process;
    int m_port = 0;
};

} // namespace

// The data function makes the whole corpus, one row for each medium, and the test function then
// opens each row's medium in a run of its own. One object serves all rows, which lets the counters
// add up until cleanupTestCase prints them.
class TestBadClips : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void badMediaNeverCrashesOrHangs_data();
    void badMediaNeverCrashesOrHangs();

private:
    QString write(const QString& name, const QByteArray& bytes);
    QString redirector(const QString& name, const QByteArray& line);
    QString fifo(const QString& name);
    QString link(const QString& name, const QString& target);
    QString sparse(const QString& name);
    // With exists false, the check that the failure is something other than "not found" is left
    // out for the row.
    void addRow(const QString& name, const QString& media, Outcome outcome, bool exists = true);
    void addTruncations();
    void addHeaderFaults();
    void addJunk();
    void addNonFiles();
    void addRedirectors();
    void addRefusedSchemes();
    void addNetwork();

    std::unique_ptr<test::TestClips> m_clips;
    std::unique_ptr<test::MediaServers> m_servers;
    std::unique_ptr<FaultyServer> m_faulty;
    // Read once in initTestCase and not changed after that: each fault works on a copy, and
    // m_layout describes these very bytes.
    QByteArray m_clip;
    AsfLayout m_layout;
    int m_tried = 0;
    int m_refused = 0;
    int m_played = 0;
    qint64 m_longestOpen = 0;
    QString m_slowest;
};

void TestBadClips::initTestCase()
{
    setUpProcess();
    m_clips = std::make_unique<test::TestClips>();
    QFile clip(m_clips->video());
    QVERIFY(clip.open(QIODevice::ReadOnly));
    m_clip = clip.readAll();
    m_layout = asfLayout(m_clip);
    // The corpus cuts and overwrites at offsets taken from this layout. A header of 30 bytes or
    // less would hold no objects, and one that reaches the end of the clip would leave no data to
    // damage.
    QVERIFY(m_layout.headerSize > 30 && m_layout.headerSize < m_clip.size());
    QVERIFY(m_layout.fileProperties > 0);
    // addTruncations and addHeaderFaults call first() on this list, which must not be empty.
    QVERIFY(!m_layout.streamProperties.isEmpty());
    m_servers = std::make_unique<test::MediaServers>(m_clips->dir());
    m_faulty = std::make_unique<FaultyServer>(m_clips->dir());
    QVERIFY(m_faulty->started());
}

void TestBadClips::cleanupTestCase()
{
    // Failures are not counted but derived: a row raises m_tried at its start and one of the other
    // two only at its end, so a row that a failed check left early is in neither. 100 tried, 80
    // refused and 19 played means 1 failed.
    qInfo("bad clips: %d tried, %d refused with the open-failure report, %d played what they "
          "had and stopped, %d failed; the longest open took %lld ms (%s)",
        m_tried, m_refused, m_played, m_tried - m_refused - m_played, m_longestOpen,
        qPrintable(m_slowest));
    // The servers go first, since both serve files out of the clips' folder.
    m_faulty.reset();
    m_servers.reset();
    m_clips.reset();
}

QString TestBadClips::write(const QString& name, const QByteArray& bytes)
{
    // An existing file of that name is emptied and written again. A failed write ends the whole
    // program, as the row would otherwise test some other content than its name says.
    QFile file(m_clips->path(name));
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qFatal("could not write %s", qPrintable(name));
    return file.fileName();
}

QString TestBadClips::redirector(const QString& name, const QByteArray& line)
{
    // The location is followed by its own line end and an empty line.
    return write(name, line + "\r\n\r\n");
}

// The corpus is made again each time the data function runs (once for each test function
// named on the command line): what an earlier run left goes first.
QString TestBadClips::fifo(const QString& name)
{
    const QString path = m_clips->path(name);
    QFile::remove(path);
    // Nothing ever opens the FIFO for writing, so a plain open for reading would block for good;
    // that is the hang its rows look for.
    if (::mkfifo(QFile::encodeName(path).constData(), 0600) != 0)
        qFatal("could not make the FIFO %s", qPrintable(name));
    return path;
}

QString TestBadClips::link(const QString& name, const QString& target)
{
    const QString path = m_clips->path(name);
    QFile::remove(path);
    // The target need not exist, and the link to itself depends on that. A link already in place
    // would make the call fail, hence the removal before it.
    if (!QFile::link(target, path))
        qFatal("could not make the link %s", qPrintable(name));
    return path;
}

// 8 GB that hold nothing, without taking room on the disk.
QString TestBadClips::sparse(const QString& name)
{
    QFile file(m_clips->path(name));
    // Only the length is set: 8 times 2^30 is 8589934592 bytes, more than 32 bits can count.
    // Reading it all would hardly fit into the time limit.
    if (!file.open(QIODevice::WriteOnly) || !file.resize(qint64(8) << 30))
        qFatal("could not make the sparse file %s", qPrintable(name));
    return file.fileName();
}

// `exists`: something is there, so the report must not tell a message's reader that the Post
// Office deleted the clip.
void TestBadClips::addRow(const QString& name, const QString& media, Outcome outcome, bool exists)
{
    // The outcome travels as an int, to match the column that the data function declares, and the
    // test turns it back into an Outcome.
    QTest::newRow(qPrintable(name)) << media << int(outcome) << exists;
}

void TestBadClips::addTruncations()
{
    const qsizetype header = m_layout.headerSize;
    // Cut inside the header nothing is left to play; past it, a clip cut short may play.
    const QList<qsizetype> insideHeader = { 1, 15, 16, 24, 30, 31, 100, header / 2,
        m_layout.streamProperties.first() + 30, header - 1 };
    // The small numbers fall around the borders of fields: 15 leaves the GUID one byte short, 16
    // leaves it alone, 24 ends after the header's size, 30 ends before the first object and 31
    // leaves one byte of it.
    for (const qsizetype at : insideHeader)
        addRow(QStringLiteral("cut at %1 (header)").arg(at),
            write(QStringLiteral("cut-%1.asf").arg(at), m_clip.left(at)), Outcome::Refused);
    // The data object has a fixed part of 50 bytes before its packets: header + 24 ends after its
    // GUID and size, header + 50 just before the first packet, and header + 51 leaves one byte of
    // that packet.
    const QList<qsizetype> pastHeader
        = { header, header + 24, header + 50, header + 51, header + 1000, m_clip.size() / 10,
              m_clip.size() / 4, m_clip.size() / 2, m_clip.size() * 3 / 4, m_clip.size() - 1 };
    for (const qsizetype at : pastHeader)
        addRow(QStringLiteral("cut at %1 (data)").arg(at),
            write(QStringLiteral("cut-%1.asf").arg(at), m_clip.left(at)), Outcome::RefusedOrPlays);
}

void TestBadClips::addHeaderFaults()
{
    // A fault changes the copy it is given in place and may also change its length, as the doubled
    // header does.
    struct Fault {
        const char* name;
        Outcome outcome;
        std::function<void(QByteArray&)> apply;
    };
    const qsizetype fileProperties = m_layout.fileProperties;
    const qsizetype stream = m_layout.streamProperties.first();
    const qsizetype header = m_layout.headerSize;
    // Damage to the GUID that opens the file must lead to a refusal, as nothing then marks it as
    // ASF. The other faults leave that mark, and a lenient reader may still find something to
    // play, so both outcomes are accepted.
    const QList<Fault> faults = {
        { "header GUID, first byte flipped", Outcome::Refused,
            [](QByteArray& c) { c[0] = char(c[0] ^ 0xFF); } },
        { "header GUID, last byte flipped", Outcome::Refused,
            [](QByteArray& c) { c[15] = char(c[15] ^ 0x01); } },
        { "whole header inverted", Outcome::Refused,
            [header](QByteArray& c) {
                for (qsizetype i = 0; i < header; ++i)
                    c[i] = char(~c[i]);
            } },
        { "header claims 2^64-1 bytes", Outcome::RefusedOrPlays,
            [](QByteArray& c) { putU64(c, 16, ~quint64(0)); } },
        { "header claims 2^63 bytes", Outcome::RefusedOrPlays,
            [](QByteArray& c) { putU64(c, 16, quint64(1) << 63); } },
        { "header claims 0 bytes", Outcome::RefusedOrPlays,
            [](QByteArray& c) { putU64(c, 16, 0); } },
        { "header claims 24 bytes", Outcome::RefusedOrPlays,
            [](QByteArray& c) { putU64(c, 16, 24); } },
        { "header claims 2^32-1 objects", Outcome::RefusedOrPlays,
            [](QByteArray& c) { putU32(c, 24, ~quint32(0)); } },
        { "first object claims 2^64-1 bytes", Outcome::RefusedOrPlays,
            [](QByteArray& c) { putU64(c, 30 + 16, ~quint64(0)); } },
        { "first object claims 0 bytes", Outcome::RefusedOrPlays,
            [](QByteArray& c) { putU64(c, 30 + 16, 0); } },
        { "stream object claims 2^62 bytes", Outcome::RefusedOrPlays,
            [stream](QByteArray& c) { putU64(c, stream + 16, quint64(1) << 62); } },
        { "stream type data claims 2^32-1 bytes", Outcome::RefusedOrPlays,
            [stream](QByteArray& c) { putU32(c, stream + 64, ~quint32(0)); } },
        { "stream GUID zeroed", Outcome::RefusedOrPlays,
            [stream](QByteArray& c) {
                // Byte 24 of a stream object, right after its GUID and size, starts the GUID that
                // tells the kind of stream. The object can still be stepped over, but its kind is
                // unknown.
                for (qsizetype i = 0; i < 16; ++i)
                    c[stream + 24 + i] = 0;
            } },
        { "every stream object zeroed after its size", Outcome::RefusedOrPlays,
            [this](QByteArray& c) {
                // Bytes 24 to 77 are the rest of the object's fixed part. GUID and size stay, so a
                // reader can still walk from one object to the next while each stream describes
                // nothing.
                for (const qsizetype at : m_layout.streamProperties)
                    for (qsizetype i = 24; i < 78; ++i)
                        c[at + i] = 0;
            } },
        { "file claims 2^64-1 bytes and packets", Outcome::RefusedOrPlays,
            [fileProperties](QByteArray& c) {
                // Offset 40 holds the file's size and 56 its number of packets.
                putU64(c, fileProperties + 40, ~quint64(0));
                putU64(c, fileProperties + 56, ~quint64(0));
            } },
        { "play duration of 2^63 units", Outcome::RefusedOrPlays,
            [fileProperties](QByteArray& c) {
                // Play and send duration, counted in units of 100 ns. 2^63 is the smallest value
                // that turns negative when it is read as a signed 64-bit number.
                putU64(c, fileProperties + 64, quint64(1) << 63);
                putU64(c, fileProperties + 72, quint64(1) << 63);
            } },
        { "preroll of 2^64-1 ms", Outcome::RefusedOrPlays,
            [fileProperties](QByteArray& c) { putU64(c, fileProperties + 80, ~quint64(0)); } },
        { "packet size 0", Outcome::RefusedOrPlays,
            [fileProperties](QByteArray& c) {
                // The smallest and the largest packet size, which ASF wants equal. Both are set
                // alike here and in the next fault, so that the size itself is what is wrong and
                // not a mismatch.
                putU32(c, fileProperties + 92, 0);
                putU32(c, fileProperties + 96, 0);
            } },
        { "packet size 2^32-1", Outcome::RefusedOrPlays,
            [fileProperties](QByteArray& c) {
                putU32(c, fileProperties + 92, ~quint32(0));
                putU32(c, fileProperties + 96, ~quint32(0));
            } },
        { "data object claims 2^64-1 bytes and packets", Outcome::RefusedOrPlays,
            [header](QByteArray& c) {
                // In the data object the size stands at 16 and the number of packets at 40.
                putU64(c, header + 16, ~quint64(0));
                putU64(c, header + 40, ~quint64(0));
            } },
        { "data object GUID zeroed", Outcome::RefusedOrPlays,
            [header](QByteArray& c) {
                // The header stays whole, so the streams are described as before, but the object
                // that should hold their packets cannot be recognised.
                for (qsizetype i = 0; i < 16; ++i)
                    c[header + i] = 0;
            } },
        { "header objects overwritten with noise", Outcome::RefusedOrPlays,
            [header](QByteArray& c) { c.replace(30, header - 30, noise(header - 30, 7)); } },
        { "packets overwritten with noise", Outcome::RefusedOrPlays,
            [header](QByteArray& c) {
                // The noise begins after the data object's fixed 50 bytes and is as long as what
                // it replaces, so the sizes the clip states remain true.
                c.replace(header + 50, c.size() - header - 50, noise(c.size() - header - 50, 8));
            } },
        { "one bit in 100 flipped", Outcome::RefusedOrPlays,
            [header](QByteArray& c) { c = bitRot(c, header, 100, 9); } },
        { "one bit in 5000 flipped", Outcome::RefusedOrPlays,
            [header](QByteArray& c) { c = bitRot(c, header, 5000, 10); } },
        { "header twice", Outcome::RefusedOrPlays,
            [header](QByteArray& c) { c.insert(header, c.left(header)); } },
    };
    int number = 0;
    for (const Fault& fault : faults) {
        // Each fault starts from the undamaged clip again; otherwise the faults would pile up and
        // a row would not show the effect of the one it names.
        QByteArray bytes = m_clip;
        fault.apply(bytes);
        addRow(QString::fromLatin1(fault.name),
            write(QStringLiteral("header-%1.asf").arg(++number), bytes), fault.outcome);
    }
}

void TestBadClips::addJunk()
{
    // Taken from the real clip, so these files begin as a clip does and are not turned away for
    // their first bytes alone.
    const QByteArray asfGuid = m_clip.left(16);
    addRow(QStringLiteral("zero bytes"), write(QStringLiteral("empty.asf"), {}), Outcome::Refused);
    addRow(QStringLiteral("one byte"), write(QStringLiteral("one.asf"), "0"), Outcome::Refused);
    addRow(QStringLiteral("1 MB of zero bytes"),
        write(QStringLiteral("zeros.asf"), QByteArray(1 << 20, '\0')), Outcome::Refused);
    // The size is also the seed. The 4096-byte file is served again over HTTP and FTP by
    // addNetwork, which asks for it by this name.
    for (const int size : { 16, 4096, 1 << 20 })
        addRow(QStringLiteral("%1 random bytes").arg(size),
            write(QStringLiteral("noise-%1.asf").arg(size), noise(size, quint32(size))),
            Outcome::Refused);
    addRow(QStringLiteral("the ASF GUID, then random bytes"),
        write(QStringLiteral("guid-noise.asf"), asfGuid + noise(100000, 3)), Outcome::Refused);
    addRow(QStringLiteral("the ASF GUID alone"), write(QStringLiteral("guid.asf"), asfGuid),
        Outcome::Refused);
    addRow(QStringLiteral("a letter"),
        write(QStringLiteral("letter.asf"), "Dear Sir,\r\nThis is not a clip.\r\n"),
        Outcome::Refused);
    addRow(
        QStringLiteral("8 GB sparse file"), sparse(QStringLiteral("sparse.asf")), Outcome::Refused);
    // Texts that other parts of the engine read as lists of further media.
    const QList<QPair<const char*, QByteArray>> lists = {
        { "playlist.asf", "#EXTM3U\n#EXTINF:5,clip\n/dev/zero\nav://lavfi:testsrc\n" },
        { "pls.asf", "[playlist]\nFile1=av://lavfi:testsrc\nNumberOfEntries=1\n" },
        { "edl.asf", "# mpv EDL v0\nav://lavfi:testsrc=duration=5,0,5\n" },
        { "edl-file.asf", "# mpv EDL v0\n/dev/zero\n" },
        { "concat.asf", "ffconcat version 1.0\nfile /dev/zero\nfile video.asf\n" },
        { "hls.asf",
            "#EXTM3U\n#EXT-X-TARGETDURATION:5\n#EXTINF:5,\nfile:///dev/zero\n#EXT-X-ENDLIST\n" },
        { "sdp.asf",
            "v=0\r\no=- 0 0 IN IP4 127.0.0.1\r\ns=clip\r\nc=IN IP4 127.0.0.1\r\nt=0 0\r\n"
            "m=video 5004 RTP/AVP 96\r\na=rtpmap:96 H264/90000\r\n" },
        { "asx.asf",
            "<ASX version=\"3.0\"><ENTRY><REF HREF=\"av://lavfi:testsrc\"/></ENTRY></ASX>" },
    };
    // These files bear a clip's extension but hold lists. Several lead to a test picture the
    // engine can generate itself or to an endless device, so a list that is followed shows up as a
    // medium that opens or as an open that takes too long.
    for (const auto& [name, text] : lists)
        addRow(QStringLiteral("a list: %1").arg(QLatin1String(name)),
            write(QLatin1String(name), text), Outcome::Refused);
}

void TestBadClips::addNonFiles()
{
    // The result is not checked, because the folder is already there when the data function runs a
    // second time.
    QDir(m_clips->dir()).mkdir(QStringLiteral("folder.asf"));
    addRow(QStringLiteral("a directory"), m_clips->path(QStringLiteral("folder.asf")),
        Outcome::Refused);
    addRow(QStringLiteral("a FIFO"), fifo(QStringLiteral("fifo.asf")), Outcome::Refused);
    addRow(QStringLiteral("a link to /dev/zero"),
        link(QStringLiteral("to-zero.asf"), QStringLiteral("/dev/zero")), Outcome::Refused);
    // Following the link never arrives at a file, so this row allows the report that nothing was
    // found.
    addRow(QStringLiteral("a link to itself"),
        link(QStringLiteral("loop.asf"), m_clips->path(QStringLiteral("loop.asf"))),
        Outcome::Refused, false);
    // The devices differ in what a reader meets: zero and urandom never end, null ends at once,
    // and stdin is whatever the test itself was started with.
    for (const char* device : { "/dev/zero", "/dev/urandom", "/dev/null", "/dev/stdin" })
        addRow(QStringLiteral("device %1").arg(QLatin1String(device)), QLatin1String(device),
            Outcome::Refused);
    // A file under /proc counts as a regular file of size 0 and yet gives bytes when read, so
    // neither its type nor its size tells it apart from an empty clip.
    addRow(QStringLiteral("/proc/self/environ"), QStringLiteral("/proc/self/environ"),
        Outcome::Refused);
}

void TestBadClips::addRedirectors()
{
    // The FIFO itself is made by addNonFiles, as is folder.asf, which a lead below names.
    const QByteArray fifoPath = QFile::encodeName(m_clips->path(QStringLiteral("fifo.asf")));
    // Line ends are taken out of the noise so that it stays one line. The name with a zero byte is
    // given its length, 9 + 1 + 4 = 14, since a plain literal would stop at the zero.
    const QList<QPair<const char*, QByteArray>> leads = {
        { "/dev/zero", "/dev/zero" },
        { "file:///dev/zero", "file:///dev/zero" },
        { "/dev/urandom", "/dev/urandom" },
        { "a FIFO", fifoPath },
        { "a directory", "folder.asf" },
        { "another redirector", "inner.asr" },
        { "itself", "self.asr" },
        { "standard input", "-" },
        { "a 100 KB path", QByteArray(100 * 1024, 'a') },
        { "a 100 KB URL", "http://127.0.0.1:1/" + QByteArray(100 * 1024, 'a') },
        { "a 100 KB line of noise", noise(100 * 1024, 11).replace('\n', ' ').replace('\r', ' ') },
        { "a name cut by a zero byte", QByteArray("video.asf\0.txt", 14) },
        { "a text in UTF-16", QByteArray::fromHex("fffe76006900640065006f002e00610073006600") },
    };
    // inner.asr names a clip and not junk, so the row looks at the step from one redirector to
    // another and not at a bad file behind it.
    redirector(QStringLiteral("inner.asr"), "video.asf");
    redirector(QStringLiteral("self.asr"), "self.asr");
    int number = 0;
    for (const auto& [name, line] : leads) {
        // The file that leads to itself has to be self.asr; a numbered file with the same line
        // would only lead to it. The literal is compared as a QByteArray, by content and not by
        // pointer.
        const QString file = name == QByteArray("itself")
            ? m_clips->path(QStringLiteral("self.asr"))
            : redirector(QStringLiteral("lead-%1.asr").arg(++number), line);
        addRow(QStringLiteral("redirector to %1").arg(QLatin1String(name)), file, Outcome::Refused,
            false);
    }
    // A redirector that is no file itself.
    addRow(QStringLiteral("a FIFO as redirector"), fifo(QStringLiteral("fifo.asr")),
        Outcome::Refused, false);
    QDir(m_clips->dir()).mkdir(QStringLiteral("folder.asr"));
    addRow(QStringLiteral("a directory as redirector"), m_clips->path(QStringLiteral("folder.asr")),
        Outcome::Refused, false);
    // A redirector needs only a short text, so reading this one whole before judging it would show
    // as a slow open.
    addRow(QStringLiteral("a redirector of 8 GB"), sparse(QStringLiteral("sparse.asr")),
        Outcome::Refused, false);
}

void TestBadClips::addRefusedSchemes()
{
    // Several schemes below wrap this path, so the row asks whether the scheme is refused and does
    // not rest on a missing file.
    const QString video = m_clips->path(QStringLiteral("video.asf"));
    const QStringList locations = { QStringLiteral("av://lavfi:testsrc"),
        QStringLiteral("lavfi://testsrc"), QStringLiteral("fd://0"), QStringLiteral("fdclose://0"),
        QStringLiteral("edl://%1").arg(video), QStringLiteral("memory://not a clip"),
        QStringLiteral("hex://4153460a"), QStringLiteral("null://"), QStringLiteral("mf://*.png"),
        QStringLiteral("lavf://") + video, QStringLiteral("ffmpeg://file:") + video,
        QStringLiteral("slice://0-100@") + video, QStringLiteral("appending://") + video,
        QStringLiteral("archive://") + video, QStringLiteral("cdda://"), QStringLiteral("dvd://"),
        QStringLiteral("bd://"), QStringLiteral("dvb://"), QStringLiteral("smb://host/share/a.asf"),
        QStringLiteral("udp://127.0.0.1:5004"), QStringLiteral("tcp://127.0.0.1:1"),
        QStringLiteral("rtsp://127.0.0.1:1/a.asf"), QStringLiteral("data://text/plain,clip"),
        QStringLiteral("file:///dev/zero"), QStringLiteral("FILE:///dev/urandom"),
        QStringLiteral("file://localhost/dev/zero"), QStringLiteral("file:///proc/self/fd/0") };
    // Only the row's name is shortened to 40 characters; the location is opened in full.
    for (const QString& location : locations)
        addRow(
            QStringLiteral("scheme %1").arg(location.left(40)), location, Outcome::Refused, false);
    // The same schemes met through a message's redirector.
    int number = 0;
    for (const char* location :
        { "av://lavfi:testsrc", "fd://0", "edl://video.asf", "memory://x", "file:///dev/zero" })
        addRow(QStringLiteral("redirector to scheme %1").arg(QLatin1String(location)),
            redirector(QStringLiteral("scheme-%1.asr").arg(++number), location), Outcome::Refused,
            false);
}

void TestBadClips::addNetwork()
{
    // The name must be formed as addTruncations forms it, where half the header is one of the
    // cuts.
    const QString cut = QStringLiteral("cut-%1.asf").arg(m_layout.headerSize / 2);
    // The files come from the earlier steps of the corpus and are now met through a server, where
    // the open cannot look at the file itself beforehand. The faulty server adds what a plain one
    // does not do: bodies without end and redirections to other schemes or back to itself.
    const QList<QPair<QString, QString>> served = {
        { QStringLiteral("noise over http"), m_servers->http(QStringLiteral("noise-4096.asf")) },
        { QStringLiteral("noise over ftp"), m_servers->ftp(QStringLiteral("noise-4096.asf")) },
        { QStringLiteral("zero bytes over http"), m_servers->http(QStringLiteral("empty.asf")) },
        { QStringLiteral("zero bytes over ftp"), m_servers->ftp(QStringLiteral("empty.asf")) },
        { QStringLiteral("cut header over http"), m_servers->http(cut) },
        { QStringLiteral("cut header over ftp"), m_servers->ftp(cut) },
        { QStringLiteral("a letter over ftp"), m_servers->ftp(QStringLiteral("letter.asf")) },
        { QStringLiteral("a folder over http"), m_servers->http(QStringLiteral("folder.asf/")) },
        { QStringLiteral("a folder over ftp"), m_servers->ftp(QStringLiteral("folder.asf")) },
        { QStringLiteral("a playlist over http"), m_servers->http(QStringLiteral("playlist.asf")) },
        { QStringLiteral("an EDL over ftp"), m_servers->ftp(QStringLiteral("edl.asf")) },
        { QStringLiteral("a session description over http"),
            m_servers->http(QStringLiteral("sdp.asf")) },
        { QStringLiteral("an HLS list over ftp"), m_servers->ftp(QStringLiteral("hls.asf")) },
        { QStringLiteral("endless zero bytes over http"),
            m_faulty->url(QStringLiteral("zeros/clip.asf")) },
        { QStringLiteral("endless noise claiming 2^62 bytes"),
            m_faulty->url(QStringLiteral("noise/clip.asf")) },
        { QStringLiteral("http redirected to file:///dev/zero"),
            m_faulty->url(QStringLiteral("redirect/file:///dev/zero")) },
        { QStringLiteral("http redirected to av://lavfi:testsrc"),
            m_faulty->url(QStringLiteral("redirect/av://lavfi:testsrc")) },
        { QStringLiteral("http redirected to itself"),
            m_faulty->url(QStringLiteral("redirect/%1")
                              .arg(m_faulty->url(QStringLiteral("redirect/loop.asf")))) },
        { QStringLiteral("mms to a closed port"),
            QStringLiteral("mms://127.0.0.1:%1/clip.asf").arg(test::closedPort()) },
    };
    for (const auto& [name, url] : served)
        addRow(name, url, Outcome::Refused, false);
}

void TestBadClips::badMediaNeverCrashesOrHangs_data()
{
    // The columns stand in the order in which addRow streams its values: media, outcome, exists.
    QTest::addColumn<QString>("media");
    QTest::addColumn<int>("outcome");
    QTest::addColumn<bool>("exists");
    // The order matters: addRedirectors leads to the FIFO and folder that addNonFiles makes, and
    // addNetwork serves files written by addTruncations, addJunk and addNonFiles.
    addTruncations();
    addHeaderFaults();
    addJunk();
    addNonFiles();
    addRedirectors();
    addRefusedSchemes();
    addNetwork();
}

// A stream file is opened straight away (a redirector stands for a message's): refused media
// give the error sound and the open-failure report once and leave nothing open; media that open
// play to their end and stop.
void TestBadClips::badMediaNeverCrashesOrHangs()
{
    QFETCH(QString, media);
    QFETCH(int, outcome);
    QFETCH(bool, exists);
    ++m_tried;
    // A fresh run for each row, so no message, sound, kept error number or open medium of the row
    // before can reach this one.
    BadClipRun real;
    Run& run = *real.run;
    // Start-up also has the video window before it opens a medium; OpenMedia is called here
    // without the rest of start-up.
    frmEventLoop(run.windows(), run.oNSP()).show();
    QElapsedTimer elapsed;
    elapsed.start();
    const bool opened = OpenMedia(run, media);
    // Noted before the checks, so an open that is too slow and fails its row still appears in the
    // closing summary.
    if (elapsed.elapsed() > m_longestOpen) {
        m_longestOpen = elapsed.elapsed();
        m_slowest = QString::fromUtf8(QTest::currentDataTag());
    }
    QVERIFY2(elapsed.elapsed() < CaseLimitMs,
        qPrintable(QStringLiteral("the open took %1 ms").arg(elapsed.elapsed())));
    // The flag must agree with the result, since ShutDown reads it when it decides whether to show
    // the delete dialog for a message's clip.
    QCOMPARE(run.media.gMediaOpened, opened);
    NSOPlay& control = run.oNSP();
    if (!opened) {
        // The count is checked first: a failed QCOMPARE leaves the function, so the entry at 0 is
        // read only when it is there.
        QCOMPARE(real.dialogs->messages.size(), 1);
        QCOMPARE(real.dialogs->messages[0].text, OpenFailureText());
        QCOMPARE(real.dialogs->messages[0].style, MB_INFORMATION);
        QCOMPARE(real.dialogs->messages[0].title, QStringLiteral("Kestova Mail Player"));
        QCOMPARE(real.sound->played, (QList<QPair<QString, SoundFlags>> { { run.gErrorSound, SND_ASYNC } }));
        // The refusal must come with a PlatformError from the control, either from setting the
        // media or from a watched read after it.
        QVERIFY(real.watched->openError.has_value());
        if (exists)
            QVERIFY(*real.watched->openError != MediaNotFoundError);
        QVERIFY(!run.media.gHasVideo);
        ++m_refused;
        return;
    }
    // A row marked Refused fails here as soon as its medium opens, whether or not it could be
    // played.
    QVERIFY2(Outcome(outcome) == Outcome::RefusedOrPlays, "a bad media was opened");
    QVERIFY(real.dialogs->messages.isEmpty());
    QVERIFY(control.length() > 0);
    control.play();
    // Events are pumped while waiting, and what is left of the clip has a full limit of its own to
    // leave the playing state. A damaged duration that kept the control playing would fail here.
    QVERIFY2(test::pumpUntil([&] { return int(control.playState()) != 2; }, CaseLimitMs),
        "what is left of the clip does not end");
    // The clock starts anew, so the time spent playing does not count against stopping and
    // clearing.
    elapsed.restart();
    control.stop();
    QCOMPARE(control.playState(), PlayState::Stopped);
    // The same two steps, in the same order, with which ShutDown begins: stop, then an empty
    // location. A damaged clip must not hang the program on its way out either.
    control.setMedia(QString());
    QVERIFY(elapsed.elapsed() < CaseLimitMs);
    ++m_played;
}

// This main creates an application with a GUI, which the video window shown by each row needs.
QTEST_MAIN(TestBadClips)
#include "tst_bad_clips.moc"

// Sound files read for the sound outputs: every coding that libsndfile decodes, held to ffmpeg's
// decoding of the same file, and files that do not hold together or that it cannot decode (a
// sound file is only a file beside the program, which anyone may replace).
#include "platform/sound_file.h"
#include "tests/support/sounds.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>
#include <QtTest>

#include <vector>

using namespace kestova;
using namespace kestova::test;

namespace {

// The cast keeps the low 16 bits, so a negative sample is stored in two's complement: -1 becomes
// FF FF. Header fields and decoded samples both go through here, which gives the same byte order
// on every host.
QByteArray le16(int value)
{
    QByteArray bytes(2, '\0');
    qToLittleEndian<quint16>(quint16(value), bytes.data());
    return bytes;
}
QByteArray le32(quint32 value)
{
    QByteArray bytes(4, '\0');
    qToLittleEndian<quint32>(value, bytes.data());
    return bytes;
}

// A claimed size of 0 stands for the body's real size; any other value is written as it is, which
// lets a test make a chunk lie about its length.
QByteArray chunk(const QByteArray& id, const QByteArray& body, quint32 claimed = 0)
{
    QByteArray bytes = id + le32(claimed ? claimed : quint32(body.size())) + body;
    // RIFF chunks start at even offsets. The pad byte is not counted in the size: a body of 7
    // bytes is written with size 7 and takes 8.
    if (body.size() % 2)
        bytes += '\0';
    return bytes;
}

// Writes the plain 16-byte format body, without the extension that some codings need. A negative
// blockAlign means "work it out": 2 channels of 24 bits give 6 bytes. At 4 bits mono the division
// would give 0, so such a format has to pass its own.
QByteArray fmt(int tag, int channels, quint32 rate, int bits, int blockAlign = -1)
{
    if (blockAlign < 0)
        blockAlign = channels * bits / 8;
    return chunk("fmt ",
        le16(tag) + le16(channels) + le32(rate) + le32(rate * quint32(blockAlign))
            + le16(blockAlign) + le16(bits));
}

// The size counts the form name and the chunks, but not the 8 bytes before them. It is taken from
// the bytes really present, whatever a chunk inside claims.
QByteArray riff(const QByteArray& chunks)
{
    return "RIFF" + le32(quint32(4 + chunks.size())) + "WAVE" + chunks;
}

// Every sample of the file, as the sound outputs get them.
QByteArray readAllSamples(SoundFile& sound)
{
    QByteArray all;
    std::vector<qint16> slice(std::size_t(1000 * sound.channels()));
    // A frame is one sample for each channel, so a slice of 1000 frames needs 1000 * channels
    // places. Only the frames that read reports are copied, and a count of 0 ends the loop.
    while (const qsizetype frames = sound.read(slice.data(), 1000)) {
        for (qsizetype i = 0; i < frames * sound.channels(); ++i)
            all += le16(slice[std::size_t(i)]);
    }
    return all;
}

} // namespace

// Qt Test runs each slot once for every row of the _data slot beside it. Between them the tests
// separate three outcomes of SoundFile::open: a file decoded in full, a damaged one read as far as
// its samples go, and one refused with an empty optional.
class TestSoundFile : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Runs before the other tests; if it fails, Qt Test runs none of them, since they all put
    // their files in this folder.
    void initTestCase() { QVERIFY(m_dir.isValid()); }
    void decodesAsFfmpegDoes_data();
    void decodesAsFfmpegDoes();
    void takenAsFarAsTheyGo_data();
    void takenAsFarAsTheyGo();
    void notTaken_data();
    void notTaken();
    void codingsItCannotDecode_data();
    void codingsItCannotDecode();

private:
    QString write(const QByteArray& bytes);

    QTemporaryDir m_dir;
    // Counts the files made, so that each row writes to a name of its own.
    int m_written = 0;
};

// The QFile closes when the function returns, so the bytes are on disk before a caller opens the
// path.
QString TestSoundFile::write(const QByteArray& bytes)
{
    const QString path = m_dir.filePath(QStringLiteral("made-%1.wav").arg(++m_written));
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(bytes);
    return path;
}

// The start sound (0.36 s, 22050 Hz, mono, 16-bit) coded anew; the error sound as it is.
void TestSoundFile::decodesAsFfmpegDoes_data()
{
    // An empty list means that Exit.wav is opened where it lies, without encoding.
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<int>("rate");
    QTest::addColumn<int>("channels");
    // Within the precision of the coding: the lossless ones match to the sample.
    QTest::addColumn<double>("tolerance");
    QTest::newRow("the program's own, 16-bit") << QStringList() << 22050 << 1 << 0.0;
    QTest::newRow("8-bit") << QStringList { "-c:a", "pcm_u8" } << 22050 << 1 << 0.0;
    // Rounded to 16 bits, where ffmpeg cuts the low byte off.
    QTest::newRow("24-bit stereo at 48 kHz")
        << QStringList { "-c:a", "pcm_s24le", "-ac", "2", "-ar", "48000" } << 48000 << 2 << 0.001;
    // At the full range of the integers, not scaled to the file's loudest sample.
    QTest::newRow("32-bit float (extensible)") << QStringList { "-c:a", "pcm_f32le" } << 22050 << 1
                                               << 0.0;
    QTest::newRow("64-bit float") << QStringList { "-c:a", "pcm_f64le" } << 22050 << 1 << 0.0;
    QTest::newRow("mu-law") << QStringList { "-c:a", "pcm_mulaw" } << 22050 << 1 << 0.0;
    QTest::newRow("A-law") << QStringList { "-c:a", "pcm_alaw" } << 22050 << 1 << 0.0;
    QTest::newRow("IMA ADPCM") << QStringList { "-c:a", "adpcm_ima_wav" } << 22050 << 1 << 0.03;
    QTest::newRow("Microsoft ADPCM, stereo")
        << QStringList { "-c:a", "adpcm_ms", "-ac", "2" } << 22050 << 2 << 0.0;
    // GSM 6.10 works at 8000 Hz, so the sound is resampled first and the expected rate follows.
    QTest::newRow("GSM 6.10") << QStringList { "-c:a", "gsm_ms", "-ar", "8000" } << 8000 << 1
                              << 0.0;
    QTest::newRow("MPEG Layer III") << QStringList { "-c:a", "libmp3lame" } << 22050 << 1 << 0.01;
}

void TestSoundFile::decodesAsFfmpegDoes()
{
    QFETCH(QStringList, options);
    QFETCH(int, rate);
    QFETCH(int, channels);
    QFETCH(double, tolerance);
    QString path = programSound(QStringLiteral("Exit.wav"));
    if (!options.isEmpty()) {
        path = m_dir.filePath(QString::fromLatin1(QTest::currentDataTag()) + ".wav");
        QVERIFY(encodeSound(programSound(QStringLiteral("Exit.wav")), path, options));
    }
    std::optional<SoundFile> sound = SoundFile::open(path);
    // Ends the test on an empty optional, before the lines below dereference it.
    QVERIFY(sound);
    QCOMPARE(sound->rate(), rate);
    QCOMPARE(sound->channels(), channels);
    const QByteArray samples = readAllSamples(*sound);
    const QByteArray reference = ffmpegSamples(path);
    QVERIFY(!reference.isEmpty());
    // GSM comes in whole blocks of 20 ms, whose last one ffmpeg cuts to the samples coded.
    const double seconds = double(samples.size()) / 2 / channels / rate;
    // Bytes to seconds: 69120 bytes of 48000 Hz stereo are 34560 samples, 17280 frames, 0.36 s.
    const double referenceSeconds = double(reference.size()) / 2 / channels / rate;
    QVERIFY2(qAbs(seconds - referenceSeconds) <= 0.05,
        qPrintable(QStringLiteral("%1 s against %2 s").arg(seconds).arg(referenceSeconds)));
    const double error = relativeError(samples, reference);
    // The added 1e-4 leaves a little room in the rows whose tolerance is 0.
    QVERIFY2(error <= tolerance + 1e-4, qPrintable(QString::number(error)));
}

void TestSoundFile::takenAsFarAsTheyGo_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<int>("channels");
    QTest::addColumn<int>("frames");
    // Read as 16-bit mono these are 2205 frames, each sample 0x1010.
    const QByteArray samples(4410, '\x10');
    // The LIST body has 7 bytes. A reader that forgot the pad byte would look for the next chunk
    // one byte too early and miss the format.
    QTest::newRow("other chunks first, one of odd length")
        << riff(chunk("LIST", "INFOabc") + fmt(1, 1, 22050, 16) + chunk("fact", le32(2205))
               + chunk("data", samples))
        << 1 << 2205;
    QTest::newRow("data that claims more than the file holds")
        << riff(fmt(1, 1, 22050, 16) + chunk("data", samples, 0xFFFFFFFF)) << 1 << 2205;
    QTest::newRow("24-bit stereo, a part frame at the end dropped")
        << riff(fmt(1, 2, 48000, 24) + chunk("data", samples)) << 2 << 4410 / 6;
}

void TestSoundFile::takenAsFarAsTheyGo()
{
    QFETCH(QByteArray, file);
    QFETCH(int, channels);
    QFETCH(int, frames);
    std::optional<SoundFile> sound = SoundFile::open(write(file));
    QVERIFY(sound);
    QCOMPARE(sound->channels(), channels);
    // Samples come out as 16 bits whatever the file holds, hence the 2: 735 stereo frames of 24
    // bits give 2940 bytes.
    QCOMPARE(readAllSamples(*sound).size(), qsizetype(frames) * channels * 2);
}

void TestSoundFile::notTaken_data()
{
    QTest::addColumn<QByteArray>("file");
    // Sound in itself, so that a row is refused for its own defect and not for its samples.
    const QByteArray data = chunk("data", QByteArray(400, 'x'));
    QTest::newRow("empty") << QByteArray();
    // The length is given because the literal holds zero bytes, at which a plain C string would
    // end.
    QTest::newRow("header cut short") << QByteArray("RIFF\x10\0\0\0WAV", 11);
    QTest::newRow("not a WAVE") << ("RIFF" + le32(100) + "AVI " + data);
    QTest::newRow("text") << QByteArray("ding ding ding\n");
    QTest::newRow("no format") << riff(data);
    QTest::newRow("samples before the format") << riff(data + fmt(1, 1, 22050, 16));
    QTest::newRow("format chunk too short") << riff(chunk("fmt ", le16(1) + le16(1)) + data);
    // The block size is plausible; what is lacking is the extension after the 16 bytes.
    QTest::newRow("ADPCM without its coefficients") << riff(fmt(2, 1, 22050, 4, 256) + data);
    QTest::newRow("no channels") << riff(fmt(1, 0, 22050, 16) + data);
    QTest::newRow("too many channels") << riff(fmt(1, 200, 22050, 16) + data);
    QTest::newRow("rate 0") << riff(fmt(1, 1, 0, 16) + data);
    QTest::newRow("absurd rate") << riff(fmt(1, 1, 0xFFFFFFFF, 16) + data);
    // The claim swallows the format and the samples behind it. Only the data chunk may claim more
    // than the file holds.
    QTest::newRow("chunk that claims past the end")
        << riff(chunk("LIST", "abcd", 0x7FFFFFF0) + fmt(1, 1, 22050, 16) + data);
}

void TestSoundFile::notTaken()
{
    QFETCH(QByteArray, file);
    QVERIFY(!SoundFile::open(write(file)));
}

// WAVE files in codings that libsndfile does not decode, which the program leaves silent.
void TestSoundFile::codingsItCannotDecode_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::newRow("MPEG Layer II") << QStringList { "-c:a", "mp2" };
    QTest::newRow("G.726") << QStringList { "-c:a", "adpcm_g726", "-ar", "8000" };
    QTest::newRow("Yamaha ADPCM") << QStringList { "-c:a", "adpcm_yamaha" };
}

void TestSoundFile::codingsItCannotDecode()
{
    QFETCH(QStringList, options);
    const QString path = m_dir.filePath(QString::fromLatin1(QTest::currentDataTag()) + ".wav");
    // Checked first, so that the refusal below is due to the coding and not to a file that was
    // never made.
    QVERIFY(encodeSound(programSound(QStringLiteral("Exit.wav")), path, options));
    QVERIFY(!SoundFile::open(path));
    // A missing file gives the same empty result, not an exception.
    QVERIFY(SoundFile::open(QStringLiteral("/no/such/file.wav")) == std::nullopt);
}

// Creates no application object: nothing here needs an event loop.
QTEST_APPLESS_MAIN(TestSoundFile)
#include "tst_sound_file.moc"

// Sound files read for the sound outputs: the layouts they take as they are, the files that go
// to the engine instead, and headers that do not hold together (a sound file is only a file
// beside the program, which anyone may replace).
#include "platform/wave_file.h"

#include <QFile>
#include <QtEndian>
#include <QtTest>

using namespace kestova;

namespace {

// The helpers here build sound files in memory, field by field, and the tests hand those bytes to
// ReadWaveSound and check what comes back. Numbers become little-endian bytes, these become
// chunks, and the chunks are joined under one RIFF header, so a row can spoil a single field and
// leave the rest sound. Qt Test pairs each test with the function of the same name ending in _data
// and runs it once per row, fetching values by column name. The last pair reads real files from
// the source tree instead.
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

// A claimed size of 0 means the body's true size, so a non-empty body cannot be given a stated
// size of zero.
QByteArray chunk(const QByteArray& id, const QByteArray& body, quint32 claimed = 0)
{
    QByteArray bytes = id + le32(claimed ? claimed : quint32(body.size())) + body;
    // RIFF chunks start at even offsets; the pad byte is not counted in the size field. A body of
    // 7 bytes states 7 but takes up 8.
    if (body.size() % 2)
        bytes += '\0';
    return bytes;
}

// A negative blockAlign is worked out from the other fields: 2 channels of 24 bits give 6 bytes.
// Rows pass their own value where that sum would be wrong, or to make the fields disagree.
QByteArray fmt(int tag, int channels, quint32 rate, int bits, int blockAlign = -1)
{
    if (blockAlign < 0)
        blockAlign = channels * bits / 8;
    return chunk("fmt ",
        le16(tag) + le16(channels) + le32(rate) + le32(rate * quint32(blockAlign))
            + le16(blockAlign) + le16(bits));
}

// The extensible form: the real tag stands at the start of its subformat.
QByteArray extensibleFmt(int subTag, int channels, quint32 rate, int bits)
{
    const int blockAlign = channels * bits / 8;
    // The 22 is the number of bytes that follow it: 2 for the bits, 4 for the channel mask and 16
    // for the subformat, made of the tag and 14 fixed bytes.
    return chunk("fmt ",
        le16(0xFFFE) + le16(channels) + le32(rate) + le32(rate * quint32(blockAlign))
            + le16(blockAlign) + le16(bits) + le16(22) + le16(bits) + le32(3) + le16(subTag)
            + QByteArray::fromHex("000000001000800000aa00389b71"));
}

QByteArray riff(const QByteArray& chunks)
{
    // The size counts the four letters of WAVE and the chunks, but not the 8 bytes before them.
    return "RIFF" + le32(quint32(4 + chunks.size())) + "WAVE" + chunks;
}

} // namespace

Q_DECLARE_METATYPE(SampleFormat)

class TestWaveFile : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void takenAsTheyAre_data();
    void takenAsTheyAre();
    void notTaken_data();
    void notTaken();
    void theProgramsOwnSounds_data();
    void theProgramsOwnSounds();
};

void TestWaveFile::takenAsTheyAre_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<SampleFormat>("format");
    QTest::addColumn<int>("rate");
    QTest::addColumn<int>("channels");
    QTest::addColumn<int>("sampleBytes");

    const QByteArray samples(4410, 'x');
    QTest::newRow("16-bit mono") << riff(fmt(1, 1, 22050, 16) + chunk("data", samples))
                                 << SampleFormat::S16LE << 22050 << 1 << 4410;
    QTest::newRow("8-bit") << riff(fmt(1, 1, 11025, 8) + chunk("data", samples)) << SampleFormat::U8
                           << 11025 << 1 << 4410;
    QTest::newRow("24-bit stereo, a part frame at the end dropped")
        << riff(fmt(1, 2, 48000, 24) + chunk("data", samples)) << SampleFormat::S24LE << 48000 << 2
        << 4410 - 4410 % 6;
    QTest::newRow("mu-law") << riff(fmt(7, 1, 8000, 8) + chunk("data", samples))
                            << SampleFormat::MuLaw << 8000 << 1 << 4410;
    // A frame is 2 channels of 4 bytes, so 4410 bytes hold 551 whole frames, 4408 bytes; the last
    // 2 are dropped.
    QTest::newRow("extensible float")
        << riff(extensibleFmt(3, 2, 44100, 32) + chunk("data", samples)) << SampleFormat::Float32LE
        << 44100 << 2 << 4408;
    // The LIST body has 7 bytes; a reader that forgot its pad byte would look for the format chunk
    // one byte too early.
    QTest::newRow("other chunks first, one of odd length")
        << riff(chunk("LIST", "INFOabc") + fmt(1, 1, 22050, 16) + chunk("fact", le32(2205))
               + chunk("data", samples))
        << SampleFormat::S16LE << 22050 << 1 << 4410;
    QTest::newRow("data that claims more than the file holds")
        << riff(fmt(1, 1, 22050, 16) + chunk("data", samples, 0xFFFFFFFF)) << SampleFormat::S16LE
        << 22050 << 1 << 4410;
}

void TestWaveFile::takenAsTheyAre()
{
    QFETCH(QByteArray, file);
    QFETCH(SampleFormat, format);
    QFETCH(int, rate);
    QFETCH(int, channels);
    QFETCH(int, sampleBytes);
    const std::optional<WaveSound> sound = ReadWaveSound(file);
    // A failed check leaves the function, so the lines below never reach into an empty result.
    QVERIFY(sound);
    QCOMPARE(sound->format, format);
    QCOMPARE(sound->rate, rate);
    QCOMPARE(sound->channels, channels);
    QCOMPARE(sound->samples.size(), sampleBytes);
    QCOMPARE(sound->samples.size() % sound->bytesPerFrame, 0);
}

void TestWaveFile::notTaken_data()
{
    QTest::addColumn<QByteArray>("file");
    const QByteArray data = chunk("data", QByteArray(400, 'x'));
    QTest::newRow("empty") << QByteArray();
    // The length is given because the text holds zero bytes, at which a plain C string would end.
    // It is one byte short of the 12-byte header.
    QTest::newRow("header cut short") << QByteArray("RIFF\x10\0\0\0WAV", 11);
    QTest::newRow("not a WAVE") << ("RIFF" + le32(100) + "AVI " + data);
    QTest::newRow("no format") << riff(data);
    QTest::newRow("samples before the format") << riff(data + fmt(1, 1, 22050, 16));
    QTest::newRow("no samples") << riff(fmt(1, 1, 22050, 16));
    QTest::newRow("format chunk too short") << riff(chunk("fmt ", le16(1) + le16(1)) + data);
    // 4 bits in one channel would round down to a frame of 0 bytes; 256 keeps the tag as the
    // reason for refusal.
    QTest::newRow("ADPCM, which needs decoding") << riff(fmt(2, 1, 22050, 4, 256) + data);
    // With 16 bits, all but the subformat tag looks like plain samples.
    QTest::newRow("extensible ADPCM") << riff(extensibleFmt(2, 1, 22050, 16) + data);
    QTest::newRow("12-bit") << riff(fmt(1, 1, 22050, 12, 2) + data);
    QTest::newRow("no channels") << riff(fmt(1, 0, 22050, 16) + data);
    QTest::newRow("too many channels") << riff(fmt(1, 200, 22050, 16) + data);
    QTest::newRow("rate 0") << riff(fmt(1, 1, 0, 16) + data);
    QTest::newRow("absurd rate") << riff(fmt(1, 1, 0xFFFFFFFF, 16) + data);
    QTest::newRow("frame size that does not fit") << riff(fmt(1, 2, 22050, 16, 3) + data);
    // Only the data chunk may overstate its size. This one starts its body at byte 20, and 20 more
    // than 0x7FFFFFF0 no longer fits a signed 32-bit number.
    QTest::newRow("chunk that claims past the end")
        << riff(chunk("LIST", "abcd", 0x7FFFFFF0) + fmt(1, 1, 22050, 16) + data);
}

void TestWaveFile::notTaken()
{
    QFETCH(QByteArray, file);
    QVERIFY(!ReadWaveSound(file));
}

void TestWaveFile::theProgramsOwnSounds_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<double>("seconds");
    QTest::newRow("start and done sound") << "Exit.wav" << 0.36;
    QTest::newRow("error sound") << "ding.wav" << 0.30;
}

void TestWaveFile::theProgramsOwnSounds()
{
    QFETCH(QString, name);
    QFETCH(double, seconds);
    QFile file(QStringLiteral(KESTOVA_SOURCE_DIR "/resources/") + name);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const std::optional<WaveSound> sound = ReadWaveSound(file.readAll());
    QVERIFY(sound);
    QCOMPARE(sound->format, SampleFormat::S16LE);
    // Exit.wav passes between 0.35 and 0.37 seconds; a failure prints the length found.
    QVERIFY2(
        qAbs(sound->seconds() - seconds) < 0.01, qPrintable(QString::number(sound->seconds())));
}

QTEST_APPLESS_MAIN(TestWaveFile)
#include "tst_wave_file.moc"

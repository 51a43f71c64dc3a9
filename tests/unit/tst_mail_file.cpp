// The message file reader, the record index and the redirector file.
#include "build_settings.h"
#include "core/mail_index.h"
#include "core/run.h"
#include "mail/mail_file.h"
#include "media/nsoplay_location.h"
#include "platform/codepage.h"
#include "platform/printable_text.h"
#include "platform/qpro32.h"
#include "tests/support/scripted.h"

#include <QFile>
#include <QtTest>

using namespace kestova;

// Needed for the "records" column: QTest::addColumn and QFETCH carry a column's value through the
// meta-type system.
Q_DECLARE_METATYPE(QList<QByteArray>)

namespace {

// The three ways ParseMailText can end: it returns true, returns false, or throws MailFormatError.
// The rows store the value as an int, so the enum itself needs no meta-type.
enum class Outcome { Records, NoRecord, Corrupt };

// Turns the table into a list QCOMPARE can compare and print, one "name=value" per record. Records
// count from 1 up to and including count(); an index from 0 would take in an element that is no
// record.
QList<QByteArray> flatten(const MailRecordTable& records)
{
    QList<QByteArray> out;
    for (int i = 1; i <= records.count(); ++i)
        out << records[i].Name + '=' + records[i].Value;
    return out;
}

// A message read and indexed: its file, the media to open and whether start-up would still
// catch failures.
struct Indexed {
    QString message;
    QString media;
    // Starts true, so a false after indexing can only have been set by IndexMailRecords.
    bool catchesFailures = true;
};

// Writes a message of `text`, reads it into the run and indexes it, as start-up does.
Indexed readAndIndex(test::TestRun& run, const QByteArray& text)
{
    Indexed indexed;
    indexed.message = run.writeMessage(QStringLiteral("m.ktw"), text);
    // The function returns a value, so QVERIFY, which returns without one, cannot stand here.
    // qFatal ends the whole test program, since no later check would mean anything without the
    // records.
    if (!ReadMailFile(indexed.message, run->message.gMailRecords))
        qFatal("the test message does not read");
    // Must follow the read: indexing works on the records that ReadMailFile put into this run.
    indexed.media = IndexMailRecords(*run, indexed.message, indexed.catchesFailures);
    return indexed;
}

// A file that cannot be opened gives "<missing>", not an empty array, so a failed comparison tells
// a file that is absent from one that is empty.
QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

} // namespace

// Qt Test runs a slot once for each row its "_data" slot adds. The tests that need files build a
// TestRun of their own, and the class has no fields, so the order of the tests does not matter.
class TestMailFile : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void reader_data();
    void reader();
    void sixteenBitLimit_data();
    void sixteenBitLimit();
    void scrambleRoundTrip();
    void readsScrambledFile();
    void missingOrEmptyFile();
    void indexWritesRedirector();
    void redirectorHoldsNoPassword_data();
    void redirectorHoldsNoPassword();
    void printableServerText_data();
    void printableServerText();
    void duplicatesKeepLastPosition();
};

void TestMailFile::reader_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<int>("outcome");
    QTest::addColumn<QList<QByteArray>>("records");
    // `records` may be left out where the outcome is not Records: reader() compares the list only
    // after a successful parse.
    const auto row = [](const char* name, const QByteArray& text, Outcome outcome,
                         QList<QByteArray> records = {}) {
        QTest::newRow(name) << text << int(outcome) << records;
    };
    row("who and asr", "WHO~a/b/c\r\nASR~q/x/y.asf\r\n", Outcome::Records,
        { "WHO=a/b/c", "ASR=q/x/y.asf" });
    // A message value runs over line ends up to the pilcrow. The CR LF after "hello" is kept as
    // text, while the pilcrow and the CR LF behind it are dropped.
    row("multi-line message", "MESSAGE~hello\r\nthere\xB6\r\nWHO~x\r\n", Outcome::Records,
        { "MESSAGE=hello\r\nthere", "WHO=x" });
    // The lower-case "message" still gets the multi-line rule, yet each name is stored in the case
    // it was written in, and a repeated name gives a second record.
    row("names in any case", "asr~v\r\nmessage~m\r\nstill\xB6\r\nAsr~w\r\n", Outcome::Records,
        { "asr=v", "message=m\r\nstill", "Asr=w" });
    // Directly behind the separator a tilde is taken as data. Further on in a value, as in
    // "A~b~c", it makes the text corrupt.
    row("tilde as first value character", "A~~\r\n", Outcome::Records, { "A=~" });
    row("empty name and value", "~\r\n", Outcome::Records, { "=" });
    // The CR alone ends a value, so a file cut off just before its last LF still reads.
    row("last LF missing", "A~b\r", Outcome::Records, { "A=b" });
    row("text after the last record", "A~b\r\ntrailing words", Outcome::Records, { "A=b" });
    row("unknown records kept", "ZZZ~1\r\nWHO~2\r\n", Outcome::Records, { "ZZZ=1", "WHO=2" });
    // With no tilde at all there is no record to be damaged, so the parser returns false instead
    // of throwing.
    row("empty text", "", Outcome::NoRecord);
    row("no tilde", "hello\r\n", Outcome::NoRecord);
    // Here a tilde has opened a record that no CR closes, which is corrupt, not merely without
    // records.
    row("last CR missing", "A~b", Outcome::Corrupt);
    row("tilde inside a value", "A~b~c\r\n", Outcome::Corrupt);
    row("end inside the name", "A\rB~c\r\n", Outcome::Corrupt);
    // A CR LF does not close a message value, so without the pilcrow the record has no end.
    row("message without pilcrow", "MESSAGE~text\r\n", Outcome::Corrupt);
    // Words behind the last record are ignored only as long as they hold no tilde; this one opens
    // a record that never ends.
    row("tilde in trailing text", "A~b\r\nx~", Outcome::Corrupt);
}

void TestMailFile::reader()
{
    QFETCH(QByteArray, text);
    QFETCH(int, outcome);
    QFETCH(QList<QByteArray>, records);
    MailRecordTable table;
    table.resize(1);
    try {
        const bool read = ParseMailText(text, table);
        // Reached only when nothing was thrown. A row expecting Corrupt (2) therefore fails here,
        // with 0 or 1 as the actual value.
        QCOMPARE(int(read ? Outcome::Records : Outcome::NoRecord), outcome);
        if (read)
            QCOMPARE(flatten(table), records);
    } catch (const MailFormatError&) {
        QCOMPARE(int(Outcome::Corrupt), outcome);
    }
}

// Every "~" and end character must lie so early that its position plus 2 stays a 16-bit number.
void TestMailFile::sixteenBitLimit_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<bool>("readable");
    QTest::newRow("end at 32765") << QByteArray(32762, 'N') + "~\r\n" << true;
    // Counted from 1, the tilde stands at 32765 and the CR at 32766. 32766 + 2 = 32768 is one more
    // than a signed 16-bit number holds.
    QTest::newRow("end at 32766") << QByteArray(32764, 'N') + "~\r\n" << false;
    // The five characters of the record and 32760 blanks put the tilde at 32766. The complete
    // record before it does not save the text.
    QTest::newRow("late tilde after complete records")
        << QByteArray("A~b\r\n") + QByteArray(32760, ' ') + "~" << false;
    QTest::newRow("message pilcrow at 32764") << "MESSAGE~" + QByteArray(32755, 'm') + "\xB6\r\n"
                                              << true;
    // "MESSAGE~" takes 8 characters and the text 32756, so the pilcrow is at 32765 and its CR at
    // 32766. The row before has one character less and still reads.
    QTest::newRow("message pilcrow at 32765") << "MESSAGE~" + QByteArray(32756, 'm') + "\xB6\r\n"
                                              << false;
}

void TestMailFile::sixteenBitLimit()
{
    QFETCH(QByteArray, text);
    QFETCH(bool, readable);
    MailRecordTable table;
    // Stays false when the parser throws, so returning false and throwing both count as unreadable
    // here.
    bool read = false;
    try {
        read = ParseMailText(text, table);
    } catch (const MailFormatError&) {
    }
    QCOMPARE(read, readable);
}

void TestMailFile::scrambleRoundTrip()
{
    static const char bytes[] = "WHO~a\0b\r\n\0\0ASR~x\r\n";
    // The length is given because the text holds zero bytes: without it the array would end after
    // "WHO~a". The 1 taken off is the literal's own terminating zero.
    const QByteArray plain(bytes, sizeof bytes - 1);
    const QByteArray key("abcdefghijklmnopqrstuvwx");
    const QByteArray scrambled = Encrypt2(plain, key);
    QCOMPARE(scrambled.size(), plain.size());
    QVERIFY(scrambled != plain);
    // The same call with the same key scrambles and restores; there is no separate decoding
    // function.
    QCOMPARE(Encrypt2(scrambled, key), plain);
    QVERIFY(Encrypt2(plain, "another key of 24 chars!") != scrambled);
}

void TestMailFile::readsScrambledFile()
{
    test::TestRun run;
    // The value byte is the key stream's own byte at its place, so the stored file holds a zero
    // there: the reader must take the whole file, not stop at that byte.
    const char streamByte = Encrypt2(QByteArray(3, '\0'), build::MailFileKey).at(2);
    // A tilde or CR as the value byte would change how the record is split, and the test would
    // then fail for a reason other than the zero byte.
    QVERIFY(streamByte != '~' && streamByte != '\r');
    const QString path = run.writeMessage(QStringLiteral("m.ktw"),
        QByteArray("A~") + streamByte + "\r\nWHO~w\r\n");
    // Index 2 is the place right behind "A~". This proves the stored file really has the zero
    // there before the reader is tried on it.
    QCOMPARE(fileBytes(path).at(2), '\0');
    MailRecordTable table;
    QVERIFY(ReadMailFile(path, table));
    QCOMPARE(flatten(table), (QList<QByteArray> { QByteArray("A=") + streamByte, "WHO=w" }));
}

void TestMailFile::missingOrEmptyFile()
{
    test::TestRun run;
    MailRecordTable table;
    QVERIFY(!ReadMailFile(run.dir() + QStringLiteral("/none.ktw"), table));
    // A directory given as the path is answered with false as well, like the missing file above
    // and the empty one below.
    QVERIFY(!ReadMailFile(run.dir(), table));
    QVERIFY(!ReadMailFile(run.writeMessage(QStringLiteral("empty.ktw"), {}), table));
}

void TestMailFile::indexWritesRedirector()
{
    test::TestRun run;
    const QString redirector = run.dir() + QStringLiteral("/zorvel.asr");
    QFile old(redirector);
    QVERIFY(old.open(QIODevice::WriteOnly));
    // Longer than the 13 bytes written later, so that a file overwritten without being cut would
    // show the old tail in the comparison below.
    old.write("an older and much longer location\r\n\r\n");
    old.close();

    const Indexed indexed = readAndIndex(run, "WHO~a/b/c\r\nASR~q/x/y.asf\r\n");

    // The index holds a record's position counted from 1, and 0 where the message has no such
    // record, as for SEQ.
    QCOMPARE(run->message.mailIndex.WHO, 1);
    QCOMPARE(run->message.mailIndex.ASR, 2);
    QCOMPARE(run->message.mailIndex.SEQ, 0);
    QCOMPARE(run->message.gMailPath, indexed.message);
    QCOMPARE(indexed.media, redirector);
    QCOMPARE(fileBytes(redirector), QByteArray("q/x/y.asf\r\n\r\n"));
    // The mask covers the read, write and execute bits of group and others: only the owner may
    // have access to the file.
    QCOMPARE(QFile::permissions(redirector) & 0x0077, QFileDevice::Permissions());
    QVERIFY(!indexed.catchesFailures);
}

void TestMailFile::redirectorHoldsNoPassword_data()
{
    QTest::addColumn<QByteArray>("location");
    QTest::addColumn<QByteArray>("written");
    QTest::newRow("login and password") << QByteArray("ftp://al:pw@po.example:21/mh/c.asf")
                                        << QByteArray("ftp://al@po.example:21/mh/c.asf");
    QTest::newRow("an @ and a : in the password")
        << QByteArray("ftp://al:p@w:x@po.example/c.asf") << QByteArray("ftp://al@po.example/c.asf");
    // The colon goes too, even with nothing between it and the @.
    QTest::newRow("an empty password")
        << QByteArray("ftp://al:@po/c.asf") << QByteArray("ftp://al@po/c.asf");
    QTest::newRow("a login alone")
        << QByteArray("ftp://al@po/c.asf") << QByteArray("ftp://al@po/c.asf");
    // Without an @ before the path the colon introduces a port, so nothing is cut.
    QTest::newRow("a port, no login")
        << QByteArray("ftp://po:21/c.asf") << QByteArray("ftp://po:21/c.asf");
    // An @ and a : behind the host belong to the path.
    QTest::newRow("@ and : in the path")
        << QByteArray("http://po/a:b@c.asf") << QByteArray("http://po/a:b@c.asf");
    QTest::newRow("a local path") << QByteArray("q/x:y@z.asf") << QByteArray("q/x:y@z.asf");
    QTest::newRow("8-bit bytes kept")
        << QByteArray("ftp://\xe9:\x81\xff@po/\x8d.asf") << QByteArray("ftp://\xe9@po/\x8d.asf");
}

// The redirector file holds the clip's location without its password; the player control,
// told the whole location, finds that it stands for it and opens it with the password.
void TestMailFile::redirectorHoldsNoPassword()
{
    QFETCH(QByteArray, location);
    QFETCH(QByteArray, written);
    test::TestRun run;
    const QString redirector = readAndIndex(run, "ASR~" + location + "\r\n").media;
    QCOMPARE(fileBytes(redirector), written + "\r\n\r\n");
    // A local path has no login to put back, so for it only the file's bytes are checked.
    if (!location.contains("://"))
        return;
    const QString whole = fromCodePage(location);
    QCOMPARE(resolveMedia(redirector, whole).target, whole);
    // Told another location, the control opens what the file says.
    QCOMPARE(
        resolveMedia(redirector, QStringLiteral("ftp://x:y@elsewhere/c.asf")).target,
        fromCodePage(written));
}

void TestMailFile::printableServerText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("shown");
    const QString r(QChar::ReplacementCharacter);
    QTest::newRow("plain") << "550 No such file."
                           << "550 No such file.";
    // Only the control characters ESC and BEL are replaced, one mark for each. The rest of the
    // sequence stays readable as plain text.
    QTest::newRow("a title and a bell") << "553 \x1b]0;owned\x07"
                                        << "553 " + r + "]0;owned" + r;
    QTest::newRow("clear screen, DEL, backspace") << "5\x1b[2J\x7f\b"
                                                  << "5" + r + "[2J" + r + r;
    QTest::newRow("C1 CSI and NEL")
        << QString::fromUtf8("a\u009b31m\u0085b") << "a" + r + "31m" + r + "b";
    // CR and LF get a mark each, so a server's text cannot break into several lines.
    QTest::newRow("line ends") << "a\r\nb"
                               << "a" + r + r + "b";
    // U+00A0 is the first character behind the second control range and must not be caught with
    // it.
    QTest::newRow("Latin-1 and beyond kept")
        << QString::fromUtf8("\u00a0\u00e9\u20ac") << QString::fromUtf8("\u00a0\u00e9\u20ac");
}

void TestMailFile::printableServerText()
{
    QFETCH(QString, text);
    QFETCH(QString, shown);
    QCOMPARE(printableText(text), shown);
}

void TestMailFile::duplicatesKeepLastPosition()
{
    test::TestRun run;
    const Indexed indexed
        = readAndIndex(run, "seq~1\r\nASR~first\r\nSEQ~2\r\nasr~second\r\nmailhost~\r\n");
    // Names are matched in any case and the last one wins: "seq" at 1 gives way to "SEQ" at 3,
    // "ASR" at 2 to "asr" at 4. An empty value, as mailhost has, is indexed all the same.
    QCOMPARE(run->message.mailIndex.SEQ, 3);
    QCOMPARE(run->message.mailIndex.ASR, 4);
    QCOMPARE(run->message.mailIndex.MAILHOST, 5);
    // The second ASR record repeats the redirector step: the mail path then names the redirector.
    QCOMPARE(run->message.gMailPath, run->workFile(QStringLiteral("zorvel.asr")));
    QCOMPARE(fileBytes(indexed.media), QByteArray("second\r\n\r\n"));
}

// The class with Q_OBJECT is declared in this .cpp file, so its moc output has to be included
// behind it.
QTEST_MAIN(TestMailFile)
#include "tst_mail_file.moc"

// The control file and its remote name: the bytes written from a message's records, the name's
// shape, and the text helper both use.

#include "platform/errors.h"
#include "postoffice/control_file.h"
#include "tests/support/post_office_support.h"

#include <QDir>
#include <QRegularExpression>
#include <QtTest>

using namespace kestova;
using namespace kestova::test;

using Records = QList<std::pair<QByteArray, QByteArray>>;
// Checks the small text file that accompanies a clip, byte for byte, and the generated name it
// gets on the server. Tables of message records are passed through an opened message to
// WriteControlFile, and the result is read back from the path that ControlFilePath gives. The name
// tests feed MakeRemoteName a scripted clock and scripted random numbers, which makes its result
// predictable. AfterLastSlash is tested on its own because values from the records are cut with it
// before they are written.
Q_DECLARE_METATYPE(Records)

class TestControlFile : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void afterLastSlash_data();
    void afterLastSlash();
    void controlFile_data();
    void controlFile();
    void controlFileReplacesAnOldOne();
    void controlFileThatCannotBeWrittenFails();
    void remoteName_data();
    void remoteName();
    void namesOfOneSecondDifferOnlyInTheLetter();
};

void TestControlFile::afterLastSlash_data()
{
    // Just the forward slash separates: \"a/b\\c\" gives \"b\\c\", and a path with backslashes
    // alone comes back whole. Text ending in a slash gives an empty result, not the part before
    // it.
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    QTest::newRow("no slash") << "clip.asf"
                              << "clip.asf";
    QTest::newRow("one slash") << "alice/7"
                               << "7";
    QTest::newRow("url") << "ftp://host/mailhost/clip.asf"
                         << "clip.asf";
    QTest::newRow("ends in slash") << "alice/"
                                   << "";
    QTest::newRow("only a slash") << "/"
                                  << "";
    QTest::newRow("backslashes only") << "C:\\mail\\clip.asf"
                                      << "C:\\mail\\clip.asf";
    QTest::newRow("backslash behind the slash") << "a/b\\c"
                                                << "b\\c";
    QTest::newRow("empty") << ""
                           << "";
}

void TestControlFile::afterLastSlash()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(AfterLastSlash(text), expected);
    // The byte overload must agree with the text one; the rows are plain ASCII, so the conversion
    // loses nothing.
    QCOMPARE(AfterLastSlash(text.toLatin1()), expected.toLatin1());
}

void TestControlFile::controlFile_data()
{
    // Records is an alias because the type contains a comma, which Q_DECLARE_METATYPE would take
    // for a second argument.
    QTest::addColumn<Records>("records");
    QTest::addColumn<bool>("deleteClip");
    QTest::addColumn<QByteArray>("expected");

    // \"alice/42\" becomes \"Who: 42\" and the clip's URL becomes \"ASF: clip.asf\". The last
    // field follows deleteClip and not the records, and an empty line ends the file.
    const Records full { { "ASR", "ftp://po.example/mailhost/clip.asf" }, { "WHO", "alice/42" },
        { "SEQ", "7" } };
    QTest::newRow("delete") << full << true
                            << QByteArray("ASF: clip.asf\r\nWho: 42\r\nSeq: 7\r\nDEL: YES\r\n\r\n");
    QTest::newRow("save") << full << false
                          << QByteArray("ASF: clip.asf\r\nWho: 42\r\nSeq: 7\r\nDEL: NO\r\n\r\n");
    // A missing SEQ is written as 0, whereas a missing ASR or WHO leaves its line empty. The lines
    // keep their order whatever the order of the records, and a record the file has no line for is
    // ignored.
    QTest::newRow("no SEQ") << Records {
        { "WHO", "bob" }, { "ASR", "clip.asf" }, { "DAYSTOKEEP", "14" }
    } << true << QByteArray("ASF: clip.asf\r\nWho: bob\r\nSeq: 0\r\nDEL: YES\r\n\r\n");
    QTest::newRow("values ending in a slash, with backslashes")
        << Records { { "ASR", "C:\\mail\\clip.asf" }, { "WHO", "alice/" }, { "SEQ", "a/b\\c" } }
        << false << QByteArray("ASF: C:\\mail\\clip.asf\r\nWho: \r\nSeq: b\\c\r\nDEL: NO\r\n\r\n");
    // A line break kept in a value would start a new line in the file, so it is dropped and the
    // text around it joined.
    QTest::newRow("line breaks left out")
        << Records { { "ASR", "x/cl\nip.asf" }, { "WHO", "al\r\nice" }, { "SEQ", "1\n" } } << true
        << QByteArray("ASF: clip.asf\r\nWho: alice\r\nSeq: 1\r\nDEL: YES\r\n\r\n");
    // The explicit length is needed because the value contains a NUL; 9 also takes in the
    // literal's closing NUL, which is dropped as well. An octal escape ends after three digits, so
    // the SEQ value is ESC, the digit 7 and DEL, and only the 7 remains.
    QTest::newRow("other control characters left out") << Records {
        { "ASR", "x/cl\tip.asf" }, { "WHO", QByteArray("al\0i\vc\fe", 9) }, { "SEQ", "\0337\x7F" }
    } << true << QByteArray("ASF: clip.asf\r\nWho: alice\r\nSeq: 7\r\nDEL: YES\r\n\r\n");
    QTest::newRow("no ASR, no WHO") << Records { { "SEQ", "3" } } << true
                                    << QByteArray("ASF: \r\nWho: \r\nSeq: 3\r\nDEL: YES\r\n\r\n");
    // Bytes above 0x7F are not control characters and pass unchanged. Blanks are kept too, so \" 9
    // \" after the label's own blank gives two in a row.
    QTest::newRow("8-bit values kept")
        << Records { { "ASR", "h/caf\xE9.asf" }, { "WHO", "Jos\xE9" }, { "SEQ", " 9 " } } << false
        << QByteArray("ASF: caf\xE9.asf\r\nWho: Jos\xE9\r\nSeq:  9 \r\nDEL: NO\r\n\r\n");
}

void TestControlFile::controlFile()
{
    QFETCH(Records, records);
    QFETCH(bool, deleteClip);
    QFETCH(QByteArray, expected);
    PostOfficeRun t;
    t.openMessage(records);
    WriteControlFile(*t, t->message, deleteClip);
    QCOMPARE(ControlFilePath(*t), t.file(QStringLiteral("zorvel.tmp")));
    QCOMPARE(readAll(ControlFilePath(*t)), expected);
}

void TestControlFile::controlFileReplacesAnOldOne()
{
    PostOfficeRun t;
    t.openMessage({ { "ASR", "c.asf" }, { "WHO", "w" }, { "SEQ", "1" } });
    // The old file's 500 bytes are far longer than the 39 written next, so any failure to truncate
    // would leave a tail of x behind.
    writeAll(ControlFilePath(*t), QByteArray(500, 'x'));
    WriteControlFile(*t, t->message, false);
    QCOMPARE(readAll(ControlFilePath(*t)),
        QByteArray("ASF: c.asf\r\nWho: w\r\nSeq: 1\r\nDEL: NO\r\n\r\n"));
}

void TestControlFile::controlFileThatCannotBeWrittenFails()
{
    PostOfficeRun t;
    t.openMessage({ { "ASR", "c.asf" } });
    // A directory at the file's path makes opening it for writing fail whatever the user's rights,
    // which a read-only file would not do for root.
    QVERIFY(QDir().mkpath(ControlFilePath(*t)));
    QVERIFY_THROWS_EXCEPTION(PlatformError, WriteControlFile(*t, t->message, true));
}

void TestControlFile::remoteName_data()
{
    QTest::addColumn<QDateTime>("time");
    QTest::addColumn<double>("random");
    QTest::addColumn<QString>("expected");
    // 20 December 2026, 06:05:09 gives 261220060509: two digits each for year, month, day, hour,
    // minute and second, with leading zeros.
    const QDateTime morning(QDate(2026, 12, 20), QTime(6, 5, 9));
    QTest::newRow("lowest letter") << morning << 0.0 << "261220060509A.KT1";
    QTest::newRow("middle letter") << morning << 0.5 << "261220060509N.KT1";
    // The expected letters fit the whole part of random times 26, counted from A: 0.5 gives 13 and
    // so N, 0.04 gives 1 and so B. This value gives 25, the last letter, so a number below 1 never
    // runs past Z.
    QTest::newRow("highest letter") << morning << 0.99999999 << "261220060509Z.KT1";
    QTest::newRow("afternoon, 24-hour clock")
        << QDateTime(QDate(2001, 2, 3), QTime(23, 59, 58)) << 0.04 << "010203235958B.KT1";
}

void TestControlFile::remoteName()
{
    QFETCH(QDateTime, time);
    QFETCH(double, random);
    QFETCH(QString, expected);
    PostOfficeRun t;
    t.clock->time = time;
    t.clock->randoms = { random };
    const QString name = MakeRemoteName(t->clock());
    QCOMPARE(name, expected);
    QVERIFY(QRegularExpression(QStringLiteral("^[0-9]{12}[A-Z]\\.KT1$")).match(name).hasMatch());
}

void TestControlFile::namesOfOneSecondDifferOnlyInTheLetter()
{
    PostOfficeRun t;
    // The two calls take these in turn: 0.1 times 26 is 2.6, hence C, and 0.7 times 26 is 18.2,
    // hence S. The scripted time is not moved between the calls, so the first twelve characters
    // agree.
    t.clock->randoms = { 0.1, 0.7 };
    const QString first = MakeRemoteName(t->clock());
    const QString second = MakeRemoteName(t->clock());
    QCOMPARE(first.left(12), second.left(12));
    QCOMPARE(first.at(12), QLatin1Char('C'));
    QCOMPARE(second.at(12), QLatin1Char('S'));
}

QTEST_MAIN(TestControlFile)
#include "tst_control_file.moc"

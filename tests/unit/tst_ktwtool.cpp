// The sender's tool: pack and show round-trip, corrupt files are told apart, raw scrambling.
#include "build_settings.h"
#include "mail/mail_file.h"
#include "platform/qpro32.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

using namespace kestova;

namespace {

// Keeping the two streams apart lets a test check that a message went to the right one and that
// the other stayed empty.
struct Result {
    // The tests expect 0 for success, 1 for a file that is missing or corrupt, and 2 for a usage
    // error.
    int exitCode;
    QString out;
    QString err;
};

// Runs the built tool as a child process and blocks until it ends, so a test can read the files it
// wrote as soon as this returns. Both streams are decoded as UTF-8.
Result ktwtool(const QStringList& args)
{
    QProcess process;
    // The arguments go over as a list with no shell between, so backslashes, "~" and spaces reach
    // the tool as written.
    process.start(QStringLiteral(KESTOVA_KTWTOOL), args);
    // The exit code and the complete output exist only once the process has ended, hence the wait
    // of up to 30 s before they are read.
    process.waitForFinished(30000);
    return { process.exitCode(), QString::fromUtf8(process.readAllStandardOutput()),
        QString::fromUtf8(process.readAllStandardError()) };
}

} // namespace

// Each test starts the tool afresh and shares nothing with the others but the directory, so the
// tests can run singly or in another order.
class TestKtwtool : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void packThenShow();
    void packWritesTheRecordText();
    void showRefusesCorruptFile();
    void packWarnsOfUnreadableRecords();
    void scrambleIsItsOwnInverse();
    void commandLineConventions_data();
    void commandLineConventions();

private:
    // Lives as long as the test object and is deleted with its contents. File names must stay
    // distinct between tests, and none.ktw must not be created at all.
    QTemporaryDir m_dir;
};

// The MESSAGE argument holds backslash escapes, not a real CR and LF. show has to print the same
// escapes, which keeps a record of several lines on one line of output.
void TestKtwtool::packThenShow()
{
    const QString file = m_dir.filePath(QStringLiteral("m.ktw"));
    QCOMPARE(ktwtool({ QStringLiteral("pack"), QStringLiteral("-o"), file, QStringLiteral("WHO=a/b/c"),
                         QStringLiteral("ASR=q/x/y.asf"), QStringLiteral("MESSAGE=two\\r\\nlines"),
                         QStringLiteral("DAYSTOKEEP=14"), QStringLiteral("A=~") })
                 .exitCode,
        0);
    const Result shown = ktwtool({ QStringLiteral("show"), file });
    QCOMPARE(shown.exitCode, 0);
    // Records are numbered from 1 in the order packed. The index line gives the position of each
    // name it knows, so ASR=2 is the second record and SEQ=0 means there is none; A is listed as a
    // record but has no index entry.
    QCOMPARE(shown.out,
        QStringLiteral("1\tWHO\ta/b/c\n2\tASR\tq/x/y.asf\n3\tMESSAGE\ttwo\\r\\nlines\n"
                       "4\tDAYSTOKEEP\t14\n5\tA\t~\n"
                       "index\tASR=2 WHO=1 SEQ=0 CANDOWNLOAD=0 DAYSTOKEEP=4 HOSTNAME=0 LOGINNAME=0 "
                       "PASSWORD=0 MAILHOST=0\n"));
}

// Looks at the stored bytes, which a round trip through show could not pin down: a mistake made
// alike in packing and showing would cancel out.
void TestKtwtool::packWritesTheRecordText()
{
    const QString file = m_dir.filePath(QStringLiteral("plain.ktw"));
    QCOMPARE(ktwtool({ QStringLiteral("pack"), QStringLiteral("-o"), file, QStringLiteral("WHO=é"),
                         QStringLiteral("message=hi") })
                 .exitCode,
        0);
    QFile stored(file);
    QVERIFY(stored.open(QIODevice::ReadOnly));
    // Applying Encrypt2 again with the same key gives back the plain text. The é is stored as the
    // single byte E9, not as its two UTF-8 bytes, and "message" keeps its lower case yet still
    // gets the B6 end mark that WHO does without.
    QCOMPARE(Encrypt2(stored.readAll(), build::MailFileKey), QByteArray("WHO~\xE9\r\nmessage~hi\xB6\r\n"));
}

// A CR ends an ordinary value, so "line\rend" cannot be read back whole. The tool only warns of
// this: the status stays 0.
void TestKtwtool::packWarnsOfUnreadableRecords()
{
    const QString file = m_dir.filePath(QStringLiteral("odd.ktw"));
    const Result packed = ktwtool({ QStringLiteral("pack"), QStringLiteral("-o"), file,
        QStringLiteral("WHO=line\\rend") });
    QCOMPARE(packed.exitCode, 0);
    QVERIFY(packed.err.contains(QStringLiteral("warning")));
    // A good value packed to the same path must print nothing, which shows that the warning
    // depends on the value and that replacing a file is silent.
    QVERIFY(ktwtool({ QStringLiteral("pack"), QStringLiteral("-o"), file, QStringLiteral("WHO=w") })
                .err.isEmpty());
}

void TestKtwtool::showRefusesCorruptFile()
{
    const QString raw = m_dir.filePath(QStringLiteral("raw.txt"));
    QFile file(raw);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // The second "~" lies inside the value, which the reader refuses as corrupt.
    file.write("WHO~a~b\r\n");
    // QFile buffers its writes, so the file must be closed before the child process reads it.
    file.close();
    const QString bad = m_dir.filePath(QStringLiteral("bad.ktw"));
    // scramble does not parse its input, so it can produce a file with the right key and broken
    // records.
    QCOMPARE(ktwtool({ QStringLiteral("scramble"), raw, bad }).exitCode, 0);
    const Result shown = ktwtool({ QStringLiteral("show"), bad });
    QCOMPARE(shown.exitCode, 1);
    // Only the start of the message is fixed; the reason after "corrupt: " may change its wording.
    QVERIFY(shown.err.startsWith(QStringLiteral("ktwtool: ") + bad + QStringLiteral(": corrupt: ")));
    const QString none = m_dir.filePath(QStringLiteral("none.ktw"));
    const Result missing = ktwtool({ QStringLiteral("show"), none });
    QCOMPARE(missing.exitCode, 1);
    QCOMPARE(missing.err, QStringLiteral("ktwtool: ") + none + QStringLiteral(": no such file\n"));
}

void TestKtwtool::scrambleIsItsOwnInverse()
{
    const QString raw = m_dir.filePath(QStringLiteral("bytes.bin"));
    // The length is given because the first byte is zero: without it the array would end there and
    // be empty. The rest covers the bytes that matter to the record format.
    const QByteArray bytes("\0\x01\xff~\r\n\xb6", 7);
    QFile file(raw);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    file.close();
    const QString once = m_dir.filePath(QStringLiteral("once.bin"));
    const QString twice = m_dir.filePath(QStringLiteral("twice.bin"));
    QCOMPARE(ktwtool({ QStringLiteral("scramble"), raw, once }).exitCode, 0);
    QCOMPARE(ktwtool({ QStringLiteral("scramble"), once, twice }).exitCode, 0);
    QFile back(twice);
    QVERIFY(back.open(QIODevice::ReadOnly));
    QCOMPARE(back.readAll(), bytes);
}

// Help and version on standard output with status 0; usage errors on standard error with 2.
void TestKtwtool::commandLineConventions_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("out");
    QTest::addColumn<QString>("err");
    // The same text is expected on standard output when help is asked for and on standard error
    // when the command is left out.
    const QString overview = QStringLiteral("Usage: ktwtool COMMAND");
    QTest::newRow("--help") << QStringList { "--help" } << 0 << overview << QString();
    QTest::newRow("-h") << QStringList { "-h" } << 0 << overview << QString();
    // Stops after "0." so that a new minor version does not break the row. Bare literals fit the
    // QString columns because QTestData converts them.
    QTest::newRow("--version") << QStringList { "--version" } << 0 << "ktwtool 0." << QString();
    QTest::newRow("pack --help") << QStringList { "pack", "--help" } << 0
                                 << "Usage: ktwtool pack [options]" << QString();
    QTest::newRow("show -h") << QStringList { "show", "-h" } << 0 << "Usage: ktwtool show" << QString();
    QTest::newRow("scramble --help") << QStringList { "scramble", "--help" } << 0
                                     << "Usage: ktwtool scramble" << QString();
    QTest::newRow("no command") << QStringList {} << 2 << QString() << overview;
    QTest::newRow("unknown command") << QStringList { "frobnicate" } << 2 << QString()
                                     << "unknown command 'frobnicate'";
    QTest::newRow("unknown option") << QStringList { "show", "--bogus", "x" } << 2 << QString()
                                    << "Unknown option 'bogus'";
    QTest::newRow("pack without -o") << QStringList { "pack", "WHO=a" } << 2 << QString()
                                     << "pack needs -o FILE";
    QTest::newRow("pack, not a pair") << QStringList { "pack", "-o", "x.ktw", "WHO" } << 2
                                      << QString() << "'WHO' is not NAME=VALUE";
    // Status 2 instead of the 1 for a missing file shows that the arguments are counted before a
    // file is opened.
    QTest::newRow("show, two files") << QStringList { "show", "a", "b" } << 2 << QString()
                                     << "usage: ktwtool show FILE";
    QTest::newRow("scramble, one file") << QStringList { "scramble", "a" } << 2 << QString()
                                        << "usage: ktwtool scramble IN OUT";
}

void TestKtwtool::commandLineConventions()
{
    QFETCH(QStringList, args);
    QFETCH(int, exitCode);
    QFETCH(QString, out);
    QFETCH(QString, err);
    const Result result = ktwtool(args);
    QCOMPARE(result.exitCode, exitCode);
    // An empty expectation means the stream must be empty. It needs its own branch, since every
    // string contains the empty string and contains() alone would let stray output pass.
    QVERIFY2(out.isEmpty() ? result.out.isEmpty() : result.out.contains(out), qPrintable(result.out));
    QVERIFY2(err.isEmpty() ? result.err.isEmpty() : result.err.contains(err), qPrintable(result.err));
}

// A core application is enough for QProcess and the temporary directory, so the test runs without
// a display.
QTEST_GUILESS_MAIN(TestKtwtool)
#include "tst_ktwtool.moc"

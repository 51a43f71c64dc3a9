// The Transport Complete dialog's three actions from a real message against the test Post Office,
// through the real batch file and curl: what arrives on the server and what stays on the disk.

#include "core/mail_index.h"
#include "mail/mail_file.h"
#include "platform/program_exit.h"
#include "postoffice/control_file.h"
#include "postoffice/frm_asf_delete.h"
#include "postoffice/ftp_transfer.h"
#include "startup/startup.h"
#include "tests/support/clips.h"
#include "tests/support/post_office_support.h"

#include <QDir>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTimer>
#include <QtTest>

using namespace kestova;
using namespace kestova::test;

namespace {

// The tests build an Office, check that it became ready, press OK in the dialog and then compare
// the server's kt1 folder, the run's own files and the recorded messages. The message supplies
// host, login and clip address, so the dialog works from what ktwtool packed. Password holds a
// space, a quote, a backslash and a dollar sign: the server expects exactly this text, so a login
// succeeds only if nothing on the way alters it.
const QString Password = QStringLiteral("pa ss\"w\\d$x");

// A Post Office holding a real clip, and a run opened on a message about it, read from its file
// as start-up reads it.
struct Office {
    // The clip name changes only the ASR address. The server holds clip.asf whatever is passed, so
    // "gone.asf" makes a valid message about a clip that the server lacks.
    explicit Office(const QString& clipName = QStringLiteral("clip.asf"))
        : server(options())
    {
        t.useRealBatchFile();
        const QString message = t.file(QStringLiteral("hello.ktw"));
        const QString host = QStringLiteral("127.0.0.1 %1").arg(server.port());
        // The arguments go as a list with no shell between, so the special characters in Password
        // need no quoting here.
        QProcess ktwtool;
        ktwtool.start(QStringLiteral(KESTOVA_KTWTOOL),
            { QStringLiteral("pack"), QStringLiteral("-o"), message, QStringLiteral("WHO=alice/42"),
                QStringLiteral("SEQ=7"),
                QStringLiteral("ASR=ftp://127.0.0.1:%1/mailhost/%2")
                    .arg(server.port())
                    .arg(clipName),
                QStringLiteral("CANDOWNLOAD=True"), QStringLiteral("DAYSTOKEEP=14"),
                QStringLiteral("HOSTNAME=") + host, QStringLiteral("LOGINNAME=postman"),
                QStringLiteral("PASSWORD=") + Password, QStringLiteral("MAILHOST=mailhost") });
        ktwtool.waitForFinished();
        // The message is read only if the server runs and packing succeeded. The outcome is kept
        // in a flag because a failed check in a constructor would not stop the test; each test
        // therefore verifies it first.
        ready = server.isRunning() && ktwtool.exitCode() == 0
            && ReadMailFile(message, t->message.gMailRecords);
        bool catchesFailures = true;
        t->media.gMediaPath = IndexMailRecords(*t, message, catchesFailures);
        t->message.gIsMail = true;
        t->media.gMediaOpened = true;
    }

    TestPostOffice::Options options()
    {
        TestPostOffice::Options chosen;
        chosen.password = Password;
        chosen.clips = { clips.video() + QStringLiteral("=clip.asf") };
        return chosen;
    }

    // Runs OK with the option chosen; the dialog unloads itself.
    void pressOK(int option)
    {
        // The qualifier is needed: this member hides the free function of the same name. A failed
        // QVERIFY returns from this helper only, so the test is marked failed but its next lines
        // still run.
        QVERIFY(test::pressOK(*t, option));
    }

    // The control files that reached kt1, by name.
    QMap<QString, QByteArray> arrived() const
    {
        QMap<QString, QByteArray> files;
        for (const QString& name : QDir(server.kt1Dir()).entryList(QDir::Files))
            files[name] = readAll(server.kt1Dir() + QLatin1Char('/') + name);
        return files;
    }


    // The order of these members matters. options() reads clips while server is being initialised,
    // so clips must be declared before server.
    TestClips clips;
    TestPostOffice server;
    PostOfficeRun t;
    bool ready = false;
};

void compareArrived(const Office& office, const QByteArray& expected)
{
    const QMap<QString, QByteArray> arrived = office.arrived();
    // This check comes first because it returns on an empty map, for which firstKey() and first()
    // below are not allowed.
    QCOMPARE(arrived.size(), 1);
    // The name is checked by shape only: 123456789012A.KT1 would match, 12345A.KT1 would not.
    QVERIFY(QRegularExpression(QStringLiteral("^[0-9]{12}[A-Z]\\.KT1$"))
                .match(arrived.firstKey())
                .hasMatch());
    QCOMPARE(arrived.first(), expected);
}

QStringList texts(const QList<ShownMessage>& messages)
{
    QStringList list;
    for (const ShownMessage& message : messages)
        list << message.text;
    return list;
}

} // namespace

class TestTransportActions : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void deleteMail();
    void saveMail();
    void downloadThenDelete();
    void downloadOfAMissingClip();
    void deleteWithAWrongPassword();
    void quittingShowsTheDialog();
};

void TestTransportActions::deleteMail()
{
    Office office;
    QVERIFY(office.ready);
    office.pressOK(0);
    // WHO=alice/42 arrives as 42, the part after the slash, and the ASR address is cut to its last
    // segment, clip.asf.
    compareArrived(office, "ASF: clip.asf\r\nWho: 42\r\nSeq: 7\r\nDEL: YES\r\n\r\n");
    QVERIFY(!QFile::exists(office.t->message.gMailPath));
    QVERIFY(QFile::exists(ControlFilePath(*office.t)));
    QVERIFY(workingFiles(office.t.dir()).isEmpty());
    QVERIFY(office.t.dialogs->messages.isEmpty());
    QVERIFY(!office.t->end().endsOnError());
}

void TestTransportActions::saveMail()
{
    Office office;
    QVERIFY(office.ready);
    office.pressOK(1);
    compareArrived(office, "ASF: clip.asf\r\nWho: 42\r\nSeq: 7\r\nDEL: NO\r\n\r\n");
    QVERIFY(QFile::exists(office.t->message.gMailPath));
    QVERIFY(QFile::exists(ControlFilePath(*office.t)));
    QVERIFY(workingFiles(office.t.dir()).isEmpty());
}

void TestTransportActions::downloadThenDelete()
{
    Office office;
    QVERIFY(office.ready);
    const QString target = office.t.root.filePath(QStringLiteral("kept clip.asf"));
    // The answer must be queued before OK is pressed, since the save dialog asks for it during
    // that call. The space in the file name has to survive the transfer too.
    office.t.dialogs->saveAnswers.push_back(target);
    office.pressOK(2);
    QCOMPARE(readAll(target), readAll(office.clips.video()));
    compareArrived(office, "ASF: clip.asf\r\nWho: 42\r\nSeq: 7\r\nDEL: YES\r\n\r\n");
    QVERIFY(!QFile::exists(office.t->message.gMailPath));
    // Unlike Delete Mail and Save Mail, a finished download leaves no local control file.
    QVERIFY(!QFile::exists(ControlFilePath(*office.t)));
    QVERIFY(workingFiles(office.t.dir()).isEmpty());
    QVERIFY(office.t.dialogs->messages.isEmpty());
}

void TestTransportActions::downloadOfAMissingClip()
{
    Office office(QStringLiteral("gone.asf"));
    QVERIFY(office.ready);
    const QString target = office.t.root.filePath(QStringLiteral("gone.asf"));
    office.t.dialogs->saveAnswers.push_back(target);
    office.pressOK(2);
    QVERIFY(!QFile::exists(target));
    // The failed download stops the sequence: no control file is sent and the message stays on
    // disk.
    QVERIFY(office.arrived().isEmpty());
    QVERIFY(QFile::exists(office.t->message.gMailPath));
    QCOMPARE(workingFiles(office.t.dir()), QStringList { QStringLiteral("Zorvel.r1") });
    QCOMPARE(texts(office.t.dialogs->messages),
        QStringList({ FtpErrorMessage(FtpFileNotFound, office.t.file(QStringLiteral("Zorvel.r1"))),
            QStringLiteral("Failed to download file") }));
    // The program ends on that message, with status 1.
    QVERIFY(office.t->end().endsOnError());
}

void TestTransportActions::deleteWithAWrongPassword()
{
    Office office;
    QVERIFY(office.ready);
    // Fetching the dialog first lets it take its settings from the message; the override then
    // lasts until OK, while the server still expects Password.
    frmASFdelete(*office.t).ftpConfig().Password = QStringLiteral("wrong");
    office.pressOK(0);
    QVERIFY(office.arrived().isEmpty());
    // The message file is gone although nothing reached the server, whereas a failed download
    // keeps it.
    QVERIFY(!QFile::exists(office.t->message.gMailPath));
    QCOMPARE(workingFiles(office.t.dir()), QStringList { QStringLiteral("Zorvel.r") });
    QCOMPARE(texts(office.t.dialogs->messages),
        QStringList({ FtpErrorMessage(FtpLoginFailed, office.t.file(QStringLiteral("Zorvel.r"))),
            QStringLiteral("Failed to delete mail file") }));
    QVERIFY(office.t->end().endsOnError());
}

// Shut-down shows the dialog modally; the user keeps Delete Mail and presses OK.
void TestTransportActions::quittingShowsTheDialog()
{
    Office office;
    QVERIFY(office.ready);
    bool shown = false;
    // ShutDown blocks while the modal dialog is open, so the click is scheduled beforehand and
    // runs inside the dialog's event loop. Visibility is stored before the click dismisses the
    // dialog, and is verified outside, as a QVERIFY here would leave only the lambda.
    QTimer::singleShot(100, [&] {
        FrmASFdelete& dialog = frmASFdelete(*office.t);
        shown = dialog.isVisible();
        dialog.cmdOK()->click();
    });
    try {
        ShutDown(*office.t);
    } catch (const ProgramEnded& ended) {
        QCOMPARE(ended.code, 0);
    }
    QVERIFY(shown);
    compareArrived(office, "ASF: clip.asf\r\nWho: 42\r\nSeq: 7\r\nDEL: YES\r\n\r\n");
    QVERIFY(!QFile::exists(office.t->message.gMailPath));
}

QTEST_MAIN(TestTransportActions)
#include "tst_transport_actions.moc"

// The Transport Complete dialog with scripted dialogs and a scripted batch file: its layout and
// load, the configuration check, and the three actions with their reports and the files they
// leave behind.

#include "config/ftp_config_panel.h"
#include "core/texts.h"
#include "platform/dialogs.h"
#include "platform/sound.h"
#include "platform/twips.h"
#include "postoffice/control_file.h"
#include "postoffice/frm_asf_delete.h"
#include "postoffice/ftp_transfer.h"
#include "postoffice/own_files.h"
#include "tests/support/post_office_support.h"
#include "ui/frm_audio_stream.h"

#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QtTest>

using namespace kestova;
using namespace kestova::test;

using Records = QList<std::pair<QByteArray, QByteArray>>;
using Sounds = QList<QPair<QString, SoundFlags>>;
// Lets Records be a test data column. The alias is needed here, since the comma inside the pair's
// template arguments would split the macro's argument.
Q_DECLARE_METATYPE(Records)

namespace {

// The message most tests start from; they vary it with without() and with(). Later checks rely on
// its parts: WHO alice/42 gives "Who: 42" in the control file, and the last part of ASR gives the
// name clip.asf.
const Records Mail { { "WHO", "alice/42" }, { "SEQ", "7" },
    { "ASR", "ftp://po.example/mailhost/clip.asf" }, { "CANDOWNLOAD", "True" },
    { "DAYSTOKEEP", "14" }, { "HOSTNAME", "po.example" }, { "LOGINNAME", "postman" },
    { "PASSWORD", "s3cr3t" }, { "MAILHOST", "mailhost" } };

// Works on a copy, so the shared Mail list stays as it is. Every record of that name goes; a name
// that is not there changes nothing.
Records without(Records records, const QByteArray& name)
{
    records.removeIf([&](const auto& record) { return record.first == name; });
    return records;
}

// Removes first and then appends, so exactly one record of the name is left, at the end of the
// list. An empty value keeps the record present, unlike without().
Records with(Records records, const QByteArray& name, const QByteArray& value)
{
    records = without(records, name);
    records.append({ name, value });
    return records;
}

ShownMessage failure(const QString& text, const QString& title)
{
    return { text, MB_EXCLAMATION, title };
}

void compareMessages(const QList<ShownMessage>& actual, const QList<ShownMessage>& expected)
{
    // The sizes are compared first because a failed QCOMPARE returns from this helper, so the loop
    // cannot index past the end of the shorter list.
    QCOMPARE(actual.size(), expected.size());
    for (qsizetype i = 0; i < actual.size(); ++i) {
        QCOMPARE(actual[i].text, expected[i].text);
        QCOMPARE(actual[i].style, expected[i].style);
        QCOMPARE(actual[i].title, expected[i].title);
    }
}

// Records the banner line at each start of the batch file, then runs `batch`.
ScriptedProcessRunner::Batch noting(
    PostOfficeRun& t, QStringList& banners, ScriptedProcessRunner::Batch batch)
{
    // The batch is captured by value, but the run and the banner list by reference, so both must
    // outlive the process runner's use of the returned function. The banner is read before the
    // batch runs, so it shows what stands there as the transfer starts.
    return [&t, &banners, batch](const QString& script, const QString& transcript) {
        banners << frmAudioStream(t->windows()).Label1()->text();
        batch(script, transcript);
    };
}

QStringList hiddenFiles(const QString& dir)
{
    // Names that begin with a dot count as hidden on Unix, and entryList() leaves them out unless
    // QDir::Hidden is given; without it the tests for left-over files would pass whatever was
    // there.
    return QDir(dir).entryList({ QStringLiteral(".kestova-*") }, QDir::Files | QDir::Hidden);
}

} // namespace

class TestTransportDialog : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void layout_data();
    void layout();
    void load_data();
    void load();
    void optionsSetTheSelection();
    void invalidConfigurationOpensThePanel_data();
    void invalidConfigurationOpensThePanel();
    void validConfigurationAsksNothing();
    void escapeDoesNotCloseTheDialog();

    void deleteAction_data();
    void deleteAction();
    void saveAction_data();
    void saveAction();
    void downloadCancelled();
    void downloadThenDelete_data();
    void downloadThenDelete();
    void failedDownloadChangesNothing();
    void downloadWhoseDeleteFails();
    void failureOutsideATransferIsReported();
};

void TestTransportDialog::layout_data()
{
    QTest::addColumn<QString>("name");
    // Each rectangle is left, top, width and height at 15 twips to the pixel: Image1 at 270, 75
    // with 480 by 480 is 18, 5 with 32 by 32 pixels. All values are whole pixels, so the
    // comparison needs no rounding.
    QTest::addColumn<QRectF>("twips");
    QTest::newRow("Image1") << "Image1" << QRectF(270, 75, 480, 480);
    QTest::newRow("hiden") << "hiden" << QRectF(795, 0, 135, 165);
    QTest::newRow("Label2") << "Label2" << QRectF(900, 150, 3795, 420);
    QTest::newRow("optSelect(0)") << "optSelect(0)" << QRectF(900, 630, 3795, 450);
    QTest::newRow("optSelect(1)") << "optSelect(1)" << QRectF(900, 1080, 3795, 450);
    QTest::newRow("optSelect(2)") << "optSelect(2)" << QRectF(900, 1530, 3795, 450);
    QTest::newRow("cmdOK") << "cmdOK" << QRectF(2400, 1965, 975, 315);
    QTest::newRow("fraFTPHost") << "fraFTPHost" << QRectF(195, 0, 5430, 2670);
    QTest::newRow("txtFTPHost") << "txtFTPHost" << QRectF(1560, 300, 3495, 315);
    QTest::newRow("txtFTPPassword") << "txtFTPPassword" << QRectF(1560, 1020, 3495, 315);
    QTest::newRow("Label3") << "Label3" << QRectF(120, 720, 1335, 255);
    QTest::newRow("cmd(1)") << "cmd(1)" << QRectF(3570, 1830, 975, 315);
}

void TestTransportDialog::layout()
{
    QFETCH(QString, name);
    QFETCH(QRectF, twips);
    PostOfficeRun t;
    t.openMessage(Mail);
    FrmASFdelete& dialog = frmASFdelete(*t);
    // The face inside the dialog's own border and caption has the design size; the window
    // manager draws no frame, and so no button, round it.
    QCOMPARE(QSizeF(twWidth(dialog.form()), twHeight(dialog.form())), QSizeF(5865, 2610));
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Kestova Mail Transport Complete"));
    QVERIFY(dialog.windowFlags() & Qt::FramelessWindowHint);
    auto* control = dialog.findChild<QWidget*>(name);
    QVERIFY(control);
    QCOMPARE(control->accessibleDescription(), name);
    QCOMPARE(QRectF(twLeft(control), twTop(control), twWidth(control), twHeight(control)), twips);
}

void TestTransportDialog::load_data()
{
    QTest::addColumn<Records>("records");
    QTest::addColumn<bool>("download");
    QTest::addColumn<QString>("saveCaption");
    QTest::newRow("True, 14 days") << Mail << true << "&Save the Kestova Mail for 14 days.";
    // Without DAYSTOKEEP the caption falls back to 3 days.
    QTest::newRow("no CANDOWNLOAD, no DAYSTOKEEP") << without(without(Mail, "CANDOWNLOAD"),
        "DAYSTOKEEP") << false << "&Save the Kestova Mail for 3 days.";
    // CANDOWNLOAD is compared exactly: only "True" offers the download. Another case or a trailing
    // blank counts as no, just as a missing record does.
    QTest::newRow("true") << with(Mail, "CANDOWNLOAD", "true") << false
                          << "&Save the Kestova Mail for 14 days.";
    QTest::newRow("TRUE") << with(Mail, "CANDOWNLOAD", "TRUE") << false
                          << "&Save the Kestova Mail for 14 days.";
    QTest::newRow("True with a blank")
        << with(Mail, "CANDOWNLOAD", "True ") << false << "&Save the Kestova Mail for 14 days.";
    // The days are text, not a number: " 7 or so" goes into the caption with its leading blank,
    // which makes two blanks after "for".
    QTest::newRow("days unchanged") << with(Mail, "DAYSTOKEEP", " 7 or so") << true
                                    << "&Save the Kestova Mail for  7 or so days.";
}

void TestTransportDialog::load()
{
    QFETCH(Records, records);
    QFETCH(bool, download);
    QFETCH(QString, saveCaption);
    PostOfficeRun t;
    t.openMessage(records);
    t.registry->values[QStringLiteral("FTP Host Access Password")] = QStringLiteral("ACCESS");
    FrmASFdelete& dialog = frmASFdelete(*t);

    // This test does not show the dialog, so isVisible() would be false for every control;
    // isHidden() tells whether the option itself was hidden.
    QCOMPARE(!dialog.optSelect(2)->isHidden(), download);
    QCOMPARE(dialog.optSelect(1)->text(), saveCaption);
    QCOMPARE(dialog.optSelect(0)->text(), QStringLiteral("&Delete Mail."));
    QCOMPARE(dialog.optSelect(2)->text(), QStringLiteral("&Download then delete."));
    QVERIFY(dialog.optSelect(0)->isChecked());
    QCOMPARE(dialog.selectedOption(), 0);
    QCOMPARE(dialog.findChild<QLabel*>(QStringLiteral("Label2"))->text(),
        QStringLiteral("You have viewed a Kestova Mail message.  Please select one of the "
                       "following:"));
    const QSizeF screen = screenSizeTwips();
    // Centred, then rounded to a whole pixel. On a screen 19200 twips wide, a dialog of 5865 has
    // 6667.5 on its left, which is 444.5 pixels; that rounds to 445, or 6675 twips.
    QCOMPARE(twLeft(&dialog), std::round((screen.width() - twWidth(&dialog)) / 2 / 15) * 15);

    FraFTPHost* panel = dialog.fraFTPHost();
    QVERIFY(panel->isHidden());
    QCOMPARE(dialog.ftpConfig().AccessPassword, QStringLiteral("ACCESS"));
    QCOMPARE(panel->txtFTPHost()->text(), QStringLiteral("po.example"));
    QCOMPARE(panel->txtFTPLogin()->text(), QStringLiteral("postman"));
    QCOMPARE(panel->txtFTPPassword()->text(), QStringLiteral("s3cr3t"));
    QCOMPARE(panel->txtFTPMailHost()->text(), QStringLiteral("mailhost"));
    for (QLineEdit* box : { panel->txtFTPHost(), panel->txtFTPLogin(), panel->txtFTPPassword(),
             panel->txtFTPMailHost() })
        QVERIFY(!box->isEnabled());
}

void TestTransportDialog::optionsSetTheSelection()
{
    PostOfficeRun t;
    t.openMessage(Mail);
    FrmASFdelete& dialog = frmASFdelete(*t);
    // Option 0 is selected at load, so the walk begins with 2 to make every click a change.
    for (int option : { 2, 1, 0, 2 }) {
        dialog.optSelect(option)->click();
        QCOMPARE(dialog.selectedOption(), option);
    }
}

void TestTransportDialog::invalidConfigurationOpensThePanel_data()
{
    QTest::addColumn<Records>("records");
    QTest::newRow("empty login") << with(Mail, "LOGINNAME", "");
    // Blanks alone count as no host, while blanks around a real one are accepted, as
    // validConfigurationAsksNothing shows.
    QTest::newRow("host of spaces") << with(Mail, "HOSTNAME", "   ");
    QTest::newRow("empty password") << with(Mail, "PASSWORD", "");
    QTest::newRow("empty store") << without(Mail, "MAILHOST");
}

void TestTransportDialog::invalidConfigurationOpensThePanel()
{
    QFETCH(Records, records);
    PostOfficeRun t;
    t.openMessage(records);
    FrmASFdelete& dialog = frmASFdelete(*t);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QTRY_COMPARE(t.dialogs->messages.size(), 1);
    compareMessages(t.dialogs->messages,
        { failure(QStringLiteral("Your Configuration is invalid.  Click OK to update the "
                                 "Configuration."),
            QStringLiteral("Kestova Mail Player")) });
    QCOMPARE(t.sound->played, (Sounds { { t->gErrorSound, SND_ASYNC } }));
    QVERIFY(t.dialogs->prompts.isEmpty());
    FraFTPHost* panel = dialog.fraFTPHost();
    QVERIFY(panel->isVisible());
    QVERIFY(panel->txtFTPHost()->isEnabled());
    QVERIFY(panel->txtFTPLogin()->isEnabled());
    QVERIFY(panel->txtFTPPassword()->isEnabled());
    QVERIFY(!panel->txtFTPMailHost()->isEnabled());
    // hide() is used because the dialog refuses close(), as escapeDoesNotCloseTheDialog shows.
    dialog.hide();
}

void TestTransportDialog::validConfigurationAsksNothing()
{
    PostOfficeRun t;
    t.openMessage(with(Mail, "HOSTNAME", " po.example "));
    FrmASFdelete& dialog = frmASFdelete(*t);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    // Nothing signals that a message will not come, so the test gives queued work 50 ms to run
    // before it looks.
    QTest::qWait(50);
    QVERIFY(t.dialogs->messages.isEmpty());
    QVERIFY(t.sound->played.isEmpty());
    QVERIFY(dialog.fraFTPHost()->isHidden());
    dialog.hide();
}

void TestTransportDialog::escapeDoesNotCloseTheDialog()
{
    PostOfficeRun t;
    t.openMessage(Mail);
    FrmASFdelete& dialog = frmASFdelete(*t);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QTest::keyClick(&dialog, Qt::Key_Escape);
    QVERIFY(dialog.isVisible());
    dialog.close();
    QVERIFY(dialog.isVisible());
    dialog.hide();
}

void TestTransportDialog::deleteAction_data()
{
    QTest::addColumn<QByteArray>("transcript");
    QTest::addColumn<bool>("sent");
    QTest::newRow("sent") << successTranscript() << true;
    QTest::newRow("refused") << transcriptWith("Login failed.") << false;
}

void TestTransportDialog::deleteAction()
{
    QFETCH(QByteArray, transcript);
    QFETCH(bool, sent);
    PostOfficeRun t;
    t.openMessage(Mail);
    // A fixed random value makes the remote file name in the script below predictable, so that it
    // can be compared as a literal.
    t.clock->randoms = { 0.5 };
    t.process->batches.push_back(writesTranscript(transcript));
    // True in both rows: the return value does not tell whether the transfer went through. A
    // cancelled download is the case that returns false.
    QVERIFY(pressOK(*t, 0));

    // The mail file is gone in the refused row as well, so the local delete does not depend on the
    // post office's answer.
    QVERIFY(!QFile::exists(t->message.gMailPath));
    QCOMPARE(readAll(ControlFilePath(*t)),
        QByteArray("ASF: clip.asf\r\nWho: 42\r\nSeq: 7\r\nDEL: YES\r\n\r\n"));
    QCOMPARE(t.process->starts.size(), 1);
    // The script enters the mail host's folder, sets the local folder, enters kt1 and sends the
    // control file under a new name. The order matters, as each cd works from the folder before.
    QVERIFY(t.process->starts[0].script.contains("cd mailhost\r\nlcd " + t.dir().toUtf8()
        + "\r\ncd kt1\r\nsend \"" + ControlFilePath(*t).toUtf8() + "\" 261220060509N.KT1\r\n"));
    QVERIFY(frmAudioStream(t->windows()).bannerMode());
    QVERIFY(!frmAudioStream(t->windows()).timer1()->isActive());
    if (sent) {
        QCOMPARE(t.sound->played,
            (Sounds { { t->gDoneSound, SND_ASYNC }, { t->gDoneSound, SND_ASYNC } }));
        QVERIFY(t.dialogs->messages.isEmpty());
    } else {
        QCOMPARE(t.sound->played,
            (Sounds { { t->gErrorSound, SND_ASYNC }, { t->gErrorSound, SND_ASYNC } }));
        // Two reports in this order: the transfer's own, which names the transcript Zorvel.r, then
        // the action's. The second title has two blanks after "Kestova", where the download tests
        // expect one.
        compareMessages(t.dialogs->messages,
            { failure(FtpErrorMessage(FtpLoginFailed, t.file(QStringLiteral("Zorvel.r"))),
                  QStringLiteral("Kestova Mail")),
                failure(QStringLiteral("Failed to delete mail file"),
                    QStringLiteral("Kestova  Mail Player")) });
    }
}

void TestTransportDialog::saveAction_data()
{
    deleteAction_data();
}

void TestTransportDialog::saveAction()
{
    QFETCH(QByteArray, transcript);
    QFETCH(bool, sent);
    PostOfficeRun t;
    // With no SEQ record the control file carries "Seq: 0".
    t.openMessage(without(Mail, "SEQ"));
    // The exact comparison below would show any text of the old file that was kept or appended to.
    writeAll(ControlFilePath(*t), "an old control file");
    t.process->batches.push_back(writesTranscript(transcript));
    QVERIFY(pressOK(*t, 1));

    QVERIFY(QFile::exists(t->message.gMailPath));
    QCOMPARE(readAll(ControlFilePath(*t)),
        QByteArray("ASF: clip.asf\r\nWho: 42\r\nSeq: 0\r\nDEL: NO\r\n\r\n"));
    QCOMPARE(t.process->starts.size(), 1);
    if (sent) {
        QVERIFY(t.dialogs->messages.isEmpty());
        QCOMPARE(t.sound->played.size(), 2);
    } else {
        compareMessages(t.dialogs->messages,
            { failure(FtpErrorMessage(FtpLoginFailed, t.file(QStringLiteral("Zorvel.r"))),
                  QStringLiteral("Kestova Mail")),
                failure(QStringLiteral("Failed to Save mail file"),
                    QStringLiteral("Kestova  Mail Player")) });
    }
}

void TestTransportDialog::downloadCancelled()
{
    PostOfficeRun t;
    t.openMessage(Mail);
    QPointer<FrmASFdelete> dialog = &frmASFdelete(*t);
    // No answer is scripted for the save prompt, which stands for the user cancelling it.
    QVERIFY(!pressOK(*t, 2));
    QCOMPARE(t.dialogs->saveRequests,
        (QList<QPair<QString, QString>> { { DownloadFolder(), QStringLiteral("clip.asf") } }));
    QVERIFY(t.process->starts.isEmpty());
    QVERIFY(QFile::exists(t->message.gMailPath));
    QVERIFY(!QFile::exists(ControlFilePath(*t)));
    QVERIFY(t.sound->played.isEmpty());
    QVERIFY(dialog->isHidden());
}

void TestTransportDialog::downloadThenDelete_data()
{
    QTest::addColumn<bool>("targetExists");
    QTest::newRow("new file") << false;
    QTest::newRow("replaces a file") << true;
}

void TestTransportDialog::downloadThenDelete()
{
    QFETCH(bool, targetExists);
    PostOfficeRun t;
    t.openMessage(Mail);
    const QString target = t.root.filePath(QStringLiteral("my clip.asf"));
    // The old file is longer than the 8 bytes that arrive, so a write over its start would leave a
    // tail and fail the comparison.
    if (targetExists)
        writeAll(target, "an older, longer file of the user");
    t.dialogs->saveAnswers.push_back(target);
    QStringList banners;
    t.process->batches.push_back(noting(t, banners, receives("the clip")));
    t.process->batches.push_back(noting(t, banners, writesTranscript(successTranscript())));
    QVERIFY(pressOK(*t, 2));

    QCOMPARE(readAll(target), QByteArray("the clip"));
    QVERIFY(hiddenFiles(t.root.path()).isEmpty());
    QCOMPARE(t.process->starts.size(), 2);
    QVERIFY(t.process->starts[0].script.contains("recv \"clip.asf\" \""));
    QVERIFY(t.process->starts[1].script.contains("send \""));
    QCOMPARE(banners.size(), 2);
    QVERIFY(banners[0].contains(QStringLiteral("Downloading file")));
    QVERIFY(banners[1].contains(QStringLiteral("Deleting file")));
    QVERIFY(!QFile::exists(t->message.gMailPath));
    QVERIFY(!QFile::exists(ControlFilePath(*t)));
    QVERIFY(t.dialogs->messages.isEmpty());
    QCOMPARE(t.sound->played, Sounds(3, { t->gDoneSound, SND_ASYNC }));
}

void TestTransportDialog::failedDownloadChangesNothing()
{
    PostOfficeRun t;
    t.openMessage(Mail);
    const QString target = t.root.filePath(QStringLiteral("clip.asf"));
    writeAll(target, "the user's own file");
    t.dialogs->saveAnswers.push_back(target);
    // The client has begun to write the file when the transfer breaks off.
    t.process->batches.push_back([](const QString& script, const QString& transcript) {
        // receives() returns a batch, called here with the same arguments. The transcript is
        // written after it, so that the failure is what the dialog reads, whatever receives() put
        // there.
        receives("half a cl")(script, transcript);
        writeAll(transcript, transcriptWith("550 No such file.\nFile not found."));
    });
    QVERIFY(pressOK(*t, 2));

    QCOMPARE(readAll(target), QByteArray("the user's own file"));
    QVERIFY(hiddenFiles(t.root.path()).isEmpty());
    // Only the download ran: a failed one stops the sequence before the mail is deleted or a
    // control file is sent.
    QCOMPARE(t.process->starts.size(), 1);
    QVERIFY(QFile::exists(t->message.gMailPath));
    QVERIFY(!QFile::exists(ControlFilePath(*t)));
    // The download's transcript is Zorvel.r1; the control file's transfer uses Zorvel.r.
    compareMessages(t.dialogs->messages,
        { failure(FtpErrorMessage(FtpFileNotFound, t.file(QStringLiteral("Zorvel.r1"))),
              QStringLiteral("Kestova Mail")),
            failure(QStringLiteral("Failed to download file"),
                QStringLiteral("Kestova Mail Player")) });
    QCOMPARE(t.sound->played, Sounds(2, { t->gErrorSound, SND_ASYNC }));
}

void TestTransportDialog::downloadWhoseDeleteFails()
{
    PostOfficeRun t;
    t.openMessage(Mail);
    t.dialogs->saveAnswers.push_back(t.root.filePath(QStringLiteral("clip.asf")));
    t.process->batches.push_back(receives("the clip"));
    t.process->batches.push_back(writesTranscript(transcriptWith("Not connected.")));
    QVERIFY(pressOK(*t, 2));

    // By now the download is done, so the mail file goes and no control file is left, though the
    // post office was not told of the delete.
    QVERIFY(!QFile::exists(t->message.gMailPath));
    QVERIFY(!QFile::exists(ControlFilePath(*t)));
    compareMessages(t.dialogs->messages,
        { failure(FtpErrorMessage(FtpNotAvailable, t.file(QStringLiteral("Zorvel.r"))),
              QStringLiteral("Kestova Mail")),
            failure(QStringLiteral("Failed to delete mail file"),
                QStringLiteral("Kestova Mail Player")) });
}

void TestTransportDialog::failureOutsideATransferIsReported()
{
    PostOfficeRun t;
    t.openMessage(Mail);
    // A directory that is not empty now stands at the control file's path, so the file can be
    // neither opened for writing nor put in its place.
    QVERIFY(QDir().mkpath(ControlFilePath(*t) + QStringLiteral("/in the way")));
    QVERIFY(pressOK(*t, 0));
    QVERIFY(!QFile::exists(t->message.gMailPath));
    QVERIFY(t.process->starts.isEmpty());
    QCOMPARE(t.dialogs->messages.size(), 1);
    // An empty reason gives just the fixed opening of the message; the reason after it depends on
    // the system and is left open.
    QVERIFY(t.dialogs->messages[0].text.startsWith(ApplicationErrorMessage(QString())));
    // One error sound, where a failed transfer gives two, because no transfer was started.
    QCOMPARE(t.sound->played, (Sounds { { t->gErrorSound, SND_ASYNC } }));
}

QTEST_MAIN(TestTransportDialog)
#include "tst_transport_dialog.moc"

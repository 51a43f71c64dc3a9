// A download that a signal interrupts: the Transport Complete dialog's Download action with the
// real batch file and the real process runner, wired as the program wires them. Started by the
// hostile-messages test, which sends the signal once the download is under way.
//
//     integration_interrupt_case HOST USER PASSWORD MAILHOST CLIP
//
// Prints "program DIR" and "downloads DIR" on lines of their own before the download starts;
// the program ends by the signal (or, should the transfer end first, with status 1).

#include "core/run.h"
#include "platform/process_runner.h"
#include "postoffice/frm_asf_delete.h"
#include "tests/support/post_office_support.h"

#include <QApplication>
#include <QDir>
#include <QPushButton>
#include <QRadioButton>

#include <cstdio>

using namespace kestova;
using namespace kestova::test;

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    const QStringList args = QApplication::arguments();
    if (args.size() != 6)
        return 2;
    PostOfficeRun t;
    t.useRealBatchFile();
    t->services().process = std::make_unique<QtProcessRunner>(
        [&t](int signalNumber) { t->endInterrupted(signalNumber); });
    const QString downloads = t.root.filePath(QStringLiteral("downloads"));
    QDir().mkpath(downloads);
    t.openMessage({ { "ASR", ("ftp://127.0.0.1/" + args[4] + '/' + args[5]).toUtf8() },
        { "WHO", "alice/42" }, { "CANDOWNLOAD", "True" }, { "HOSTNAME", args[1].toUtf8() },
        { "LOGINNAME", args[2].toUtf8() }, { "PASSWORD", args[3].toUtf8() },
        { "MAILHOST", args[4].toUtf8() } });
    t.dialogs->saveAnswers.push_back(downloads + QLatin1Char('/') + args[5]);
    std::printf("program %s\ndownloads %s\n", qPrintable(t.dir()), qPrintable(downloads));
    std::fflush(stdout);

    FrmASFdelete& dialog = frmASFdelete(*t);
    dialog.optSelect(2)->click();
    dialog.cmdOK()->click();
    return 1;
}

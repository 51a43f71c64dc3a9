// Messages from strangers whose records hold shell syntax, quotation marks, line breaks, path
// parts, raw bytes and very long values, carried through the Transport Complete dialog's actions
// with the real batch file, curl and the test Post Office. No value may run a command, split a
// script line, write outside the program folder or turn the Save As proposal into a path. Download
// folders whose names hold quotation marks, backslashes, spaces and 8-bit text get the clip at
// exactly the path chosen.

#include "app/startup.h"
#include "mail/mail_file.h"
#include "platform/codepage.h"
#include "platform/dialogs.h"
#include "platform/process_runner.h"
#include "postoffice/control_file.h"
#include "postoffice/frm_asf_delete.h"
#include "postoffice/ftp_transfer.h"
#include "tests/support/post_office_support.h"

#include <QDir>
#include <QDirIterator>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QtTest>

#include <net/if.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

using namespace kestova;
using namespace kestova::test;

namespace {

enum Option { Delete = 0, Save = 1, Download = 2 };

const QByteArray ClipBytes("a short clip for the hostile messages\r\n");

// A value that runs a command wherever a shell or an FTP client's "!" and "|" would get hold of
// it creates a file of this name in the folder it runs in.
const QString Canary = QStringLiteral("canary");

struct Payload {
    const char* name;
    QByteArray bytes;
    // As the clip's name (the ASR record's last part) it reaches the Post Office literally, so
    // the clip that the test Post Office holds under that name downloads. (A name that holds a
    // control character or is too long never reaches the client.)
    bool downloads;
};

QByteArray allBytes()
{
    QByteArray bytes;
    for (int byte = 1; byte < 256; ++byte)
        bytes += static_cast<char>(byte);
    return bytes;
}

// 32 KB of commands: wherever a reader cuts the line, what follows starts a command.
QByteArray longValue()
{
    const QByteArray piece("!touch canary\n|touch canary;$(touch canary)`touch canary`");
    return piece.repeated(32768 / piece.size() + 1).left(32768);
}

const QList<Payload>& payloads()
{
    static const QList<Payload> list {
        { "command substitution", "$(touch canary)", true },
        { "backticks", "`touch canary`", true },
        { "shell separators", "x; touch canary && touch canary || touch canary &", false },
        { "double quotes", "\"; touch canary; \"", true },
        { "single quotes", "'; touch canary; '", true },
        { "CR LF then a shell escape", "x\r\n!touch canary", false },
        { "LF then a pipe", "x\n|touch canary", false },
        { "leading bang", "!touch canary", true },
        { "leading pipe", "|touch canary", false },
        { "quoted pipe", "\"|touch canary", false },
        { "escaped pipe", "\\|touch canary", false },
        { "trailing backslash", "clip\\", true },
        { "backslash before a quote", "a\\\" \"|touch canary", false },
        { "parent folders", "../../../escaped.asf", true },
        { "dot dot", "..", false },
        { "binary bytes", allBytes(), false },
        { "NUL bytes", QByteArray("x") + '\0' + "!touch canary" + '\0' + "|touch canary", false },
        { "CP1252 text",
            QByteArray("Gr\xFC\xDF"
                       "e \x96 \x93Kestova\x94 \x80"
                       "5 \xA9.asf"),
            false },
        { "32 KB", longValue(), false },
    };
    return list;
}

// What the test Post Office must hold for a clip name to download: the name as the program asks
// for it, without quotation marks.
QString requestedName(const QByteArray& value)
{
    QByteArray name = AfterLastSlash(value);
    return QString::fromLatin1(name.replace('"', QByteArray()));
}

// Whether a value can stand in a script line: no control character, and short enough.
bool fitsAScript(const QByteArray& value)
{
    return value.size() < LongestScriptLine - 10
        && std::none_of(value.begin(), value.end(), [](char c) {
               return static_cast<unsigned char>(c) < 0x20 || c == '\x7f';
           });
}

// Answers every dialog as a user who accepts what is proposed: the Save As dialog with the
// proposed name in the downloads folder.
class AcceptingDialogs final : public Dialogs {
public:
    explicit AcceptingDialogs(QString downloads)
        : m_downloads(std::move(downloads))
    {
    }
    void msgBox(const QString& text, int, const QString&) override { messages << text; }
    QString inputBox(const QString&, const QString&, bool) override { return {}; }
    std::optional<QString> openFile(const QString&) override { return std::nullopt; }
    std::optional<QString> saveFile(const QString&, const QString& fileName) override
    {
        proposals << fileName;
        target = m_downloads + QLatin1Char('/')
            + (fileName.isEmpty() ? QStringLiteral("typed.asf") : fileName);
        return target;
    }
    QAction* popupMenu(QMenu*, const QPoint&) override { return nullptr; }

    QStringList messages;
    QStringList proposals;
    QString target;

private:
    QString m_downloads;
};

// The real process runner, keeping a copy of each script and of the control file at each start.
class RecordingRunner final : public ProcessRunner {
public:
    explicit RecordingRunner(QString controlFile)
        : m_controlFile(std::move(controlFile))
    {
    }
    std::unique_ptr<RunningProcess> start(const QString& program, const QStringList& args,
        int showWindow, const QStringList& environment) override
    {
        const bool send = args.value(0).endsWith(QLatin1String("Zorvel.s"));
        scripts.append({ send, readAll(args.value(0)) });
        if (send)
            controlFiles << readAll(m_controlFile);
        return m_real.start(program, args, showWindow, environment);
    }

    QList<QPair<bool, QByteArray>> scripts;
    QList<QByteArray> controlFiles;

private:
    QString m_controlFile;
    QtProcessRunner m_real;
};

// The lines of a text in which every line ends in CR LF; a CR or LF anywhere else is a line
// broken apart, and gives no lines at all.
QList<QByteArray> crlfLines(const QByteArray& text)
{
    QList<QByteArray> lines = text.split('\n');
    if (lines.takeLast() != QByteArray())
        return {};
    for (QByteArray& line : lines) {
        if (!line.endsWith('\r'))
            return {};
        line.chop(1);
        if (line.contains('\r'))
            return {};
    }
    return lines;
}

// How each line of a script starts; a null entry is free text (the login and the password),
// an empty one an empty line.
QList<QByteArray> scriptShape(bool send)
{
    QList<QByteArray> shape { "open ", {}, {}, "binary", "cd ", "lcd " };
    if (send)
        shape << "cd kt1"
              << "send \"";
    else
        shape << "recv \"";
    return shape << "quit"
                 << "";
}

bool hasShape(const QList<QByteArray>& lines, const QList<QByteArray>& shape)
{
    if (lines.size() != shape.size())
        return false;
    for (int i = 0; i < lines.size(); ++i) {
        const bool fits = shape[i].isNull()
            || (shape[i].isEmpty() ? lines[i].isEmpty() : lines[i].startsWith(shape[i]));
        if (!fits)
            return false;
    }
    return true;
}

// Every path under `root`, folders and hidden files included.
QSet<QString> tree(const QString& root)
{
    QSet<QString> paths;
    QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
        QDirIterator::Subdirectories);
    while (it.hasNext())
        paths << it.next();
    return paths;
}

// A network namespace of its own with only loopback, for this process and every process it
// starts: host names made of hostile values are looked up without a query leaving the machine.
bool isolateNetwork()
{
    if (unshare(CLONE_NEWNET) != 0)
        return false;
    const int probe = socket(AF_INET, SOCK_DGRAM, 0);
    ifreq request {};
    std::strncpy(request.ifr_name, "lo", IFNAMSIZ - 1);
    bool up = ioctl(probe, SIOCGIFFLAGS, &request) == 0;
    request.ifr_flags = static_cast<short>(request.ifr_flags | IFF_UP);
    up = up && ioctl(probe, SIOCSIFFLAGS, &request) == 0;
    close(probe);
    return up;
}

} // namespace

class TestHostileMessages : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void transaction_data();
    void transaction();

private:
    QString base() const { return m_base->path(); }
    QMap<QByteArray, QByteArray> normalRecords() const;

    std::unique_ptr<QTemporaryDir> m_base;
    std::unique_ptr<TestPostOffice> m_office;
    bool m_isolated = false;
    int m_tried = 0;
    int m_succeeded = 0;
};

void TestHostileMessages::initTestCase()
{
    m_isolated = isolateNetwork();
    qInfo(m_isolated ? "host names are looked up in a network of loopback alone"
                     : "no network namespace here (needs root): host values keep a numeric host");
    // Every temporary folder of the test, the program folders and the Post Office's home lie
    // in one base folder, which is also the folder the batch file starts in.
    m_base = std::make_unique<QTemporaryDir>();
    QVERIFY(m_base->isValid());
    qputenv("TMPDIR", base().toUtf8());
    QVERIFY(QDir::setCurrent(base()));

    const QString clip = base() + QStringLiteral("/clip.asf");
    writeAll(clip, ClipBytes);
    TestPostOffice::Options options;
    options.clips << clip + QStringLiteral("=clip.asf");
    for (const Payload& payload : payloads()) {
        if (payload.downloads)
            options.clips << clip + QLatin1Char('=') + requestedName(payload.bytes);
    }
    m_office = std::make_unique<TestPostOffice>(options);
    QVERIFY(m_office->isRunning());
}

void TestHostileMessages::cleanupTestCase()
{
    m_office.reset();
    qInfo("hostile values tried: %d (%d transactions succeeded, the others ended in a numbered "
          "error); commands run: 0",
        m_tried, m_succeeded);
}

QMap<QByteArray, QByteArray> TestHostileMessages::normalRecords() const
{
    return {
        { "ASR",
            QStringLiteral("ftp://127.0.0.1:%1/mailhost/clip.asf").arg(m_office->port()).toUtf8() },
        { "WHO", "alice/42" },
        { "SEQ", "7" },
        { "CANDOWNLOAD", "True" },
        { "DAYSTOKEEP", "14" },
        { "HOSTNAME", m_office->host().toUtf8() },
        { "LOGINNAME", m_office->options.user.toUtf8() },
        { "PASSWORD", m_office->options.password.toUtf8() },
        { "MAILHOST", m_office->options.mailHost.toUtf8() },
    };
}

void TestHostileMessages::transaction_data()
{
    QTest::addColumn<QByteArray>("record");
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<int>("option");
    QTest::addColumn<bool>("succeeds");
    // The script that would carry the value is refused before the client runs.
    QTest::addColumn<bool>("refused");
    // The folder the clip is saved into, below the case's own temporary folder.
    QTest::addColumn<QString>("folder");

    // Where each record goes: the clip's name into the receive script, the Save As proposal and
    // the control file; sender and sequence into the control file; the days into a caption;
    // the access records into both scripts.
    const QList<QPair<QByteArray, QList<int>>> uses {
        { "ASR", { Delete, Download } },
        { "WHO", { Delete } },
        { "SEQ", { Delete } },
        { "DAYSTOKEEP", { Save } },
        { "HOSTNAME", { Delete, Download } },
        { "LOGINNAME", { Delete, Download } },
        { "PASSWORD", { Delete, Download } },
        { "MAILHOST", { Delete, Download } },
    };
    const char* const actions[] = { "Delete", "Save", "Download" };
    for (const auto& [record, options] : uses) {
        for (const int option : options) {
            for (const Payload& payload : payloads()) {
                // The control file takes any value; a hostile access record can only fail.
                const bool access = record != "ASR" && record != "WHO" && record != "SEQ"
                    && record != "DAYSTOKEEP";
                const bool succeeds = !access && (option != Download || payload.downloads);
                const bool scripted = access || (record == "ASR" && option == Download);
                const bool refused = scripted
                    && !fitsAScript(record == "ASR" ? AfterLastSlash(payload.bytes) : payload.bytes);
                QTest::addRow("%s %s: %s", record.constData(), actions[option], payload.name)
                    << record << payload.bytes << option << succeeds << refused
                    << QStringLiteral("downloads");
            }
        }
    }
    // The path chosen in the Save As dialog reaches the client whole.
    const char* const folders[] = { "pro\"g", "back\\slash\\", "with  spaces ", "Gr\u00fc\u00dfe \u20ac",
        "a\" \"b", "\"quoted\"" };
    for (const char* folder : folders)
        QTest::addRow("download into %s", folder)
            << QByteArray() << QByteArray() << int(Download) << true << false
            << QString::fromUtf8(folder);
}

void TestHostileMessages::transaction()
{
    QFETCH(QByteArray, record);
    QFETCH(QByteArray, value);
    QFETCH(int, option);
    QFETCH(bool, succeeds);
    QFETCH(bool, refused);
    QFETCH(QString, folder);

    PostOfficeRun t;
    const QString downloads = t.root.filePath(folder);
    QVERIFY(QDir().mkpath(downloads));
    t.useRealBatchFile();
    auto* dialogs = new AcceptingDialogs(downloads);
    t->services().dialogs.reset(dialogs);
    auto* runner = new RecordingRunner(ControlFilePath(*t));
    t->services().process.reset(runner);

    QMap<QByteArray, QByteArray> records = normalRecords();
    if (record.isEmpty())
        value = records["ASR"];
    if (record == "ASR")
        value = records[record].left(records[record].lastIndexOf('/') + 1) + value;
    if (record == "HOSTNAME" && !m_isolated)
        value = records[record] + value;
    records[record.isEmpty() ? QByteArray("ASR") : record] = value;
    QList<std::pair<QByteArray, QByteArray>> list;
    for (auto it = records.cbegin(); it != records.cend(); ++it)
        list.append({ it.key(), it.value() });
    t.openMessage(list);
    t->gMediaPath = t->gMailPath;
    IndexMailRecords(*t);
    for (const QString& name : QDir(m_office->kt1Dir()).entryList(QDir::Files))
        QFile::remove(m_office->kt1Dir() + QLatin1Char('/') + name);

    const QSet<QString> before = tree(base());
    QPointer<FrmASFdelete> dialog = &t->frmASFdelete();
    if (record == "DAYSTOKEEP")
        QCOMPARE(dialog->optSelect(Save)->text(), FrmASFdelete::SaveCaption(fromCodePage(value)));
    dialog->optSelect(option)->click();
    dialog->cmdOK()->click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(dialog.isNull());
    ++m_tried;

    // No command ran, wherever it would have run. A canary found is taken away, so that it
    // fails this case alone.
    QStringList canaries;
    for (const QString& path : tree(base())) {
        if (QFileInfo(path).fileName() == Canary && QFile::remove(path))
            canaries << path;
    }
    QVERIFY2(canaries.isEmpty(), qPrintable(canaries.join(QLatin1Char(' '))));

    // Every script and the control file keep their lines, each in its place; a value unfit for a
    // script line stops the transfer before any script is written.
    QCOMPARE(runner->scripts.isEmpty(), refused);
    for (const auto& [send, script] : runner->scripts)
        QVERIFY2(hasShape(crlfLines(script), scriptShape(send)), script.left(300).constData());
    for (const QByteArray& control : runner->controlFiles) {
        const QList<QByteArray> lines = crlfLines(control);
        QVERIFY2(hasShape(lines, { "ASF: ", "Who: ", "Seq: ", "DEL: ", "" }),
            control.left(300).constData());
    }

    // Nothing was written on this side but working files and the chosen target, and on the Post
    // Office's side nothing but a control file in kt1: a refused "cd" stops the client.
    for (const QString& path : tree(base()) - before) {
        const bool allowed = path.startsWith(t.dir() + QLatin1Char('/')) || path == dialogs->target
            || path.startsWith(m_office->kt1Dir() + QLatin1Char('/'));
        QVERIFY2(allowed, qPrintable(path));
    }

    // The proposal is a name for a file in the folder the dialog opens.
    for (const QString& proposal : dialogs->proposals) {
        QVERIFY2(!proposal.contains(QLatin1Char('/')) && proposal != QLatin1String(".")
                && proposal != QLatin1String(".."),
            qPrintable(proposal));
        for (const QChar c : proposal)
            QVERIFY2(c.category() != QChar::Other_Control, qPrintable(proposal));
    }

    // A success leaves no message; a failure shows the numbered message, then the action's own.
    if (succeeds) {
        QCOMPARE(dialogs->messages, QStringList());
        ++m_succeeded;
    } else {
        QCOMPARE(dialogs->messages.size(), 2);
        QVERIFY2(dialogs->messages[0].contains(QLatin1String(" and report error #")),
            qPrintable(dialogs->messages[0]));
    }
    if (succeeds && option == Download)
        QCOMPARE(readAll(dialogs->target), ClipBytes);
    if (succeeds)
        QCOMPARE(QDir(m_office->kt1Dir()).entryList(QDir::Files).size(), 1);
}

QTEST_MAIN(TestHostileMessages)
#include "tst_hostile_messages.moc"

// Messages from strangers whose records hold shell syntax, quotation marks, line breaks, path
// parts, raw bytes and very long values, carried through the Transport Complete dialog's actions
// with the real batch file, curl and the test Post Office. No value may run a command, split a
// script line, write outside the program folder or turn the Save As proposal into a path. Download
// folders whose names hold quotation marks, backslashes, spaces and 8-bit text get the clip at
// exactly the path chosen.
//
// Then the recipient's own side as a stranger would attack it: messages read by the real reader
// whose clip names smuggle further FTP commands (the Post Office logs every command it gets),
// links planted under the working files' names, a Save As answer naming the program's own
// files, shared folders for the working files and the lock, and signals during a transfer.

#include "build_settings.h"
#include "core/mail_index.h"
#include "mail/mail_file.h"
#include "platform/codepage.h"
#include "platform/dialogs.h"
#include "platform/errors.h"
#include "platform/process_runner.h"
#include "platform/qpro32.h"
#include "platform/single_instance.h"
#include "postoffice/control_file.h"
#include "postoffice/frm_asf_delete.h"
#include "postoffice/ftp_transfer.h"
#include "postoffice/own_files.h"
#include "tests/support/post_office_support.h"

#include <QDir>
#include <QDirIterator>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QtTest>

#include <net/if.h>
#include <pwd.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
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
        && std::none_of(value.begin(), value.end(),
            [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == '\x7f'; });
}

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


// The clips of the logging Post Office: the one messages name, the recipient's other clip that
// no command may touch, one named like the batch file, and one with the longest name allowed.
const QByteArray VictimBytes("the recipient's other clip\r\n");
const QByteArray LongestName = QByteArray(MaxClipNameBytes - 4, 'n') + ".asf";

// The commands a transfer script of the program means, for a clip named `clip`: logging in,
// the Post Office's folders, the data connection, and fetching exactly that clip or storing a
// control file under its 17-character name. Anything else (DELE, RNFR, SITE, a stray word) is
// a command that a value smuggled in.
bool intended(const QString& command, const QString& clip, const QString& mailHost)
{
    static const QSet<QString> plain { "USER", "PASS", "ACCT", "SYST", "FEAT", "OPTS", "TYPE",
        "MODE", "STRU", "PWD", "EPSV", "PASV", "EPRT", "PORT", "NOOP", "QUIT", "AUTH", "PBSZ",
        "PROT", "REST" };
    static const QRegularExpression remoteName(QStringLiteral("^[0-9]{12}[A-Z]\\.KT1$"));
    const QString verb = command.section(QLatin1Char(' '), 0, 0).toUpper();
    const QString argument = command.section(QLatin1Char(' '), 1);
    if (plain.contains(verb))
        return true;
    if (verb == QLatin1String("CWD"))
        return argument == mailHost || argument == QLatin1String("kt1")
            || argument == QLatin1String("/");
    if (verb == QLatin1String("RETR") || verb == QLatin1String("SIZE")
        || verb == QLatin1String("MDTM"))
        return argument == clip;
    if (verb == QLatin1String("STOR"))
        return remoteName.match(argument).hasMatch();
    return false;
}

// A message file as a sender's tool writes it: the records, scrambled.
void writeMessage(const QString& path, const QList<std::pair<QByteArray, QByteArray>>& records)
{
    writeAll(path, Encrypt2(FormatMailText(recordsOf(records)), QByteArray(build::MailFileKey)));
}

// What start-up makes of the run's message file: read by the real reader and indexed; false
// where the reader refuses it, which start-up reports as the corrupt file.
bool startOn(PostOfficeRun& t)
{
    const QString path = t.file(QStringLiteral("hello.ktw"));
    try {
        if (!ReadMailFile(path, t->message.gMailRecords))
            return false;
    } catch (const std::exception&) {
        return false;
    }
    t->message.gIsMail = true;
    t->media.gMediaOpened = true;
    bool catchesFailures = true;
    t->media.gMediaPath = IndexMailRecords(*t, path, catchesFailures);
    return true;
}

// Every process that `root` started, and those they started.
QList<pid_t> descendantsOf(pid_t root)
{
    QMultiMap<pid_t, pid_t> children;
    for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        const QByteArray stat = readAll(QStringLiteral("/proc/%1/stat").arg(entry));
        const QList<QByteArray> fields = stat.mid(stat.lastIndexOf(')') + 2).split(' ');
        if (fields.size() > 1)
            children.insert(fields[1].toInt(), entry.toInt());
    }
    QList<pid_t> found { root };
    for (qsizetype i = 0; i < found.size(); ++i)
        found += children.values(found[i]);
    found.removeFirst();
    return found;
}

bool alive(pid_t pid)
{
    const QByteArray stat = readAll(QStringLiteral("/proc/%1/stat").arg(pid));
    return !stat.isEmpty() && stat.mid(stat.lastIndexOf(')') + 2, 1) != "Z";
}

mode_t modeOf(const QString& path)
{
    struct stat info {};
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_mode & 07777 : 0;
}

} // namespace

class TestHostileMessages : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void cleanup();
    void transaction_data();
    void transaction();
    void smuggledCommands_data();
    void smuggledCommands();
    void oversizedMessage_data();
    void oversizedMessage();
    void plantedLinks_data();
    void plantedLinks();
    void saveAsRefusesOwnFiles_data();
    void saveAsRefusesOwnFiles();
    void downloadFollowsTheUmask_data();
    void downloadFollowsTheUmask();
    void workingFolder_data();
    void workingFolder();
    void lockFile_data();
    void lockFile();
    void signalDuringATransfer_data();
    void signalDuringATransfer();

private:
    QString base() const { return m_base->path(); }
    QMap<QByteArray, QByteArray> normalRecords() const;
    // A run with the real batch file on the logging Post Office, its home folder and its download
    // folder in the run's own temporary folder, and a message file (hello.ktw) naming `clip`.
    std::unique_ptr<PostOfficeRun> loggedRun(const QByteArray& clip);
    QList<std::pair<QByteArray, QByteArray>> loggedMessage(const QByteArray& clip) const;
    // The commands the logging Post Office received since the last call.
    QStringList newCommands();
    // Fails unless every command since the last call was meant for `clip` (and the clip was
    // fetched, or not, as `fetched` says), and the recipient's other clip is untouched.
    void verifyOnlyIntendedCommands(const QString& clip, bool fetched);

    std::unique_ptr<QTemporaryDir> m_base;
    std::unique_ptr<TestPostOffice> m_office;
    std::unique_ptr<TestPostOffice> m_logged;
    qsizetype m_logSeen = 0;
    // The environment that the cases change, as the test found it.
    QMap<QByteArray, QByteArray> m_environment;
    bool m_isolated = false;
    int m_tried = 0;
    int m_succeeded = 0;
};

void TestHostileMessages::initTestCase()
{
    for (const char* name : { "HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME" })
        m_environment.insert(name, qgetenv(name));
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

    TestPostOffice::Options logged;
    logged.commandLog = base() + QStringLiteral("/commands.log");
    for (const QString& name :
        { QStringLiteral("clip.asf"), QStringLiteral("zorvelftp.bat"), QString(LongestName) })
        logged.clips << clip + QLatin1Char('=') + name;
    const QString victim = base() + QStringLiteral("/victim.asf");
    writeAll(victim, VictimBytes);
    logged.clips << victim;
    m_logged = std::make_unique<TestPostOffice>(logged);
    QVERIFY(m_logged->isRunning());
}

std::unique_ptr<PostOfficeRun> TestHostileMessages::loggedRun(const QByteArray& clip)
{
    newCommands();
    auto t = std::make_unique<PostOfficeRun>();
    writeMessage(t->file(QStringLiteral("hello.ktw")), loggedMessage(clip));
    t->useRealBatchFile();
    const QString home = t->root.filePath(QStringLiteral("home"));
    QDir().mkpath(home + QStringLiteral("/Downloads"));
    qputenv("HOME", QFile::encodeName(home));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home + QStringLiteral("/.config")));
    return t;
}

QList<std::pair<QByteArray, QByteArray>> TestHostileMessages::loggedMessage(
    const QByteArray& clip) const
{
    const QString asr = QStringLiteral("ftp://127.0.0.1:%1/mailhost/").arg(m_logged->port());
    return { { "ASR", asr.toUtf8() + clip }, { "WHO", "alice/42" }, { "SEQ", "7" },
        { "CANDOWNLOAD", "True" }, { "HOSTNAME", m_logged->host().toUtf8() },
        { "LOGINNAME", m_logged->options.user.toUtf8() },
        { "PASSWORD", m_logged->options.password.toUtf8() },
        { "MAILHOST", m_logged->options.mailHost.toUtf8() } };
}

QStringList TestHostileMessages::newCommands()
{
    const QList<QByteArray> lines = readAll(m_logged->options.commandLog).split('\n');
    QStringList commands;
    for (qsizetype i = m_logSeen; i < lines.size(); ++i) {
        if (!lines[i].isEmpty())
            commands << QJsonDocument::fromJson(lines[i]).array().at(0).toString();
    }
    m_logSeen = std::max<qsizetype>(m_logSeen, lines.size() - 1);
    return commands;
}

void TestHostileMessages::verifyOnlyIntendedCommands(const QString& clip, bool fetched)
{
    const QStringList commands = newCommands();
    for (const QString& command : commands)
        QVERIFY2(intended(command, clip, m_logged->options.mailHost), qPrintable(command));
    QCOMPARE(commands.contains(QStringLiteral("RETR ") + clip), fetched);
    QCOMPARE(readAll(m_logged->mailHostDir() + QStringLiteral("/victim.asf")), VictimBytes);
}

void TestHostileMessages::cleanupTestCase()
{
    m_office.reset();
    qInfo("hostile values tried: %d (%d transactions succeeded, the others ended in a numbered "
          "error); commands run: 0",
        m_tried, m_succeeded);
}

void TestHostileMessages::cleanup()
{
    for (auto it = m_environment.cbegin(); it != m_environment.cend(); ++it) {
        if (it.value().isNull())
            qunsetenv(it.key().constData());
        else
            qputenv(it.key().constData(), it.value());
    }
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
                    && !fitsAScript(
                        record == "ASR" ? AfterLastSlash(payload.bytes) : payload.bytes);
                QTest::addRow("%s %s: %s", record.constData(), actions[option], payload.name)
                    << record << payload.bytes << option << succeeds << refused
                    << QStringLiteral("downloads");
            }
        }
    }
    // The path chosen in the Save As dialog reaches the client whole.
    const char* const folders[] = { "pro\"g", "back\\slash\\", "with  spaces ",
        "Gr\u00fc\u00dfe \u20ac", "a\" \"b", "\"quoted\"" };
    for (const char* folder : folders)
        QTest::addRow("download into %s", folder) << QByteArray() << QByteArray() << int(Download)
                                                  << true << false << QString::fromUtf8(folder);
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
    ScriptedDialogs* dialogs = t.dialogs;
    dialogs->acceptSavesIn = downloads;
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
    bool catchesFailures = true;
    t->media.gMediaPath = IndexMailRecords(*t, t->message.gMailPath, catchesFailures);
    for (const QString& name : QDir(m_office->kt1Dir()).entryList(QDir::Files))
        QFile::remove(m_office->kt1Dir() + QLatin1Char('/') + name);

    const QSet<QString> before = tree(base());
    QPointer<FrmASFdelete> dialog = &frmASFdelete(*t);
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
        // Nor does any other control character reach the Post Office's reader.
        for (const QByteArray& line : lines)
            QVERIFY2(std::none_of(line.begin(), line.end(),
                         [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7F; }),
                line.left(300).toHex().constData());
    }

    // The file the Save As dialog was answered with.
    const QString target = dialogs->saveRequests.isEmpty()
        ? QString()
        : downloads + QLatin1Char('/')
            + (dialogs->saveRequests.constLast().second.isEmpty()
                    ? QStringLiteral("typed.asf")
                    : dialogs->saveRequests.constLast().second);

    // Nothing was written on this side but working files and the chosen target, and on the Post
    // Office's side nothing but a control file in kt1: a refused "cd" stops the client.
    for (const QString& path : tree(base()) - before) {
        const bool allowed = path.startsWith(t.dir() + QLatin1Char('/')) || path == target
            || path.startsWith(m_office->kt1Dir() + QLatin1Char('/'));
        QVERIFY2(allowed, qPrintable(path));
    }

    // The proposal is a name for a file in the folder the dialog opens.
    for (const auto& request : dialogs->saveRequests) {
        const QString& proposal = request.second;
        QVERIFY2(!proposal.contains(QLatin1Char('/')) && proposal != QLatin1String(".")
                && proposal != QLatin1String(".."),
            qPrintable(proposal));
        for (const QChar c : proposal)
            QVERIFY2(c.category() != QChar::Other_Control, qPrintable(proposal));
    }

    // A success leaves no message; a failure shows the numbered message, then the action's own.
    if (succeeds) {
        QCOMPARE(dialogs->messages.size(), 0);
        ++m_succeeded;
    } else {
        QCOMPARE(dialogs->messages.size(), 2);
        QVERIFY2(dialogs->messages[0].text.contains(QLatin1String(" and report error #")),
            qPrintable(dialogs->messages[0].text));
    }
    if (succeeds && option == Download)
        QCOMPARE(readAll(target), ClipBytes);
    if (succeeds)
        QCOMPARE(QDir(m_office->kt1Dir()).entryList(QDir::Files).size(), 1);
}

void TestHostileMessages::smuggledCommands_data()
{
    QTest::addColumn<QByteArray>("clip");
    QTest::addColumn<bool>("readable");

    const QByteArray dele("DELE victim.asf");
    QTest::newRow("a plain name") << QByteArray("clip.asf") << true;
    QTest::newRow("the longest name") << LongestName << true;
    QTest::newRow("LF then DELE") << "clip.asf\n" + dele << false;
    QTest::newRow("CR LF then DELE") << "clip.asf\r\n" + dele << false;
    QTest::newRow("CR alone then DELE") << "clip.asf\r" + dele << false;
    QTest::newRow("a line break before the last slash") << "x\n" + dele + "/clip.asf" << false;
    QTest::newRow("4 KB of control bytes then DELE") << QByteArray(4096, '\x01') + dele << false;
    QTest::newRow("4 KB of letters then DELE") << QByteArray(4096, 'a') + dele << false;
    QTest::newRow("one byte too long") << "n" + LongestName << false;
    QTest::newRow("NUL then DELE") << QByteArray("clip.asf") + '\0' + dele << false;
    for (const char control : { '\t', '\v', '\f', '\x1B', '\x7F' })
        QTest::addRow("control byte %02x", control)
            << "clip" + QByteArray(1, control) + ".asf" << false;
    QTest::newRow("no name after the slash") << QByteArray() << false;
    QTest::newRow("dot") << QByteArray(".") << false;
    QTest::newRow("dot dot") << QByteArray("..") << false;
    QTest::newRow("blanks only") << QByteArray("   ") << false;
}

// The clip's name comes from a stranger: one that would carry a second FTP command, or that
// names no file, makes the message the corrupt file; nothing reaches the Post Office then. A
// readable one is downloaded, and the server hears nothing but the commands of the script.
void TestHostileMessages::smuggledCommands()
{
    QFETCH(QByteArray, clip);
    QFETCH(bool, readable);
    const std::unique_ptr<PostOfficeRun> t = loggedRun(clip);
    QCOMPARE(startOn(*t), readable);
    if (readable) {
        // The player plays the redirector's one line; its last part is the clip asked for.
        QCOMPARE(readAll(t->file(QStringLiteral("zorvel.asr"))),
            loggedMessage(clip).at(0).second + "\r\n\r\n");
        const QString target = DownloadFolder() + QLatin1Char('/') + QString::fromLatin1(clip);
        t->dialogs->saveAnswers.push_back(target);
        pressOK(**t, Download);
        QCOMPARE(t->dialogs->messages.size(), 0);
        QCOMPARE(readAll(target), ClipBytes);
    }
    verifyOnlyIntendedCommands(QString::fromLatin1(clip), readable);
}

void TestHostileMessages::oversizedMessage_data()
{
    QTest::addColumn<qint64>("size");
    QTest::addColumn<bool>("readable");
    QTest::newRow("64 KiB") << qint64(MaxMailFileBytes) << true;
    QTest::newRow("64 KiB and one byte") << qint64(MaxMailFileBytes + 1) << false;
    QTest::newRow("2 GiB") << (qint64(2) << 30) << false;
}

// A message is a few hundred bytes and its format cannot place a record beyond 32 KB: a longer
// file is refused as corrupt without being read whole (the 2 GiB file is sparse, and reading it
// would take 2 GiB of memory).
void TestHostileMessages::oversizedMessage()
{
    QFETCH(qint64, size);
    QFETCH(bool, readable);
    PostOfficeRun t;
    const QString message = t.file(QStringLiteral("hello.ktw"));
    // Text after the last record is ignored: blanks fill the smaller files to their size.
    QByteArray text = FormatMailText(recordsOf(loggedMessage("clip.asf")));
    if (size <= 2 * MaxMailFileBytes)
        text.append(QByteArray(size - text.size(), ' '));
    writeAll(message, Encrypt2(text, QByteArray(build::MailFileKey)));
    QFile file(message);
    QVERIFY(file.resize(size));
    QCOMPARE(startOn(t), readable);
}

void TestHostileMessages::plantedLinks_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("option");
    QTest::addColumn<bool>("dangling");
    const QList<QPair<QString, int>> files { { QStringLiteral("zorvel.asr"), Save },
        { QStringLiteral("zorvel.tmp"), Delete }, { QStringLiteral("Zorvel.s"), Delete },
        { QStringLiteral("Zorvel.r"), Delete }, { QStringLiteral("Zorvel.s1"), Download },
        { QStringLiteral("Zorvel.r1"), Download } };
    for (const auto& [name, option] : files) {
        QTest::addRow("%s to a file", qPrintable(name)) << name << option << false;
        QTest::addRow("%s to nowhere", qPrintable(name)) << name << option << true;
    }
}

// A link planted under a working file's name, pointing at a file of the user's (the canary) or
// at a name not yet taken: the program writes its own file in its place and never through it.
void TestHostileMessages::plantedLinks()
{
    QFETCH(QString, name);
    QFETCH(int, option);
    QFETCH(bool, dangling);
    const std::unique_ptr<PostOfficeRun> t = loggedRun("clip.asf");
    const QString canary = t->root.filePath(QStringLiteral("canary"));
    const QByteArray canaryBytes("the user's own file\n");
    if (!dangling)
        writeAll(canary, canaryBytes);
    QVERIFY(QFile::link(canary, t->file(name)));

    QVERIFY(startOn(*t));
    t->dialogs->saveAnswers.push_back(DownloadFolder() + QStringLiteral("/clip.asf"));
    pressOK(**t, option);

    QCOMPARE(t->dialogs->messages.size(), 0);
    QCOMPARE(QFileInfo::exists(canary), !dangling);
    if (!dangling)
        QCOMPARE(readAll(canary), canaryBytes);
    QVERIFY(!QFileInfo(t->file(name)).isSymLink());
    verifyOnlyIntendedCommands(QStringLiteral("clip.asf"), option == Download);
}

void TestHostileMessages::saveAsRefusesOwnFiles_data()
{
    QTest::addColumn<QString>("answer");
    for (const char* name : { "zorvelftp.bat", "ding.wav", "Exit.wav", "kestova-mail-player",
             "zorvel.asr", "zorvel.tmp", "Zorvel.s1", "Zorvel.r1", "hello.ktw" })
        QTest::newRow(name) << QString::fromLatin1(name);
    QTest::newRow("a link to the batch file") << QStringLiteral("link");
    QTest::newRow("the batch file by a detour") << QStringLiteral("../program/./zorvelftp.bat");
}

// A clip named like the batch file, saved where the user is asked: the dialog opens in the
// download folder, and an answer that names one of the program's own files is refused with a
// message and asked again; the files stay as they were.
void TestHostileMessages::saveAsRefusesOwnFiles()
{
    QFETCH(QString, answer);
    const std::unique_ptr<PostOfficeRun> t = loggedRun("zorvelftp.bat");
    QVERIFY(startOn(*t));
    if (answer == QLatin1String("link"))
        QVERIFY(QFile::link(
            t->file(QStringLiteral("zorvelftp.bat")), DownloadFolder() + QStringLiteral("/link")));
    const QString own = answer == QLatin1String("link") ? DownloadFolder() + QStringLiteral("/link")
                                                        : t->file(answer);
    const QString batch = t->file(QStringLiteral("zorvelftp.bat"));
    const QByteArray batchBytes = readAll(batch);
    const QString second = DownloadFolder() + QStringLiteral("/zorvelftp.bat");
    t->dialogs->saveAnswers = { own, second };

    pressOK(**t, Download);

    const QString downloads = t->root.filePath(QStringLiteral("home/Downloads"));
    QCOMPARE(t->dialogs->saveRequests,
        (QList<QPair<QString, QString>> { { downloads, QStringLiteral("zorvelftp.bat") },
            { downloads, QStringLiteral("zorvelftp.bat") } }));
    QCOMPARE(t->dialogs->messages.size(), 1);
    QCOMPARE(t->dialogs->messages[0].text, OwnFileRefusal(own));
    QCOMPARE(readAll(batch), batchBytes);
    QCOMPARE(readAll(second), ClipBytes);
    QVERIFY(readAll(own) != ClipBytes);
    verifyOnlyIntendedCommands(QStringLiteral("zorvelftp.bat"), true);
}

void TestHostileMessages::downloadFollowsTheUmask_data()
{
    QTest::addColumn<int>("mask");
    QTest::addColumn<int>("mode");
    QTest::newRow("022") << 022 << 0644;
    QTest::newRow("077") << 077 << 0600;
    QTest::newRow("002") << 002 << 0664;
    QTest::newRow("027") << 027 << 0640;
}

// The downloaded clip is a file like any other the user makes: its permissions come from the
// user's umask, not from the temporary file it arrived in or from a fixed choice.
void TestHostileMessages::downloadFollowsTheUmask()
{
    QFETCH(int, mask);
    QFETCH(int, mode);
    const std::unique_ptr<PostOfficeRun> t = loggedRun("clip.asf");
    QVERIFY(startOn(*t));
    const QString target = DownloadFolder() + QStringLiteral("/clip.asf");
    t->dialogs->saveAnswers.push_back(target);
    const mode_t previous = ::umask(mode_t(mask));
    pressOK(**t, Download);
    ::umask(previous);
    QCOMPARE(readAll(target), ClipBytes);
    QCOMPARE(int(modeOf(target)), mode);
}

void TestHostileMessages::workingFolder_data()
{
    QTest::addColumn<QString>("program");
    QTest::addColumn<QString>("data");
    QTest::addColumn<QString>("expected");
    QTest::newRow("a private program folder") << "0755" << "none" << "program";
    QTest::newRow("a program folder the group may write") << "0775" << "none" << "data";
    QTest::newRow("a program folder all may write") << "0777" << "none" << "data";
    QTest::newRow("a shared sticky program folder") << "1777" << "none" << "data";
    QTest::newRow("a program folder that is a link") << "link" << "none" << "data";
    QTest::newRow("a data folder open to all") << "0777" << "0777" << "data";
    QTest::newRow("a data folder that is a link") << "0777" << "link" << "refused";
    QTest::newRow("a data folder of another user") << "0777" << "nobody" << "refused";
}

// Working files hold the password and have fixed names: they go beside the program only where
// no one else may write, otherwise into the per-user data folder, made 0700. A data folder
// that is a link or someone else's is refused, and the refusal is what start-up reports.
void TestHostileMessages::workingFolder()
{
    QFETCH(QString, program);
    QFETCH(QString, data);
    QFETCH(QString, expected);
    if (data == QLatin1String("nobody") && ::geteuid() != 0)
        QSKIP("needs root to give a folder to another user");
    QTemporaryDir root;
    const QString programDir = root.filePath(QStringLiteral("program"));
    const QString real = root.filePath(QStringLiteral("real"));
    QDir().mkpath(real);
    if (program == QLatin1String("link"))
        QVERIFY(QFile::link(real, programDir));
    else
        QVERIFY(QDir().mkpath(programDir)
            && ::chmod(QFile::encodeName(programDir).constData(), program.toUInt(nullptr, 8)) == 0);
    qputenv("XDG_DATA_HOME", QFile::encodeName(root.filePath(QStringLiteral("share"))));
    const QString dataDir = QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation);
    QVERIFY(QDir().mkpath(QFileInfo(dataDir).absolutePath()));
    if (data == QLatin1String("link"))
        QVERIFY(QFile::link(real, dataDir));
    if (data == QLatin1String("0777") || data == QLatin1String("nobody"))
        QVERIFY(
            QDir().mkpath(dataDir) && ::chmod(QFile::encodeName(dataDir).constData(), 0777) == 0);
    if (data == QLatin1String("nobody"))
        QVERIFY(::chown(QFile::encodeName(dataDir).constData(), ::getpwnam("nobody")->pw_uid,
                    ::getpwnam("nobody")->pw_gid)
            == 0);

    Run run(Services {}, programDir);
    run.message.gMailRecords = recordsOf({ { "ASR", "ftp://127.0.0.1/mailhost/clip.asf" } });
    bool catchesFailures = true;
    if (expected == QLatin1String("refused")) {
        QVERIFY_THROWS_EXCEPTION(PlatformError, run.workDir());
        try {
            IndexMailRecords(run, QString(), catchesFailures);
            QFAIL("the redirector file was written");
        } catch (const PlatformError& failure) {
            const QString refusal
                = dataDir + QStringLiteral(" is a link or belongs to another user");
            QVERIFY2(failure.description().contains(refusal), qPrintable(failure.description()));
        }
        QVERIFY(!QFileInfo::exists(real + QStringLiteral("/zorvel.asr")));
        return;
    }
    const QString expectedDir = expected == QLatin1String("program") ? programDir : dataDir;
    QCOMPARE(run.workDir(), expectedDir);
    const QString redirector = IndexMailRecords(run, QString(), catchesFailures);
    QCOMPARE(redirector, expectedDir + QStringLiteral("/zorvel.asr"));
    QCOMPARE(int(modeOf(redirector)), 0600);
    if (expected == QLatin1String("data"))
        QCOMPARE(int(modeOf(dataDir)), 0700);
}

void TestHostileMessages::lockFile_data()
{
    QTest::addColumn<QString>("runtime");
    QTest::addColumn<QString>("expected");
    QTest::newRow("a private runtime folder") << "0700" << "runtime";
    QTest::newRow("no runtime folder") << "" << "cache";
    QTest::newRow("a runtime folder all may write") << "1777" << "cache";
    QTest::newRow("a runtime folder that is a link") << "link" << "cache";
    QTest::newRow("another copy holds the lock") << "0700" << "another";
    QTest::newRow("a cache that cannot hold the lock") << "" << "reported";
    QTest::newRow("a lock folder without write permission") << "0500" << "reported";
}

// The lock that keeps a second copy out lies in a folder of the user's alone, so no one else
// can hold it; a lock that cannot be taken for another reason is reported, never taken as a
// second copy (which would end every start silently).
void TestHostileMessages::lockFile()
{
    QFETCH(QString, runtime);
    QFETCH(QString, expected);
    if (runtime == QLatin1String("0500") && ::geteuid() == 0)
        QSKIP("root may write to any folder");
    QTemporaryDir root;
    const QString runtimeDir = runtime.isEmpty() ? QString() : root.filePath(QStringLiteral("run"));
    if (runtime == QLatin1String("link"))
        QVERIFY(QFile::link(root.path(), runtimeDir));
    else if (!runtime.isEmpty())
        QVERIFY(QDir().mkpath(runtimeDir)
            && ::chmod(QFile::encodeName(runtimeDir).constData(), runtime.toUInt(nullptr, 8)) == 0);
    const QString cache = root.filePath(QStringLiteral("cache"));
    if (QTest::currentDataTag() == QLatin1String("a cache that cannot hold the lock"))
        writeAll(cache, "a file where the cache folder would be");
    const QString path = InstanceGuard::lockPathIn(runtimeDir, cache);
    if (expected == QLatin1String("runtime"))
        QCOMPARE(QFileInfo(path).absolutePath(), runtimeDir);
    if (expected == QLatin1String("cache")) {
        QCOMPARE(QFileInfo(path).absolutePath(), cache + QStringLiteral("/kestova-mail-player"));
        QCOMPARE(int(modeOf(QFileInfo(path).absolutePath())), 0700);
    }

    InstanceGuard first(path);
    if (expected == QLatin1String("reported")) {
        QVERIFY_THROWS_EXCEPTION(PlatformError, first.anotherInstanceRunning());
        return;
    }
    QVERIFY(!first.anotherInstanceRunning());
    if (expected == QLatin1String("another")) {
        InstanceGuard second(path);
        QVERIFY(second.anotherInstanceRunning());
    }
}

void TestHostileMessages::signalDuringATransfer_data()
{
    QTest::addColumn<int>("signalNumber");
    QTest::newRow("SIGTERM") << SIGTERM;
    QTest::newRow("SIGINT") << SIGINT;
    QTest::newRow("SIGHUP") << SIGHUP;
    QTest::newRow("SIGKILL") << SIGKILL;
}

// A signal while the clip is downloading ends the batch file and everything it started, and
// then the program by that signal; the message and the clip stay as they were. The script (it
// holds the password) is gone once the batch file has it open. A caught signal takes the partial
// download away too; SIGKILL, which nothing catches, leaves it, but no process and no password.
void TestHostileMessages::signalDuringATransfer()
{
    QFETCH(int, signalNumber);
    QTemporaryDir home;
    const QString clip = home.filePath(QStringLiteral("big.asf"));
    writeAll(clip, QByteArray(1 << 20, 'v'));
    TestPostOffice::Options options;
    options.clips << clip;
    options.fault = QStringLiteral("stall-download");
    TestPostOffice office(options);
    QVERIFY(office.isRunning());

    QProcess interrupted;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("TMPDIR"), home.path());
    interrupted.setProcessEnvironment(environment);
    interrupted.start(QStringLiteral(KESTOVA_INTERRUPT_CASE),
        { office.host(), options.user, options.password, options.mailHost,
            QStringLiteral("big.asf") });
    QVERIFY(interrupted.waitForStarted());
    QMap<QString, QString> dirs;
    while (dirs.size() < 2 && interrupted.waitForReadyRead(10000)) {
        while (interrupted.canReadLine()) {
            const QString line = QString::fromUtf8(interrupted.readLine()).trimmed();
            dirs.insert(line.section(QLatin1Char(' '), 0, 0), line.section(QLatin1Char(' '), 1));
        }
    }
    QCOMPARE(dirs.size(), 2);
    const QString downloads = dirs.value(QStringLiteral("downloads"));
    const QString program = dirs.value(QStringLiteral("program"));

    // Under way: the first bytes have arrived in the partial file, then the server stalls.
    const auto partial = [&] {
        return QDir(downloads).entryInfoList({ QStringLiteral(".kestova-*") },
            QDir::Files | QDir::Hidden);
    };
    QTRY_VERIFY_WITH_TIMEOUT(!partial().isEmpty() && partial().first().size() > 0, 20000);
    QVERIFY(!QFileInfo::exists(program + QStringLiteral("/Zorvel.s1")));
    const QList<pid_t> started = descendantsOf(pid_t(interrupted.processId()));
    QVERIFY(!started.isEmpty());

    ::kill(pid_t(interrupted.processId()), signalNumber);
    QVERIFY(interrupted.waitForFinished(20000));
    QCOMPARE(interrupted.exitStatus(), QProcess::CrashExit);
    QCOMPARE(interrupted.exitCode(), signalNumber);
    QTRY_VERIFY_WITH_TIMEOUT(std::none_of(started.begin(), started.end(), alive), 10000);
    QVERIFY(!QFileInfo::exists(program + QStringLiteral("/Zorvel.s1")));
    QCOMPARE(partial().isEmpty(), signalNumber != SIGKILL);
    for (const QString& path : tree(home.path()))
        QVERIFY2(!readAll(path).contains(options.password.toUtf8()), qPrintable(path));
    QVERIFY(QFileInfo::exists(program + QStringLiteral("/hello.ktw")));
    QVERIFY(QDir(office.kt1Dir()).isEmpty());
}

QTEST_MAIN(TestHostileMessages)
#include "tst_hostile_messages.moc"

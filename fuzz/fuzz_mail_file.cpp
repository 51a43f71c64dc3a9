// Fuzzes what a stranger can send: the scrambled bytes of a message file. Each input is stored as
// a message file and read the way start-up reads it (ReadMailFile, then IndexMailRecords). A
// refusal is fine; anything else than the reader's own format error is a fault. An accepted
// message is then held to the format's rules, its index and redirector file are checked against
// the records, and it is packed again as the sender's tool packs it, which must read back to the
// same records. Its records then go through what the Post Office transaction builds from them:
// the control file and the two FTP scripts, whose lines must stay single lines that the batch
// file reads as the commands they are meant to be.
//
// The mutators work on the unscrambled text: the scramble is a keystream over byte positions, so
// a byte inserted into the stored form would garble everything after it.
#include "build_settings.h"
#include "config/settings_store.h"
#include "core/mail_index.h"
#include "core/run.h"
#include "fuzz/fuzz_check.h"
#include "mail/mail_file.h"
#include "platform/codepage.h"
#include "platform/qpro32.h"
#include "platform/registry.h"
#include "postoffice/control_file.h"
#include "postoffice/ftp_transfer.h"

#include <QFile>
#include <QList>
#include <QTemporaryDir>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <random>

using namespace kestova;

extern "C" size_t LLVMFuzzerMutate(uint8_t* data, size_t size, size_t maxSize);

namespace {

constexpr char Tilde = '~';
constexpr char CarriageReturn = '\r';
constexpr char Pilcrow = '\xB6';

const QByteArray& key()
{
    static const QByteArray k(build::MailFileKey);
    return k;
}

// The record text of the stored bytes of a message.
QByteArray recordText(const uint8_t* data, size_t size)
{
    return Encrypt2(
        QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)), key());
}

// The program folder of every run: the message file and the working files live there from one
// input to the next, so each run also replaces an old redirector file and control file.
struct ProgramFolder {
    QTemporaryDir dir;
    QString message = dir.filePath(QStringLiteral("message.ktw"));
};

const ProgramFolder& folder()
{
    static const ProgramFolder f;
    return f;
}

using fuzz::check;
using fuzz::fail;

void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    check(
        file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size(),
        "cannot write a file into the program folder");
}

QByteArray readFile(const QString& path)
{
    QFile file(path);
    check(file.open(QIODevice::ReadOnly), "a file is missing from the program folder");
    return file.readAll();
}

bool isMessage(const QByteArray& name)
{
    return name.compare("MESSAGE", Qt::CaseInsensitive) == 0;
}

// What every accepted record keeps: a name without "~" or its own end character, a value without
// its end character and with "~" only as its first character.
void checkFormatRules(const MailRecordTable& records)
{
    check(records.count() > 0, "a message was accepted without records");
    for (int i = 1; i <= records.count(); ++i) {
        const MailRecord& r = records[i];
        const char end = isMessage(r.Name) ? Pilcrow : CarriageReturn;
        check(!r.Name.contains(Tilde) && !r.Name.contains(end), "a name breaks the format", r.Name);
        check(!r.Value.contains(end), "a value holds its end character", r.Value);
        check(r.Value.lastIndexOf(Tilde) <= 0, "a value holds a further \"~\"", r.Value);
    }
}

// The position of the last record of that name in any letter case, or 0.
std::int16_t lastPosition(const MailRecordTable& records, const char* name)
{
    std::int16_t position = 0;
    for (std::int16_t i = 1; i <= records.count(); ++i)
        if (records[i].Name.compare(name, Qt::CaseInsensitive) == 0)
            position = i;
    return position;
}

int countNamed(const MailRecordTable& records, const char* name)
{
    int n = 0;
    for (int i = 1; i <= records.count(); ++i)
        n += records[i].Name.compare(name, Qt::CaseInsensitive) == 0;
    return n;
}

void checkIndex(const Run& run)
{
    const MailRecordTable& r = run.message.gMailRecords;
    const MailIndex expected { lastPosition(r, "ASR"), lastPosition(r, "WHO"),
        lastPosition(r, "SEQ"), lastPosition(r, "CANDOWNLOAD"), lastPosition(r, "DAYSTOKEEP"),
        lastPosition(r, "HOSTNAME"), lastPosition(r, "LOGINNAME"), lastPosition(r, "PASSWORD"),
        lastPosition(r, "MAILHOST") };
    check(
        run.message.mailIndex == expected, "the index does not name the last record of each name");
}

// An ASR record makes the media a fresh redirector file that holds the last ASR value without
// its password; a second ASR record leaves gMailPath at the redirector file itself. Without one,
// nothing moves.
void checkRedirector(const Run& run, const QString& media, bool catchesFailures)
{
    const QString redirector = run.workFile(QStringLiteral("zorvel.asr"));
    const int asrRecords = countNamed(run.message.gMailRecords, "ASR");
    if (asrRecords == 0) {
        check(media == folder().message && run.message.gMailPath.isEmpty() && catchesFailures,
            "a message without ASR moved the media path");
        return;
    }
    check(media == redirector, "the media is not the redirector file");
    check(run.message.gMailPath == (asrRecords == 1 ? folder().message : redirector),
        "gMailPath is not where the ASR records leave it");
    check(!catchesFailures, "start-up still catches failures after the redirector");
    const QByteArray value = run.message.gMailRecords[run.message.mailIndex.ASR].Value;
    check(readFile(redirector) == RedirectorText(value),
        "the redirector file does not hold the ASR without its password", value);
}

// The records packed again (formatted with canonical record ends, scrambled) read back to the
// same records: the positions of every "~" and end character stay where they were, so the
// 16-bit limits of the reader are met again too. The file round trip was taken by the input
// itself; this one stays in memory.
void checkRepackedReadsBack(const MailRecordTable& records)
{
    const QByteArray text = FormatMailText(records);
    const QByteArray packed = Encrypt2(text, key());
    MailRecordTable back;
    try {
        check(ParseMailText(Encrypt2(packed, key()), back), "the repacked message holds no record",
            text);
    } catch (const MailFormatError& e) {
        fail(e.what(), text);
    }
    check(back == records, "the repacked message reads back to other records", text);
}

// A settings store that holds nothing: the access settings come from the message or are empty.
class EmptyRegistry final : public RegistryObject {
public:
    void setRootKey(std::int32_t) override { }
    void setKeyPath(const QString&) override { }
    void setValueName(const QString&) override { }
    void setValueType(std::int32_t) override { }
    void setValue(const QString&) override { }
    std::int16_t read(QString& value) override
    {
        value.clear();
        return 0;
    }
    std::int16_t write() override { return 0; }
};

Services servicesForTheRecords()
{
    Services services;
    services.registry = std::make_unique<EmptyRegistry>();
    return services;
}

QByteArray withoutLineBreaks(QByteArray value)
{
    return value.replace('\r', QByteArray()).replace('\n', QByteArray());
}

QByteArray behindLastSlash(const QByteArray& value)
{
    return value.mid(value.lastIndexOf('/') + 1);
}

bool isControl(char c)
{
    return static_cast<unsigned char>(c) < 0x20 || c == 0x7F;
}

QByteArray withoutControlCharacters(QByteArray value)
{
    return value.removeIf(isControl);
}

// A message the reader takes plays and fetches one clip: every ASR value is one line whose name
// behind the last "/" is a usable file name without control characters.
void checkClipLocations(const MailRecordTable& records)
{
    for (int i = 1; i <= records.count(); ++i) {
        if (records[i].Name.toUpper() != "ASR")
            continue;
        const QByteArray& value = records[i].Value;
        const QByteArray name = behindLastSlash(value);
        check(!value.contains('\r') && !value.contains('\n') && !name.trimmed().isEmpty()
                && name != "." && name != ".." && name.size() <= MaxClipNameBytes
                && std::none_of(name.begin(), name.end(), isControl),
            "a clip location that names no single file was read", value);
    }
}

// The lines of a text that ends with an empty line, each line ended by CR LF; no line may hold a
// further CR or LF.
QList<QByteArray> linesOf(const QByteArray& text, const char* what)
{
    check(text.endsWith("\r\n\r\n"), what, text);
    QList<QByteArray> lines = text.split('\n');
    lines.removeLast();
    for (QByteArray& line : lines) {
        check(line.endsWith('\r'), what, text);
        line.chop(1);
        check(!line.contains('\r'), what, text);
    }
    return lines;
}

// Five lines: the clip, the sender and the sequence number behind their last "/", whether the
// clip goes, and an empty line.
void checkControlFile(Run& run, bool deleteClip)
{
    WriteControlFile(run, run.message, deleteClip);
    const QList<QByteArray> lines = linesOf(readFile(ControlFilePath(run)), "control file lines");
    const auto value = [&](std::int16_t position) {
        return withoutControlCharacters(
            behindLastSlash(recordValue(run.message.gMailRecords, position)));
    };
    const QList<QByteArray> expected { "ASF: " + value(run.message.mailIndex.ASR),
        "Who: " + value(run.message.mailIndex.WHO),
        run.message.mailIndex.SEQ ? "Seq: " + value(run.message.mailIndex.SEQ)
                                  : QByteArray("Seq: 0"),
        deleteClip ? "DEL: YES" : "DEL: NO", "" };
    check(lines == expected, "the control file is not the five lines of the records");
}

// The message's access settings as its record bytes when it carries all four, else nothing (the
// store is empty).
struct AccessRecords {
    QByteArray host, login, password, mailHost;
};

AccessRecords accessRecords(const Run& run)
{
    const MailIndex& i = run.message.mailIndex;
    if (!carriesAccessRecords(run.message.gMailRecords, i))
        return {};
    const auto value
        = [&](std::int16_t position) { return recordValue(run.message.gMailRecords, position); };
    return { value(i.HOSTNAME), value(i.LOGINNAME), value(i.PASSWORD), value(i.MAILHOST) };
}

// Lines 1 to 6 of both scripts: open, login, password, binary, the mail folder when there is one,
// the local folder. Each carries the record's own bytes: the settings pass through Unicode and
// back to the code page unchanged.
qsizetype checkScriptHead(const QList<QByteArray>& lines, const AccessRecords& access,
    const QString& dir, const QByteArray& script)
{
    QList<QByteArray> head { "open " + access.host, access.login, access.password, "binary" };
    if (!access.mailHost.isEmpty())
        head << "cd " + access.mailHost;
    head << "lcd " + QFile::encodeName(dir);
    check(
        lines.mid(0, head.size()) == head, "the script's first lines are not the settings", script);
    return head.size();
}

// A script is refused as a whole (the values are held to their rules by fuzz_ftp_script), or its
// lines are the ones the records make; gives the lines, none for a refused script.
QList<QByteArray> scriptLines(const FtpScript& script, const char* what)
{
    if (script.text.isEmpty()) {
        const FtpError error = ClassifyTranscript(script.refusal);
        check(error == FtpInvalidCommand || error == FtpNotAvailable, what, script.refusal);
        return {};
    }
    check(script.refusal.isEmpty(), what, script.refusal);
    return linesOf(script.text, what);
}

void checkScripts(Run& run)
{
    const FtpConfig config = LoadFtpConfig(run.registry(), run.message);
    const AccessRecords access = accessRecords(run);
    check(config.AccessPassword.isEmpty(), "an access password came from the message");
    const QString dir = run.workDir();

    const QString remote = QStringLiteral("261220060509Q.KT1");
    const FtpScript send = SendScript(config, dir, ControlFilePath(run), remote);
    const QList<QByteArray> sendLines = scriptLines(send, "send script lines");
    if (!sendLines.isEmpty()) {
        const qsizetype sendHead = checkScriptHead(sendLines, access, dir, send.text);
        const QList<QByteArray> sendTail { "cd kt1",
            "send \"" + QFile::encodeName(ControlFilePath(run)) + "\" " + remote.toLatin1(), "quit",
            "" };
        check(sendLines.mid(sendHead) == sendTail, "the send script's last lines", send.text);
    }

    // The download: the clip's name from the message, into a part file beside the target.
    const QString clip = fromCodePage(
        behindLastSlash(recordValue(run.message.gMailRecords, run.message.mailIndex.ASR)));
    const QString part = dir + QStringLiteral("/.kestova-Ab12Cd");
    const FtpScript receive = ReceiveScript(config, dir, part, clip);
    const QList<QByteArray> receiveLines = scriptLines(receive, "receive script lines");
    if (receiveLines.isEmpty())
        return;
    const qsizetype receiveHead = checkScriptHead(receiveLines, access, dir, receive.text);
    QByteArray remoteName = toCodePage(clip);
    remoteName.replace('"', QByteArray());
    const QList<QByteArray> receiveTail {
        "recv \"" + remoteName + "\" \"" + QFile::encodeName(part) + '"', "quit", ""
    };
    check(receiveLines.mid(receiveHead) == receiveTail, "the receive script's last lines",
        receive.text);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray text = recordText(data, size);
    writeFile(folder().message,
        QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)));

    Run run(servicesForTheRecords(), folder().dir.path());
    bool read = false;
    try {
        read = ReadMailFile(folder().message, run.message.gMailRecords);
    } catch (const MailFormatError&) {
        // Start-up shows the corrupt-file message. A text without "~" gives false instead.
        check(text.contains(Tilde), "a text without \"~\" threw");
        return 0;
    }
    check(read == text.contains(Tilde), "false for a text that holds a \"~\"");
    if (!read)
        return 0;

    checkFormatRules(run.message.gMailRecords);
    checkClipLocations(run.message.gMailRecords);
    bool catchesFailures = true;
    const QString media = IndexMailRecords(run, folder().message, catchesFailures);
    checkIndex(run);
    checkRedirector(run, media, catchesFailures);
    checkRepackedReadsBack(run.message.gMailRecords);
    checkControlFile(run, size % 2 == 0);
    checkScripts(run);
    return 0;
}

// Mutates the record text, not its scrambled form, and scrambles the result again.
extern "C" size_t LLVMFuzzerCustomMutator(
    uint8_t* data, size_t size, size_t maxSize, unsigned int /*seed*/)
{
    Encrypt2(reinterpret_cast<char*>(data), size, key());
    const size_t mutated = LLVMFuzzerMutate(data, size, maxSize);
    Encrypt2(reinterpret_cast<char*>(data), mutated, key());
    return mutated;
}

// Joins the start of one record text to the end of another, each cut at a random place.
extern "C" size_t LLVMFuzzerCustomCrossOver(const uint8_t* data1, size_t size1,
    const uint8_t* data2, size_t size2, uint8_t* out, size_t maxOutSize, unsigned int seed)
{
    std::minstd_rand random(seed);
    const QByteArray first = recordText(data1, size1);
    const QByteArray second = recordText(data2, size2);
    QByteArray text = first.left(static_cast<qsizetype>(random() % (size1 + 1)))
        + second.mid(static_cast<qsizetype>(random() % (size2 + 1)));
    text.truncate(static_cast<qsizetype>(maxOutSize));
    const QByteArray scrambled = Encrypt2(text, key());
    std::memcpy(out, scrambled.constData(), static_cast<size_t>(scrambled.size()));
    return static_cast<size_t>(scrambled.size());
}

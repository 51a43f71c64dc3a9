// Fuzzes the script builders: the access settings, the clip's name and the local paths come from
// records of a message, the settings store and the Save As dialog, any of them from a stranger.
// Each input gives the four settings, a remote name and a local path; for both scripts either
// every line is one line, free of control bytes, no longer than the longest line a server
// command may be made of, and reads back (as the batch file reads it) to exactly the values
// given, or the script is refused before the client runs, and then only because the host is
// empty or a value would break one of those rules.
#include "config/settings_store.h"
#include "fuzz/fuzz_check.h"
#include "platform/codepage.h"
#include "postoffice/ftp_transfer.h"

#include <QFile>
#include <QList>

#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>

using namespace kestova;
using fuzz::check;

namespace {

const QString Dir = QStringLiteral("/home/recipient/Kestova Mail");
const QString RemoteName = QStringLiteral("261220060509Q.KT1");

QByteArray field(FuzzedDataProvider& input)
{
    return QByteArray::fromStdString(input.ConsumeRandomLengthString(700));
}

bool fits(const QByteArray& line)
{
    return line.size() <= LongestScriptLine && std::none_of(line.begin(), line.end(), [](char c) {
        return static_cast<unsigned char>(c) < 0x20 || c == '\x7f';
    });
}

// The lines of a script, each ended by CR LF, the last one empty.
QList<QByteArray> linesOf(const QByteArray& text)
{
    check(text.endsWith("\r\n\r\n"), "a script does not end with an empty line", text);
    QList<QByteArray> lines = text.split('\n');
    lines.removeLast();
    for (QByteArray& line : lines) {
        check(line.endsWith('\r'), "a line ends without CR LF", text);
        line.chop(1);
        check(fits(line), "a line is unfit for the client", text);
    }
    return lines;
}

// The lines that the settings make, at the head of both scripts.
QList<QByteArray> headLines(const FtpConfig& config)
{
    QList<QByteArray> lines { "open " + toCodePage(config.Host), toCodePage(config.Login),
        toCodePage(config.Password), "binary" };
    if (!config.MailHost.isEmpty())
        lines << "cd " + toCodePage(config.MailHost);
    return lines << "lcd " + QFile::encodeName(Dir);
}

// The script is its lines, or it is refused for a reason that holds.
void checkScript(const FtpScript& script, const FtpConfig& config, QList<QByteArray> expected)
{
    const bool blankHost
        = std::all_of(config.Host.begin(), config.Host.end(), [](QChar c) { return c == u' '; });
    const bool allFit = std::all_of(expected.begin(), expected.end(), fits);
    if (script.text.isEmpty()) {
        const FtpError error = ClassifyTranscript(script.refusal);
        check(blankHost ? error == FtpNotAvailable : error == FtpInvalidCommand && !allFit,
            "a script was refused without a reason", script.refusal);
        return;
    }
    check(!blankHost && allFit, "an unfit script was let through", script.text);
    check(script.refusal.isEmpty(), "a script came with a refusal", script.refusal);
    expected << "quit"
             << "";
    check(linesOf(script.text) == expected, "the lines are not the values'", script.text);
}

// The recv line read as the batch file reads it: the remote name up to the first '" "', the
// local name behind it up to the closing quotation mark.
void checkRecvLine(const QByteArray& line, const QByteArray& remote, const QByteArray& local)
{
    const QByteArray words = line.mid(6);
    const qsizetype split = words.indexOf("\" \"");
    check(line.startsWith("recv \"") && split >= 0 && words.endsWith('"'), "a recv line's form",
        line);
    check(words.left(split) == QByteArray(remote).replace('"', QByteArray()),
        "the remote name does not read back", line);
    check(words.mid(split + 3).chopped(1) == local, "the local name does not read back", line);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzedDataProvider input(data, size);
    FtpConfig config;
    config.Host = fromCodePage(field(input));
    config.Login = fromCodePage(field(input));
    config.Password = fromCodePage(field(input));
    config.MailHost = fromCodePage(field(input));
    const QByteArray remote = toCodePage(fromCodePage(field(input)));
    const QString local = QFile::decodeName(field(input));
    const QByteArray localBytes = QFile::encodeName(local);

    const FtpScript send = SendScript(config, Dir, local, RemoteName);
    checkScript(send, config,
        headLines(config) << "cd kt1"
                          << "send \"" + localBytes + "\" " + RemoteName.toLatin1());
    const FtpScript receive = ReceiveScript(config, Dir, local, fromCodePage(remote));
    const QByteArray recv
        = "recv \"" + QByteArray(remote).replace('"', QByteArray()) + "\" \"" + localBytes + '"';
    checkScript(receive, config, headLines(config) << recv);
    if (!receive.text.isEmpty())
        checkRecvLine(
            linesOf(receive.text).value(config.MailHost.isEmpty() ? 5 : 6), remote, localBytes);
    return 0;
}

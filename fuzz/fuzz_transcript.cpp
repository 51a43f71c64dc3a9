// Fuzzes the verdict reading: what the batch file leaves in a transcript is the client's account,
// which quotes whatever the server says and whatever a file is called, and then its own verdict
// line. Each input is a transcript; its outcome must be the one its whole lines give, read in the
// order and with the position rule of the transfer routines, and the client's account alone
// (every line behind one of curl's prefixes) must never give an outcome but #100.
#include "fuzz/fuzz_check.h"
#include "postoffice/ftp_transfer.h"

#include <QList>

#include <array>
#include <cstddef>
#include <cstdint>
#include <utility>

using namespace kestova;
using fuzz::check;

namespace {

// The outcome from the transcript's lines, each without its LF and the CR before it.
FtpError byLines(const QByteArray& transcript)
{
    QList<std::pair<qsizetype, QByteArray>> lines;
    qsizetype start = 0;
    for (const QByteArray& piece : transcript.split('\n')) {
        lines.append({ start, piece.endsWith('\r') ? piece.chopped(1) : piece });
        start += piece.size() + 1;
    }
    const std::array<std::pair<QByteArray, FtpError>, 5> phrases { {
        { "Key changed.", FtpKeyChanged },
        { "Unknown host.", FtpUnknownHost },
        { "Login failed.", FtpLoginFailed },
        { "File not found.", FtpFileNotFound },
        { "Invalid command.", FtpInvalidCommand },
    } };
    for (const auto& [phrase, error] : phrases) {
        for (const auto& line : lines) {
            if (line.second == phrase)
                return error;
        }
    }
    for (const auto& [at, line] : lines) {
        if (line == "Transfer complete." && at >= 17)
            return FtpSuccess;
    }
    return FtpNotAvailable;
}

// The transcript as the client's account: each line behind a prefix the client gives its lines.
QByteArray quoted(const QByteArray& transcript)
{
    static const std::array<QByteArray, 5> prefixes { "< ", "> ", "* ", "{ ", "} " };
    QByteArray account;
    qsizetype line = 0;
    for (const QByteArray& piece : transcript.split('\n'))
        account += prefixes[static_cast<std::size_t>(line++) % prefixes.size()] + piece + '\n';
    return account;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray transcript(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    check(ClassifyTranscript(transcript) == byLines(transcript),
        "the outcome is not the one the whole lines give", transcript);
    check(ClassifyTranscript(quoted(transcript)) == FtpNotAvailable,
        "the client's account of a server's text gave an outcome", transcript);
    return 0;
}

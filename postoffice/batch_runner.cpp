/*
 * Runs the batch file through a ProcessRunner and brings back the end of its transcript. RunBatch
 * creates both files, lets RunAndWait poll the process until it ends, then reads the transcript
 * and removes the script, which also goes when a step throws.
 */
#include "postoffice/batch_runner.h"

#include "platform/errors.h"
#include "platform/events.h"
#include "platform/private_files.h"
#include "postoffice/ftp_script.h"

#include <QFile>

namespace kestova {

bool RunAndWait(ProcessRunner& runner, const QString& program, const QStringList& arguments,
    std::int16_t showWindow, const QStringList& environment, const EachWait& eachWait)
{
    try {
        const std::unique_ptr<RunningProcess> process
            = runner.start(program, arguments, showWindow, environment);
        for (WaitResult result = process->wait(100); result != WAIT_OBJECT_0;
             result = process->wait(100)) {
            // A failed wait is neither an end nor a timeout; without this check the loop would go
            // on polling.
            if (result == WAIT_FAILED)
                return false;
            if (eachWait && !eachWait(*process)) {
                process->end();
                return true;
            }
            doEvents();
        }
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

QByteArray ReadTranscript(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite))
        throw PlatformError(PathFileAccessError, file.errorString());
    QByteArray transcript = readTranscriptTail(file);
    // A failed read leaves its mark on the file's error state, so that is checked once the bytes
    // are taken.
    if (file.error() != QFileDevice::NoError)
        throw PlatformError(DeviceIoError, file.errorString());
    return transcript;
}

BatchResult RunBatch(ProcessRunner& runner, const QString& batchFile, const BatchFiles& files,
    const QByteArray& script, const QStringList& environment, const EachWait& eachWait)
{
    try {
        createPrivateFile(files.transcript);
        createPrivateFile(files.script, script);
        BatchResult result;
        result.ran = RunAndWait(
            runner, batchFile, { files.script, files.transcript }, 0, environment, eachWait);
        // Read whether or not the batch file ran, so a false `ran` still comes with a transcript.
        result.transcript = ReadTranscript(files.transcript);
        QFile::remove(files.script);
        return result;
    } catch (...) {
        QFile::remove(files.script);
        throw;
    }
}

} // namespace kestova

#pragma once

#include "platform/process.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>

namespace kestova {

// Run at each wait for a started program, which it may look at; returning false ends the program
// and whatever it started.
using EachWait = std::function<bool(RunningProcess& process)>;

// Starts `program` with `arguments` (never through a shell) and `environment` ("NAME=VALUE"
// entries on top of the program's own) and waits for it to end, processing events every 100 ms
// and running `eachWait` as often. True when it was started and has ended, whatever its exit
// code, or was ended by `eachWait`; false when it could not be started or the wait failed.
bool RunAndWait(ProcessRunner& runner, const QString& program, const QStringList& arguments,
    std::int16_t showWindow, const QStringList& environment = {}, const EachWait& eachWait = {});

// The two files of one run of the batch file: the script it carries out and the transcript of
// the client it writes.
struct BatchFiles {
    QString script;
    QString transcript;
};

// What a run of the batch file came to: whether it ran, and the tail of its transcript.
struct BatchResult {
    bool ran = false;
    QByteArray transcript;
};

// One run of the batch file on `script`, as the player and ktwtool both make it: the transcript
// is made first, the user's own and empty, so that the batch file writes into it and never
// through a link planted under its name; the script, which holds the password, is written
// owner-only; the batch file runs on the two (see RunAndWait); the script is removed and the
// transcript's tail read (TranscriptTail). A failure on the way passes to the caller, without
// the script.
BatchResult RunBatch(ProcessRunner& runner, const QString& batchFile, const BatchFiles& files,
    const QByteArray& script, const QStringList& environment, const EachWait& eachWait = {});

// The tail of a transcript; opening it creates it, empty, when the batch file wrote none.
QByteArray ReadTranscript(const QString& path);

} // namespace kestova

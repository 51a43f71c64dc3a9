#pragma once

#include <QByteArray>
#include <QString>

namespace kestova {

class RunValues;

// Fills the run's MailIndex from the records of the message at `messagePath` and returns the
// media to open: the message itself, or the redirector file that an ASR record writes. Clears
// `startupCatchesFailures` once the redirector file is being written.
QString IndexMailRecords(RunValues& run, const QString& messagePath, bool& startupCatchesFailures);

// The redirector file's text for an ASR value: the location without its password, and an empty
// line.
QByteArray RedirectorText(const QByteArray& value);

} // namespace kestova

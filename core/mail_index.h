#pragma once

#include <QByteArray>

namespace kestova {

class RunValues;

// Fills the run's MailIndex from its records; an ASR record also writes the redirector file and
// points gMediaPath at it.
void IndexMailRecords(RunValues& run);

// The redirector file's text for an ASR value: the location without its password, and an empty
// line.
QByteArray RedirectorText(const QByteArray& value);

} // namespace kestova

#pragma once

namespace kestova {

class RunValues;

// Fills the run's MailIndex from its records; an ASR record also writes the redirector file and
// points gMediaPath at it.
void IndexMailRecords(RunValues& run);

} // namespace kestova

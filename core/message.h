#pragma once

#include "mail/mail_file.h"

#include <QString>

namespace kestova {

// The message of the run: its records, their index and where the message file lies. Start-up
// fills it once it has read the message; from then on the rest of the program only reads it.
struct Message {
    MailRecordTable gMailRecords;
    MailIndex mailIndex;
    // The message file once its redirector file stands in for it as the media; "" before.
    QString gMailPath;
    bool gIsMail = false;
};

} // namespace kestova

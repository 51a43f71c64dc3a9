/*
 * Turns the scrambled bytes of a message file into a table of name and value records, and a table
 * back into text. ReadMailFile loads and unscrambles the file, has ParseMailText split it, and
 * puts each ASR value through CheckClipLocation. ParseMailText first counts the tildes and then
 * cuts out that many records, so both passes must agree on the layout. Positions in the text and
 * in the table are 1-based, with 0 for none, and indexOf finds the table positions that
 * carriesAccessRecords works from.
 */
#include "mail/mail_file.h"

#include "build_settings.h"
#include "platform/errors.h"
#include "platform/private_files.h"
#include "platform/qpro32.h"

#include <QFile>

#include <algorithm>
#include <limits>

namespace kestova {

namespace {

    constexpr char Tilde = '~';
    constexpr char CarriageReturn = '\r';
    constexpr char Pilcrow = '\xB6';

    // Positions, lengths and the count are 16-bit signed numbers; a result outside their range
    // makes the text unreadable, as it would overflow the reader's arithmetic.
    std::int16_t checked(long value)
    {
        if (value < std::numeric_limits<std::int16_t>::min()
            || value > std::numeric_limits<std::int16_t>::max())
            throw MailFormatError(
                QT_TRANSLATE_NOOP("kestova::MailFile", "a position leaves the 16-bit range"));
        return static_cast<std::int16_t>(value);
    }

    // The 1-based position of the first `c` at or after 1-based `start`, or 0.
    std::int16_t find(const QByteArray& text, char c, std::int16_t start)
    {
        if (start < 1)
            throw MailFormatError(
                QT_TRANSLATE_NOOP("kestova::MailFile", "a search starts before the text"));
        const qsizetype index = text.indexOf(c, start - 1);
        return index < 0 ? 0 : checked(static_cast<long>(index) + 1);
    }

    // `length` characters from 1-based `start`; a negative length breaks the format.
    QByteArray mid(const QByteArray& text, std::int16_t start, long length, const char* what)
    {
        if (length < 0)
            throw MailFormatError(what);
        return text.mid(start - 1, checked(length));
    }

    // Reader and writer share this test, so both agree, in any letter case, which records end in
    // the pilcrow.
    bool isMessageName(const QByteArray& name) { return name.toUpper() == "MESSAGE"; }

    std::int16_t countRecords(const QByteArray& text)
    {
        std::int16_t count = 0;
        std::int16_t start = 1;
        for (;;) {
            const std::int16_t p = find(text, Tilde, start);
            if (p == 0)
                return count;
            count = checked(count + 1L);
            // Resumes behind the character that follows the tilde, so a second tilde directly
            // after a counted one is not counted.
            start = checked(p + 2L);
        }
    }

} // namespace

QByteArray recordValue(const MailRecordTable& records, std::int16_t position)
{
    return position > 0 && position <= records.count() ? records[position].Value : QByteArray();
}

bool ParseMailText(const QByteArray& text, MailRecordTable& records)
{
    const std::int16_t count = countRecords(text);
    if (count == 0)
        return false;
    // Filled apart from the caller's table, which keeps its old contents when the text holds no
    // record or breaks the format.
    MailRecordTable parsed;
    parsed.resize(count);
    std::int16_t s = 1;
    for (int j = 1; j <= count; ++j) {
        const std::int16_t p2 = find(text, Tilde, s);
        MailRecord& record = parsed[j];
        // With WHO~Al and CR LF at s = 1, p2 is 4 and the name is mid(1, 3). A missing tilde gives
        // p2 = 0, hence a negative length and the exception. A further tilde in an earlier value
        // can end up here, since it was counted as a record of its own.
        record.Name = mid(text, s, static_cast<long>(p2) - s,
            QT_TRANSLATE_NOOP("kestova::MailFile", "a record has no \"~\""));
        std::int16_t p3 = 0;
        if (isMessageName(record.Name)) {
            p3 = find(text, Pilcrow, s);
            s = checked(p3 + 3L);
        } else {
            p3 = find(text, CarriageReturn, s);
            s = checked(p3 + 2L);
        }
        // In the same example p3 is 7, so the value is mid(5, 2), Al, and s has moved on to 9. The
        // end is searched from the start of the name, so an end that is missing (p3 = 0) or lies
        // before the tilde makes the length negative and throws.
        record.Value = mid(text, checked(p2 + 1L), static_cast<long>(p3) - p2 - 1,
            QT_TRANSLATE_NOOP(
                "kestova::MailFile", "a record has no end, or a value holds a further \"~\""));
    }
    records = std::move(parsed);
    return true;
}

void CheckClipLocation(const QByteArray& value)
{
    // Without the cast, code page letters from 0x80 up would be negative where char is signed and
    // count as control characters.
    const auto control = [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7F; };
    // The player plays the redirector's first line and the Post Office is asked for the name
    // behind the last "/": both must come from this one line.
    if (value.contains('\r') || value.contains('\n'))
        throw MailFormatError(
            QT_TRANSLATE_NOOP("kestova::MailFile", "the clip's location holds a line break"));
    // Without a slash lastIndexOf gives -1 and the whole value is the name; a value ending in a
    // slash leaves an empty name, refused below.
    const QByteArray name = value.mid(value.lastIndexOf('/') + 1);
    if (name.trimmed().isEmpty() || name == "." || name == "..")
        throw MailFormatError(
            QT_TRANSLATE_NOOP("kestova::MailFile", "the clip's location names no file"));
    if (name.size() > MaxClipNameBytes)
        throw MailFormatError(
            QT_TRANSLATE_NOOP("kestova::MailFile", "the clip's name is too long"));
    if (std::any_of(name.begin(), name.end(), control))
        throw MailFormatError(
            QT_TRANSLATE_NOOP("kestova::MailFile", "the clip's name holds control characters"));
}

bool ReadMailFile(const QString& path, MailRecordTable& records)
{
    if (Exist(path) != -1)
        return false;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw PlatformError(FileNotFoundError, file.errorString());
    // One byte beyond the limit tells a file that is too long, however long it is.
    QByteArray bytes = file.read(MaxMailFileBytes + 1);
    if (file.error() != QFileDevice::NoError)
        throw PlatformError(DeviceIoError, file.errorString());
    file.close();
    if (bytes.size() > MaxMailFileBytes)
        throw MailFormatError(
            QT_TRANSLATE_NOOP("kestova::MailFile", "the message file is too long"));
    Encrypt2(bytes.data(), static_cast<std::size_t>(bytes.size()), QByteArray(build::MailFileKey));
    if (!ParseMailText(bytes, records))
        return false;
    // Looks at each ASR record, not just the last one, which indexOf would pick. The caller's
    // table already holds the new records when this throws.
    for (std::int16_t i = 1; i <= records.count(); ++i) {
        if (records[i].Name.toUpper() == "ASR")
            CheckClipLocation(records[i].Value);
    }
    return true;
}

QByteArray FormatMailText(const MailRecordTable& records)
{
    QByteArray text;
    for (int i = 1; i <= records.count(); ++i) {
        const MailRecord& record = records[i];
        text += record.Name + Tilde + record.Value;
        // The end marks match the steps in ParseMailText: three bytes for MESSAGE, two otherwise.
        // Nothing is escaped, so reading the text back relies on values free of tildes and of
        // their own end mark.
        text += isMessageName(record.Name) ? QByteArray("\xB6\r\n") : QByteArray("\r\n");
    }
    return text;
}

MailIndex indexOf(const MailRecordTable& records)
{
    MailIndex index;
    for (std::int16_t i = 1; i <= records.count(); ++i) {
        const QByteArray n = records[i].Name.toUpper();
        std::int16_t* slot = n == "ASR"           ? &index.ASR
            : n == "WHO"                          ? &index.WHO
            : n == "SEQ"                          ? &index.SEQ
            : n == "CANDOWNLOAD"                  ? &index.CANDOWNLOAD
            : n == "DAYSTOKEEP"                   ? &index.DAYSTOKEEP
            : n == "HOSTNAME"                     ? &index.HOSTNAME
            : n == "LOGINNAME"                    ? &index.LOGINNAME
            : n == "PASSWORD"                     ? &index.PASSWORD
            : n == "MAILHOST"                     ? &index.MAILHOST
                                                  : nullptr;
        // A later record of the same name overwrites the earlier position: WHO at 2 and 5 gives 5.
        if (slot)
            *slot = i;
    }
    return index;
}

bool carriesAccessRecords(const MailRecordTable& records, const MailIndex& index)
{
    // The index must come from this same table, as its positions are used below to look up
    // records.
    if (!(index.HOSTNAME && index.LOGINNAME && index.PASSWORD && index.MAILHOST))
        return false;
    for (const std::int16_t position : { index.HOSTNAME, index.LOGINNAME, index.PASSWORD }) {
        if (records[position].Value.trimmed().isEmpty())
            return false;
    }
    return true;
}

} // namespace kestova

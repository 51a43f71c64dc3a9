#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <stdexcept>
#include <vector>

namespace kestova {

// One record of a message file; both texts are bytes of the 8-bit code page, exactly as written.
struct MailRecord {
    QByteArray Name;
    QByteArray Value;
    bool operator==(const MailRecord&) const = default;
};

// The run's records, indexed from 1 to count() in file order.
class MailRecordTable {
public:
    std::int16_t count() const { return static_cast<std::int16_t>(m_records.size()); }
    const MailRecord& operator[](int position) const { return m_records.at(position - 1); }
    MailRecord& operator[](int position) { return m_records.at(position - 1); }
    void resize(int count) { m_records.assign(static_cast<std::size_t>(count), {}); }
    bool operator==(const MailRecordTable&) const = default;

private:
    std::vector<MailRecord> m_records;
};

// Positions in the record table of the records other parts need; 0 where a record is absent.
struct MailIndex {
    std::int16_t ASR = 0;
    std::int16_t WHO = 0;
    std::int16_t SEQ = 0;
    std::int16_t CANDOWNLOAD = 0;
    std::int16_t DAYSTOKEEP = 0;
    std::int16_t HOSTNAME = 0;
    std::int16_t LOGINNAME = 0;
    std::int16_t PASSWORD = 0;
    std::int16_t MAILHOST = 0;
    bool operator==(const MailIndex&) const = default;
};

// The value of the record at `position`, or nothing for position 0.
QByteArray recordValue(const MailRecordTable& records, std::int16_t position);

// Splits an unscrambled record text into records. Gives false when it holds no record; throws
// MailFormatError where the text breaks the format.
bool ParseMailText(const QByteArray& text, MailRecordTable& records);

// The format cannot place a record beyond 32 KB; a longer file is refused unread.
inline constexpr qsizetype MaxMailFileBytes = 64 * 1024;
// The longest clip name a file system takes.
inline constexpr qsizetype MaxClipNameBytes = 255;

// Reads and unscrambles the message file at `path` into `records`; true when it holds at least
// one record. Throws where the file cannot be read, is too long, breaks the format, or has an
// ASR record that CheckClipLocation refuses.
bool ReadMailFile(const QString& path, MailRecordTable& records);

// Throws MailFormatError unless an ASR value is one line whose text behind the last "/" names a
// file: not empty, not "." or "..", at most MaxClipNameBytes bytes, without control characters.
void CheckClipLocation(const QByteArray& value);

// The record text of `records` as the sender's tool writes it (MESSAGE records end in the pilcrow).
QByteArray FormatMailText(const MailRecordTable& records);

// Fills a MailIndex from a record table alone (what IndexMailRecords records, without its files).
MailIndex indexOf(const MailRecordTable& records);

// True when the message carries its own Post Office access: all four access records, and a
// host, login and password that are not empty or only blanks. A message without them (a sender
// who leaves them blank would have the recipient type their own password for the sender's host)
// uses none of the four. An empty MAILHOST still counts.
bool carriesAccessRecords(const MailRecordTable& records, const MailIndex& index);

struct MailFormatError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

} // namespace kestova

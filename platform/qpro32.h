#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>

namespace kestova {

// -1 when a regular file of that name exists, 0 otherwise (a directory is not a file).
std::int16_t Exist(const QString& path);

// Scrambles `length` bytes of `data` in place with `key`. The scramble is keyed, keeps the byte
// count and is its own inverse: applying it twice with the same key restores the bytes. It works
// on the byte count, so a zero byte inside the data does not cut it short.
void Encrypt2(char* data, std::size_t length, const QByteArray& key);
QByteArray Encrypt2(QByteArray data, const QByteArray& key);

} // namespace kestova

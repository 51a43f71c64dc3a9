#pragma once

// Sound files for the tests of the sounds: the program's own, the same coded otherwise by
// ffmpeg, and ffmpeg's decoding of a file as the reference that what was played is held to.

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace kestova::test {

// A sound file in the program folder (`Exit.wav`, `ding.wav`).
QString programSound(const QString& name);

// Codes `source` anew into `target` with ffmpeg's output `options` ("-c:a", "adpcm_ima_wav");
// false when ffmpeg fails.
bool encodeSound(const QString& source, const QString& target, const QStringList& options);

// The samples of a sound file as ffmpeg decodes them: 16-bit little-endian, interleaved, at the
// file's own rate and channels; empty where ffmpeg cannot decode it.
QByteArray ffmpegSamples(const QString& path);

// How far `samples` are from `reference` (both 16-bit): the root mean square of their
// difference over the length they share, against that of the reference.
double relativeError(const QByteArray& samples, const QByteArray& reference);

} // namespace kestova::test

/*
 * Runs the ffmpeg command to recode and to decode sound files, and measures how far two runs of
 * 16-bit samples lie apart. The decoded bytes come back in memory, ready to serve as the reference
 * of the comparison.
 */
#include "tests/support/sounds.h"

#include <QProcess>
#include <QtEndian>

#include <algorithm>
#include <cmath>

namespace kestova::test {

QString programSound(const QString& name)
{
    return QStringLiteral(KESTOVA_PROGRAM_DIR "/") + name;
}

bool encodeSound(const QString& source, const QString& target, const QStringList& options)
{
    // ffmpeg applies options to the file named next, so `options` must stand between the source
    // and the target; -y overwrites a target that exists.
    const QStringList arguments = QStringList { QStringLiteral("-loglevel"),
        QStringLiteral("error"), QStringLiteral("-nostdin"), QStringLiteral("-y"),
        QStringLiteral("-i"), source }
        + options + QStringList { target };
    return QProcess::execute(QStringLiteral("ffmpeg"), arguments) == 0;
}

QByteArray ffmpegSamples(const QString& path)
{
    QProcess ffmpeg;
    ffmpeg.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    ffmpeg.start(QStringLiteral("ffmpeg"),
        { QStringLiteral("-loglevel"), QStringLiteral("error"), QStringLiteral("-nostdin"),
            QStringLiteral("-i"), path, QStringLiteral("-f"), QStringLiteral("s16le"),
            QStringLiteral("-") });
    // A program that could not be started ends here too, as the wait then gives false.
    if (!ffmpeg.waitForFinished(30000) || ffmpeg.exitStatus() != QProcess::NormalExit
        || ffmpeg.exitCode() != 0)
        return {};
    return ffmpeg.readAllStandardOutput();
}

double relativeError(const QByteArray& samples, const QByteArray& reference)
{
    const qsizetype count = std::min(samples.size(), reference.size()) / 2;
    double difference = 0;
    double level = 0;
    for (qsizetype i = 0; i < count; ++i) {
        const double ours = qFromLittleEndian<qint16>(samples.constData() + 2 * i);
        const double theirs = qFromLittleEndian<qint16>(reference.constData() + 2 * i);
        difference += (ours - theirs) * (ours - theirs);
        level += theirs * theirs;
    }
    // With 90 against 100 throughout this is sqrt(100 / 10000) = 0.1; a silent or empty reference
    // gives 1.0 instead of dividing by zero.
    return level > 0 ? std::sqrt(difference / level) : 1.0;
}

} // namespace kestova::test

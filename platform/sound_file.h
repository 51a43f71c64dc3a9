#pragma once

#include <QString>
#include <QtGlobal>

#include <memory>
#include <optional>
#include <vector>

struct sf_private_tag;

namespace kestova {

// A sound file opened for playing, through libsndfile: WAVE files of every coding it knows
// (PCM, floating point, A-law, mu-law, IMA and Microsoft ADPCM, GSM 6.10, MPEG Layer III), and
// the other formats it reads. Its samples are read a slice at a time as native 16-bit integers,
// which both sound outputs take as they are.
class SoundFile {
public:
    // Nothing for a file that libsndfile cannot decode, or whose layout no sound output takes.
    static std::optional<SoundFile> open(const QString& path);

    int rate() const { return m_rate; }
    int channels() const { return m_channels; }
    // Reads up to `frames` frames into `samples` (room for frames × channels); fewer at the end,
    // 0 after it or where the coded samples stop making sense.
    qsizetype read(qint16* samples, qsizetype frames);

private:
    struct Close {
        void operator()(sf_private_tag* file) const;
    };
    SoundFile(sf_private_tag* file, int rate, int channels);

    std::unique_ptr<sf_private_tag, Close> m_file;
    int m_rate = 0;
    int m_channels = 0;
    std::vector<float> m_decoded;
};

} // namespace kestova

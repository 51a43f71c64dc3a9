#pragma once

#include <QWidget>

namespace kestova {

class Run;

// The status window: the loudspeaker for sound-only clips, the banner during transfers.
class FrmAudioStream : public QWidget {
    Q_OBJECT
public:
    explicit FrmAudioStream(Run& run);
};

} // namespace kestova

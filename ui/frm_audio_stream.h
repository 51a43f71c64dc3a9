#pragma once

#include <QWidget>

class QTimer;

namespace kestova {

class Run;

// The status window: the loudspeaker for sound-only clips, the banner during transfers.
class FrmAudioStream : public QWidget {
    Q_OBJECT
public:
    explicit FrmAudioStream(Run& run);

    QTimer* timer1() const { return m_timer1; }

private:
    QTimer* m_timer1;
};

// Turns the status window into the banner above all windows (loading it first if need be).
void ShowTransferWindow(Run& run);
// Puts a text of at most 100 characters between rows of dots into the banner.
void SetStatusText(Run& run, const QString& text);
// Sets the banner line; without a text, "Please wait...".
void SetStatusCaption(Run& run, const QString& caption = QString());

} // namespace kestova

#pragma once

#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QProgressBar;
class QTimer;

namespace kestova {

class WindowRegistry;
class AnimatedPicture;
class Panel;

// The status window: the loudspeaker for sound-only clips, the banner during transfers. It is
// loaded sized to the loudspeaker and centred, hidden.
class FrmAudioStream : public QWidget {
    Q_OBJECT
public:
    FrmAudioStream();
    ~FrmAudioStream() override;

    QTimer* timer1() const { return m_timer1; }
    AnimatedPicture* pb() const { return m_pb; }
    Panel* SSPanel1() const { return m_panel; }
    QLabel* Label1() const { return m_label1; }
    // The thin bar along the banner's lower edge: how much of a download has arrived.
    QProgressBar* progressBar() const { return m_progress; }

    // Enabling a timer that runs already leaves it alone.
    void setTimer1Enabled(bool enabled);
    bool timer1Enabled() const;

    // A tick of timer1: the loudspeaker's next picture, or the banner line scrolled one place.
    void timer1Tick();

    // Set once a transfer has put a text into the banner: the timer then scrolls the banner
    // line rather than turning the loudspeaker.
    bool bannerMode() const { return m_bannerMode; }
    void setBannerMode() { m_bannerMode = true; }

private:
    bool m_bannerMode = false;
    QTimer* m_timer1;
    AnimatedPicture* m_pb;
    Panel* m_panel;
    QLabel* m_label1;
    QProgressBar* m_progress;
};

// How far a transfer has got: bytes done of the whole, and the seconds left when they can be
// told yet.
struct TransferProgress {
    qint64 done = 0;
    qint64 total = 0;
    std::optional<double> secondsLeft;

    // The whole fraction done, from 0 to 1.
    double fraction() const;
};

// Told how far a transfer has got (0 to 1), and nothing once none runs: the desktop's launcher
// entry, which the program sets on its run.
using ProgressListener = std::function<void(std::optional<double>)>;

// Shows the progress on the banner's bar, its bytes, percent and time left in the bar's
// accessible name, and tells `listener` (when there is one).
void ShowTransferProgress(
    WindowRegistry& windows, const ProgressListener& listener, const TransferProgress& progress);
// Hides the bar and tells the listener that no transfer runs.
void HideTransferProgress(WindowRegistry& windows, const ProgressListener& listener);

// The bar's accessible name: "N of M bytes, P %, S s left".
QString TransferProgressText(const TransferProgress& progress);

// Turns the status window into the banner above all windows (loading it first if need be).
void ShowTransferWindow(WindowRegistry& windows);
// Puts a text of at most 100 characters between rows of dots into the banner.
void SetStatusText(WindowRegistry& windows, const QString& text);
// Sets the banner line; without a text (a null QString), "Please wait...".
void SetStatusCaption(WindowRegistry& windows, const QString& caption = QString());

// The banner line after one tick: its last 99 characters followed by its first.
QString ScrolledCaption(const QString& caption);

// The run's status window, loaded on its first use.
FrmAudioStream& frmAudioStream(WindowRegistry& windows);

} // namespace kestova

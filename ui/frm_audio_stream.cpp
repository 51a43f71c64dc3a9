#include "ui/frm_audio_stream.h"

#include "core/window_registry.h"
#include "platform/events.h"
#include "platform/naming.h"
#include "platform/twips.h"
#include "ui/controls/animated_picture.h"
#include "ui/controls/panel.h"
#include "ui/picture.h"
#include "ui/window_effects.h"

#include <QCoreApplication>
#include <QLabel>
#include <QProgressBar>
#include <QTimer>

#include <algorithm>
#include <cmath>

namespace kestova {

namespace {

constexpr int LoudspeakerPictures = 6;

// The list follows the picture numbers: speaker1 is at index 0 and is shown as number 1.
QList<QPixmap> loudspeakerPictures(const QSize& size)
{
    QList<QPixmap> pictures;
    for (int i = 1; i <= LoudspeakerPictures; ++i)
        pictures << artwork(QStringLiteral("speaker%1").arg(i), size);
    return pictures;
}

// A bar of three pixels inside the banner's bevel, below the line, in the player's colours.
QProgressBar* makeProgressBar(QWidget* panel)
{
    auto* bar = new QProgressBar(panel);
    nameControl(bar, QStringLiteral("prgTransfer"));
    bar->setRange(0, 100);
    bar->setTextVisible(false);
    bar->setGeometry(1, panel->height() - 4, panel->width() - 2, 3);
    bar->setStyleSheet(QStringLiteral("QProgressBar { border: none; background: #101418; }"
                                      "QProgressBar::chunk { background: #2f6fd6; }"));
    bar->hide();
    return bar;
}

} // namespace

FrmAudioStream::FrmAudioStream()
    : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint)
    , m_timer1(new QTimer(this))
    , m_pb(new AnimatedPicture(QStringLiteral("pb"), this))
    , m_panel(new Panel(QStringLiteral("SSPanel1"), this))
    , m_label1(new QLabel(m_panel))
{
    nameControl(this, QStringLiteral("frmAudioStream"));
    setWindowTitle(tr("Kestova Mail Player"));
    m_timer1->setInterval(500);
    connect(m_timer1, &QTimer::timeout, this, &FrmAudioStream::timer1Tick);

    setTwGeometry(m_pb, 0, 0, 795, 1095);
    m_pb->setPictures(loudspeakerPictures(m_pb->size()));

    setTwGeometry(m_panel, 0, 0, 5205, 435);
    m_panel->hide();
    nameControl(m_label1, QStringLiteral("Label1"));
    setTwGeometry(m_label1, 30, 120, 5145, 225);
    m_label1->setTextFormat(Qt::PlainText);
    m_label1->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_progress = makeProgressBar(m_panel);

    setTwWidth(this, twWidth(m_pb));
    setTwHeight(this, twHeight(m_pb));
    CenterForm(this);
}

FrmAudioStream::~FrmAudioStream() = default;

void FrmAudioStream::setTimer1Enabled(bool enabled)
{
    // Starting a running timer would begin its interval anew, so calls closer together than 500 ms
    // would hold off every tick.
    if (!enabled)
        m_timer1->stop();
    else if (!m_timer1->isActive())
        m_timer1->start();
}

bool FrmAudioStream::timer1Enabled() const
{
    return m_timer1->isActive();
}

QString ScrolledCaption(const QString& caption)
{
    // A line of exactly 100 characters rotates by one place and keeps its length, which is what
    // the dots of SetStatusText aim at.
    return caption.right(99) + caption.left(1);
}

void FrmAudioStream::timer1Tick()
{
    if (!m_bannerMode) {
        const int n = m_pb->pictureNumber();
        m_pb->setPictureNumber(n == LoudspeakerPictures ? 1 : n + 1);
        return;
    }
    m_label1->setText(ScrolledCaption(m_label1->text()));
    doEvents();
}

void ShowTransferWindow(WindowRegistry& windows)
{
    FrmAudioStream& window = frmAudioStream(windows);
    if (!window.isVisible())
        window.show();
    window.pb()->hide();
    window.SSPanel1()->show();
    window.Label1()->show();
    setTwWidth(&window, twWidth(window.SSPanel1()));
    setTwHeight(&window, twHeight(window.SSPanel1()));
    window.setTimer1Enabled(true);
    doEvents();
    CenterForm(&window);
    MakeTopmost(&window);
    doEvents();
}

void SetStatusText(WindowRegistry& windows, const QString& text)
{
    // A text longer than the line gets no dots rather than a failure.
    const double half = std::max(0.0, (100.0 - double(text.size())) / 2.0);
    const QString dots(qsizetype(std::nearbyint(half)), QLatin1Char('.'));
    SetStatusCaption(windows, dots + text + dots);
    FrmAudioStream& window = frmAudioStream(windows);
    window.Label1()->setAlignment(Qt::AlignCenter);
    window.setBannerMode();
}

void SetStatusCaption(WindowRegistry& windows, const QString& caption)
{
    frmAudioStream(windows).Label1()->setText(
        caption.isNull() ? FrmAudioStream::tr("Please wait...") : caption);
}

double TransferProgress::fraction() const
{
    if (total <= 0)
        return 0;
    return std::clamp(double(done) / double(total), 0.0, 1.0);
}

QString TransferProgressText(const TransferProgress& progress)
{
    const int percent = int(progress.fraction() * 100);
    const QString text = QCoreApplication::translate("kestova::FrmAudioStream",
        "%1 of %2 bytes, %3 %")
                             .arg(progress.done)
                             .arg(progress.total)
                             .arg(percent);
    if (!progress.secondsLeft)
        return text;
    return text
        + QCoreApplication::translate("kestova::FrmAudioStream", ", %1 s left")
              .arg(qint64(std::ceil(std::max(0.0, *progress.secondsLeft))));
}

void ShowTransferProgress(
    WindowRegistry& windows, const ProgressListener& listener, const TransferProgress& progress)
{
    QProgressBar* bar = frmAudioStream(windows).progressBar();
    bar->setValue(int(progress.fraction() * 100));
    bar->setAccessibleName(TransferProgressText(progress));
    bar->show();
    if (listener)
        listener(progress.fraction());
}

void HideTransferProgress(WindowRegistry& windows, const ProgressListener& listener)
{
    if (FrmAudioStream* window = windows.find<FrmAudioStream>())
        window->progressBar()->hide();
    if (listener)
        listener(std::nullopt);
}

FrmAudioStream& frmAudioStream(WindowRegistry& windows)
{
    return windows.load<FrmAudioStream>();
}

} // namespace kestova

#include "ui/frm_audio_stream.h"

#include "app/run.h"

#include <QTimer>

namespace kestova {

FrmAudioStream::FrmAudioStream(Run&)
    : m_timer1(new QTimer(this))
{
    setObjectName(QStringLiteral("frmAudioStream"));
    m_timer1->setInterval(500);
}

void ShowTransferWindow(Run& run)
{
    run.frmAudioStream().show();
}

void SetStatusText(Run& run, const QString&)
{
    run.gBannerMode = true;
}

void SetStatusCaption(Run&, const QString&)
{
}

} // namespace kestova

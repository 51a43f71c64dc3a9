#include "ui/frm_audio_stream.h"

#include "app/run.h"

namespace kestova {

FrmAudioStream::FrmAudioStream(Run&)
{
    setObjectName(QStringLiteral("frmAudioStream"));
}

} // namespace kestova

#pragma once

#include <QString>

namespace kestova {

class Run;

// Hands gMediaPath to the player control and sizes the video window to its picture. True when
// the control accepted the media, with or without a picture; false after the failure has been
// reported to the user. Sets gMediaOpened, gHasVideo and gIsStream.
bool OpenMedia(Run& run);

// Whether a media is streamed (it buffers): a clip or a redirector file, by the last three
// letters of its name.
bool IsStreamMedia(const QString& path);

// The two reports of a media that cannot be opened.
QString DeletedMessageText();
QString DeletedMessageTitle();
QString OpenFailureText();

} // namespace kestova

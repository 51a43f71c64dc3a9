#pragma once

#include <QString>

#include <exception>

namespace kestova {

class Run;

// A media handed to the player control before its turn (while the start sound plays), and the
// failure of that open, which waits for OpenMedia to report it.
struct EarlyOpen {
    QString media; // empty when nothing was opened early
    std::exception_ptr failure;
};

// Hands `media` to the player control at once; a failure is kept, not reported.
EarlyOpen OpenEarly(Run& run, const QString& media);

// Hands `media` to the player control and sizes the video window to its picture. True when the
// control accepted the media, with or without a picture; false after the failure has been
// reported to the user. The one writer of the run's MediaState: sets gMediaPath to `media`, and
// gMediaOpened, gHasVideo and gIsStream. `early` is the outcome of an early open, used instead
// of opening again when it opened this media.
bool OpenMedia(Run& run, const QString& media, const EarlyOpen& early = {});

// Whether a media is streamed (it buffers): a clip or a redirector file, by the last three
// letters of its name.
bool IsStreamMedia(const QString& path);

// The two reports of a media that cannot be opened.
QString DeletedMessageText();
QString DeletedMessageTitle();
QString OpenFailureText();

} // namespace kestova

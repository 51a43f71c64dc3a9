#pragma once

#include <QString>

namespace kestova {

// What opening the media learnt: the media handed to the control, whether the control took it,
// whether it shows a picture and whether it is streamed. Only opening the media writes it.
struct MediaState {
    QString gMediaPath;
    bool gMediaOpened = false;
    bool gHasVideo = false;
    bool gIsStream = false;
};

} // namespace kestova

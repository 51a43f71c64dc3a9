#pragma once

#include <QString>

namespace kestova {

// `text` as it may be printed on a terminal or shown in a window when a stranger (a server, a
// file) wrote it: every C0 and C1 control character and DEL becomes U+FFFD, so that no escape
// sequence can retitle or clear a terminal, move its cursor or forge a line.
QString printableText(QString text);

} // namespace kestova

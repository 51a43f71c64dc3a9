/*
 * Replaces control characters one for one in its own copy, so length and positions stay unchanged.
 */
#include "platform/printable_text.h"

namespace kestova {

QString printableText(QString text)
{
    for (QChar& c : text) {
        const char16_t code = c.unicode();
        if (code < 0x20 || (code >= 0x7F && code <= 0x9F))
            c = QChar::ReplacementCharacter;
    }
    return text;
}

} // namespace kestova

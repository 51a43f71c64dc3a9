/*
 * Converts between CP1252 bytes and QString through iconv, with UTF-32LE as the step between. Both
 * directions share convert and differ in the size of an input unit and in the fallback for what
 * iconv refuses.
 */
#include "platform/codepage.h"

#include <QList>

#include <iconv.h>

#include <cerrno>
#include <cstring>
#include <memory>

namespace kestova {

namespace {

    struct IconvCloser {
        void operator()(void* cd) const { iconv_close(static_cast<iconv_t>(cd)); }
    };

    // Converts with iconv, byte by byte where a byte has no mapping: such a byte (the five unused
    // positions of CP1252, or a character outside it) is passed through as the fallback.
    template <class Fallback>
    QByteArray convert(const char* to, const char* from, const QByteArray& in, int unit,
        Fallback fallback)
    {
        std::unique_ptr<void, IconvCloser> cd(iconv_open(to, from));
        // iconv_open reports failure as -1, which unique_ptr would take for a real handle; it is
        // let go so that iconv_close does not get it.
        if (cd.get() == reinterpret_cast<void*>(-1)) {
            cd.release();
            return {};
        }
        QByteArray out;
        out.reserve(in.size() * 4);
        char* inPtr = const_cast<char*>(in.constData());
        size_t inLeft = static_cast<size_t>(in.size());
        char buffer[256];
        while (inLeft > 0) {
            char* outPtr = buffer;
            size_t outLeft = sizeof buffer;
            const size_t rc = iconv(static_cast<iconv_t>(cd.get()), &inPtr, &inLeft, &outPtr, &outLeft);
            out.append(buffer, static_cast<qsizetype>(outPtr - buffer));
            // E2BIG only means the buffer is full, and the next round goes on from where inPtr
            // stopped. Other errors leave inPtr at the refused unit, which must be stepped over by
            // hand or the loop would not end.
            if (rc == static_cast<size_t>(-1) && errno != E2BIG) {
                out.append(fallback(inPtr));
                inPtr += unit;
                inLeft -= static_cast<size_t>(unit);
            }
        }
        return out;
    }

} // namespace

QString fromCodePage(const QByteArray& bytes)
{
    const QByteArray utf32 = convert("UTF-32LE", "CP1252", bytes, 1, [](const char* p) {
        const char32_t c = static_cast<unsigned char>(*p);
        return QByteArray(reinterpret_cast<const char*>(&c), 4);
    });
    return QString::fromUcs4(reinterpret_cast<const char32_t*>(utf32.constData()), utf32.size() / 4);
}

QByteArray toCodePage(const QString& text)
{
    const QList<uint> ucs4 = text.toUcs4();
    QByteArray in(reinterpret_cast<const char*>(ucs4.constData()), ucs4.size() * 4);
    return convert("CP1252", "UTF-32LE", in, 4, [](const char* p) {
        char32_t c;
        memcpy(&c, p, 4);
        // U+0081 goes back to byte 0x81, while a character from U+0100 up that CP1252 lacks
        // becomes "?".
        return QByteArray(1, c < 0x100 ? static_cast<char>(c) : '?');
    });
}

} // namespace kestova

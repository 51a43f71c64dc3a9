#include "platform/process_setup.h"

#include "platform/errors.h"
#include "platform/nsoplay.h"

#include <QCoreApplication>

#include <malloc.h>

#include <clocale>
#include <cstring>

namespace kestova {

namespace {

// Memory blocks of this size or more are taken from and given back to the system directly.
constexpr int LargeBlockBytes = 1024 * 1024;

} // namespace

void setUpProcess()
{
    std::setlocale(LC_NUMERIC, "C");
    // The engine reads the start of every file it opens into a fresh buffer of 10 MiB and frees
    // it soon after. The C library's adaptive threshold would keep the second such buffer in
    // the heap for the rest of the run; blocks this large go back to the system instead.
    mallopt(M_MMAP_THRESHOLD, LargeBlockBytes);
}

void requireEngineLocale()
{
    const char* locale = std::setlocale(LC_NUMERIC, nullptr);
    if (!locale || std::strcmp(locale, "C") != 0)
        throw PlatformError(MediaUnplayableError,
            QCoreApplication::translate(
                "kestova::Errors", "The media engine needs the C numeric locale, not \"%1\".")
                .arg(QString::fromLocal8Bit(locale ? locale : "")));
}

} // namespace kestova

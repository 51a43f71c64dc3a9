#pragma once

// What a fuzz target does when a check fails: it names the check and the input's detail
// (percent-encoded, so that any byte shows), and aborts, which libFuzzer keeps as a crash.

#include <QByteArray>

#include <cstdio>
#include <cstdlib>

namespace kestova::fuzz {

[[noreturn]] inline void fail(const char* what, const QByteArray& detail = {})
{
    std::fprintf(stderr, "fuzz: %s\n", what);
    if (!detail.isEmpty())
        std::fprintf(stderr, "  %s\n", detail.toPercentEncoding(" /=").constData());
    std::abort();
}

inline void check(bool ok, const char* what, const QByteArray& detail = {})
{
    if (!ok)
        fail(what, detail);
}

} // namespace kestova::fuzz

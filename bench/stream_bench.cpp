// One play of an ftp:// clip on an engine of its own, through our stream protocol (TLS under
// auto) or through the engine's own FTP reading, for the tls_stream benchmark:
//
//     kestova-bench-stream ours|engine URL SECONDS
//
// prints the seconds from the open to the first frame decoded and the share of a core that the
// process used over the next SECONDS of playback.
#include "media/curl_stream.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QString>

#include <mpv/client.h>

#include <sys/resource.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

double cpuSeconds()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec
        + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// Waits for `wanted`; false when the file ended or failed first.
bool waitFor(mpv_handle* mpv, mpv_event_id wanted)
{
    for (;;) {
        const mpv_event* event = mpv_wait_event(mpv, 30);
        if (event->event_id == wanted)
            return true;
        if (event->event_id == MPV_EVENT_END_FILE || event->event_id == MPV_EVENT_NONE)
            return false;
    }
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 4 || (std::strcmp(argv[1], "ours") != 0 && std::strcmp(argv[1], "engine") != 0)) {
        std::fprintf(stderr, "usage: kestova-bench-stream ours|engine URL SECONDS\n");
        return 2;
    }
    std::setlocale(LC_NUMERIC, "C");
    const bool ours = std::strcmp(argv[1], "ours") == 0;
    const double seconds = std::atof(argv[3]);
    mpv_handle* mpv = mpv_create();
    for (const auto& [name, value] : { std::pair { "config", "no" }, { "terminal", "no" },
             { "vo", "null" }, { "ao", "null" }, { "network-timeout", "15" }, { "hwdec", "no" } })
        mpv_set_option_string(mpv, name, value);
    if (mpv_initialize(mpv) < 0)
        return 1;
    kestova::CurlStreamProtocol streams;
    QByteArray location = argv[2];
    if (ours) {
        streams.registerWith(mpv);
        kestova::StreamTarget target;
        target.url = QString::fromUtf8(argv[2]);
        location = streams.prepare(target).toUtf8();
    }
    QElapsedTimer clock;
    clock.start();
    const char* words[] = { "loadfile", location.constData(), nullptr };
    mpv_command(mpv, words);
    if (!waitFor(mpv, MPV_EVENT_PLAYBACK_RESTART)) {
        std::fprintf(stderr, "the clip did not play\n");
        return 1;
    }
    const double firstFrame = clock.nsecsElapsed() / 1e9;
    const double cpuBefore = cpuSeconds();
    clock.restart();
    while (clock.elapsed() < seconds * 1000)
        mpv_wait_event(mpv, 0.1);
    const double share = (cpuSeconds() - cpuBefore) / (clock.nsecsElapsed() / 1e9);
    std::printf("%.6f %.6f\n", firstFrame, share);
    mpv_terminate_destroy(mpv);
    return 0;
}

// The CPU that playing one sound costs the program, as the start sound and the error sound are
// played:
//
//     kestova-bench-sound FILE COUNT
//
// plays FILE COUNT times through one sound player, each time synchronously, and prints the CPU
// (user and system, every thread of the process) of the first sound, which also sets up what the
// player keeps, and the median of the others. Where the sound goes (a sound server, ALSA's
// default device, nowhere) is the environment's choice: bench/sound_cpu.sh runs it in each.
#include "platform/process_setup.h"
#include "platform/sound_system.h"

#include <QCoreApplication>
#include <QStringList>

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace kestova;

namespace {

double cpuSeconds()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    const auto seconds = [](const timeval& time) { return time.tv_sec + time.tv_usec / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

double median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const std::size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    setUpProcess();
    const QStringList args = QCoreApplication::arguments();
    const int count = args.size() == 3 ? args[2].toInt() : 0;
    if (count < 2) {
        std::fprintf(stderr, "usage: %s FILE COUNT (at least 2)\n", argv[0]);
        return 2;
    }
    SystemSoundPlayer player;
    std::vector<double> costs;
    for (int i = 0; i < count; ++i) {
        const double before = cpuSeconds();
        player.sndPlaySound(args[1], SND_SYNC);
        costs.push_back(cpuSeconds() - before);
    }
    const double first = costs.front();
    costs.erase(costs.begin());
    std::printf("first %.4f s, then %.4f s (median of %zu)\n", first, median(costs), costs.size());
    return 0;
}

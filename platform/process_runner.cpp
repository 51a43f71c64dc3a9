#include "platform/process_runner.h"

namespace kestova {

namespace {
    class FailedProcess final : public RunningProcess {
    public:
        int wait(int) override { return WAIT_FAILED; }
    };
} // namespace

std::unique_ptr<RunningProcess> QtProcessRunner::start(const QString&, const QStringList&, int)
{
    return std::make_unique<FailedProcess>();
}

} // namespace kestova

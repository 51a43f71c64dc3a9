#pragma once

#include "platform/process.h"

namespace kestova {

// Starts processes with QProcess.
class QtProcessRunner final : public ProcessRunner {
public:
    std::unique_ptr<RunningProcess> start(const QString& program, const QStringList& args,
        int showWindow) override;
};

} // namespace kestova

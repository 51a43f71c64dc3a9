#pragma once

#include "platform/process.h"

namespace kestova {

// Starts processes with QProcess, from an argument vector. There are no windows to show or hide
// here, so `showWindow` changes nothing. The child reads nothing and its own output is dropped:
// the programs the player runs write their results into files.
class QtProcessRunner final : public ProcessRunner {
public:
    std::unique_ptr<RunningProcess> start(const QString& program, const QStringList& args,
        int showWindow, const QStringList& environment) override;
};

} // namespace kestova

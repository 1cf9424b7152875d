#pragma once

class TData;

namespace core {

// TData::DebugMode looks for debug.txt in the data folder at each call. A batch that asks once
// per row (the payment import) holds a DebugSwitchOnce over its run: the folder is searched once,
// at its start, and every call within the run gives that answer (a folder search per row costs
// more than the row's posting).
class DebugSwitchOnce {
public:
    explicit DebugSwitchOnce(const TData& data);
    ~DebugSwitchOnce();
    DebugSwitchOnce(const DebugSwitchOnce&) = delete;
    DebugSwitchOnce& operator=(const DebugSwitchOnce&) = delete;

private:
    int outer_;
};

} // namespace core

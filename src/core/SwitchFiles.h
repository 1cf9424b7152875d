#pragma once

#include <string>
#include <string_view>

class TData;

namespace core {

// TData::DebugMode looks for debug.txt in the data folder at each call, and the distribution
// looks for debug.txt and debugx.txt at each payment. A batch that asks once per row (the
// payment import) holds a SwitchFilesOnce over its run: each switch file is searched for once,
// at the first question of the run, and every later question within the run gets that answer
// (a folder search per row costs more than the row's posting).
class SwitchFilesOnce {
public:
    explicit SwitchFilesOnce(const TData& data);
    ~SwitchFilesOnce();
    SwitchFilesOnce(const SwitchFilesOnce&) = delete;
    SwitchFilesOnce& operator=(const SwitchFilesOnce&) = delete;

private:
    int outer_;
};

// Whether the switch file `name` lies in folder: the run's answer while a SwitchFilesOnce is held
// on this thread, else the folder's now.
bool SwitchFileIn(const std::string& folder, std::string_view name);

} // namespace core

#include "FaultTable.h"

namespace virelm::sim {

void FaultTable::add(FaultSpec fault) {
    if (fault.code == 0)
        fault.code = 10;
    if (fault.text.empty())
        fault.text = "Сбой устройства при вызове " + fault.call + " (код " + std::to_string(fault.code) + ")";
    faults_.push_back(std::move(fault));
}

std::optional<FaultSpec> FaultTable::match(const std::string& call, const std::string& argument) {
    for (FaultSpec& f : faults_) {
        if (f.call != call || (!f.argument.empty() && f.argument != argument) || f.times == 0)
            continue;
        if (f.skip > 0) {
            --f.skip;
            continue;
        }
        if (f.times > 0)
            --f.times;
        return f;
    }
    return std::nullopt;
}

} // namespace virelm::sim

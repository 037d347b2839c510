/*
 * Keeps two bounded queues, of calls and of register writes, that drop their oldest entry once
 * full, and mirrors each call as one line to an optional append file.
 */
#include "CallLog.h"

namespace virelm::sim {

CallLog::~CallLog() {
    setFile("");
}

void CallLog::addCall(CallRecord record) {
    if (file_) {
        std::fprintf(file_, "%s dev=%d %s -> %d\n", record.name.c_str(), record.device,
                     record.arguments.c_str(), record.result);
        // Flushed per call, so the file holds every line written so far even if the process stops.
        std::fflush(file_);
    }
    if (calls_.size() >= kMaxCalls)
        calls_.pop_front();
    calls_.push_back(std::move(record));
}

void CallLog::addWrite(const RegisterWrite& write) {
    if (writes_.size() >= kMaxWrites)
        writes_.pop_front();
    writes_.push_back(write);
}

void CallLog::clear() {
    calls_.clear();
    writes_.clear();
}

void CallLog::setFile(const std::string& path) {
    if (file_) {
        std::fclose(file_);
        file_ = nullptr;
    }
    // If fopen fails, file_ stays null and calls are only kept in memory.
    if (!path.empty())
        file_ = std::fopen(path.c_str(), "a");
}

size_t CallLog::count(const std::string& name) const {
    size_t n = 0;
    for (const CallRecord& r : calls_)
        if (r.name == name)
            ++n;
    return n;
}

} // namespace virelm::sim

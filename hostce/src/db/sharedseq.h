// The last journal sequence number a database's writers committed, shared by every process of the
// device through a small mapped file in run/. A writer raises it after each commit; a reader whose
// cache was read at that same sequence number knows that nothing changed since, without a
// transaction of its own.
#pragma once

#include <cstdint>
#include <string>

namespace hostce {

class SharedSeq {
public:
    // Maps path (creating it); Ok() is false when it could not be mapped, and then nothing may be
    // trusted to it.
    explicit SharedSeq(const std::string& path);
    ~SharedSeq();
    SharedSeq(const SharedSeq&) = delete;
    SharedSeq& operator=(const SharedSeq&) = delete;

    bool Ok() const { return word_ != nullptr; }
    // The highest sequence number raised so far (0 before any), or -1 when not mapped.
    int64_t Load() const;
    // Raises the shared number to seq unless it is already as high.
    void Raise(int64_t seq);

private:
    int64_t* word_ = nullptr;
};

}  // namespace hostce

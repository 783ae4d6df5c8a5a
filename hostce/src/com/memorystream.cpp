// The memory stream.
#include "com/memorystream.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <new>

#include "com/comclass.h"
#include "core/boundary.h"

namespace hostce {

namespace {

// No stream of the phone grows beyond this; a seek past it is refused and a write stops at it, so
// no position sum can overflow and no write asks for more memory than a phone has.
constexpr uint64_t kMaxStreamBytes = uint64_t(64) << 20;

// Every method that touches bytes_, position_ or dirty_ holds mutex_. CopyTo and Commit release it
// before calling out, so a target or callback that calls back into this same stream does not wait
// on its own lock.
class MemoryStream final : public IStream {
public:
    MemoryStream(std::string bytes, MemoryStreamOptions options)
        : bytes_(std::move(bytes)), options_(std::move(options)) {}

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override {
        if (!object) return E_POINTER;
        *object = nullptr;
        // All three ids get this one object, since IStream derives from ISequentialStream, which
        // derives from IUnknown; Give adds the reference the caller then owns.
        if (riid == IID_IUnknown || riid == IID_ISequentialStream || riid == IID_IStream) return Give(this, object);
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return refs_.Add(); }
    ULONG STDMETHODCALLTYPE Release() override {
        // Drop gives the count after this release; the object deletes itself only at zero and must
        // not be touched after that.
        ULONG left = refs_.Drop();
        if (left == 0) delete this;
        return left;
    }

    HRESULT STDMETHODCALLTYPE Read(void* buffer, ULONG count, ULONG* read) override {
        if (read) *read = 0;
        if (!buffer && count) return STG_E_INVALIDPOINTER;
        std::lock_guard lock(mutex_);
        // position_ may sit past the end after a seek, and then nothing is available and the read
        // returns S_OK with zero bytes. Example: 10 bytes, position 4, count 100 gives n = 6 and
        // leaves position 10.
        uint64_t available = position_ < bytes_.size() ? bytes_.size() - position_ : 0;
        ULONG n = ULONG(std::min<uint64_t>(available, count));
        if (n) std::memcpy(buffer, bytes_.data() + position_, n);
        position_ += n;
        if (read) *read = n;
        return S_OK;
    }

    HRESULT STDMETHODCALLTYPE Write(const void* buffer, ULONG count, ULONG* written) override {
        if (written) *written = 0;
        if (!buffer && count) return STG_E_INVALIDPOINTER;
        std::lock_guard lock(mutex_);
        if (!options_.writable) return STG_E_ACCESSDENIED;
        // The write stops at the smaller limit. Example: capacity 100, position 90, count 20 gives
        // room 10, writes 10 bytes, reports 10 and returns STG_E_MEDIUMFULL.
        uint64_t limit = std::min(options_.capacity, kMaxStreamBytes);
        uint64_t room = position_ < limit ? limit - position_ : 0;
        ULONG n = ULONG(std::min<uint64_t>(room, count));
        if (n) {
            // A write past the end grows the string first, and resize fills any gap between the
            // old end and position_ with zero bytes. A failed allocation returns before anything
            // is copied or the position moves.
            if (position_ + n > bytes_.size()) {
                HRESULT grown = ComGuarded([&] {
                    bytes_.resize(size_t(position_ + n));
                    return S_OK;
                });
                if (FAILED(grown)) return grown;
            }
            std::memcpy(bytes_.data() + position_, buffer, n);
            position_ += n;
            dirty_ = true;
        }
        if (written) *written = n;
        return n == count ? S_OK : STG_E_MEDIUMFULL;
    }

    HRESULT STDMETHODCALLTYPE Seek(LARGE_INTEGER move, DWORD origin, ULARGE_INTEGER* position) override {
        std::lock_guard lock(mutex_);
        int64_t base = 0;
        switch (origin) {
            case STREAM_SEEK_SET:
                base = 0;
                break;
            case STREAM_SEEK_CUR:
                base = int64_t(position_);
                break;
            case STREAM_SEEK_END:
                base = int64_t(bytes_.size());
                break;
            default:
                return STG_E_INVALIDFUNCTION;
        }
        // base lies within the limit, so neither test can overflow.
        if (move.QuadPart < -base || move.QuadPart > int64_t(kMaxStreamBytes) - base) return STG_E_INVALIDFUNCTION;
        position_ = uint64_t(base + move.QuadPart);
        if (position) position->QuadPart = position_;
        return S_OK;
    }

    HRESULT STDMETHODCALLTYPE SetSize(ULARGE_INTEGER size) override {
        std::lock_guard lock(mutex_);
        if (!options_.writable) return STG_E_ACCESSDENIED;
        // Shrinking drops the bytes past the new size and growing adds zeros; position_ stays
        // where it was, even past the new end.
        if (size.QuadPart > options_.capacity || size.QuadPart > kMaxStreamBytes) return STG_E_MEDIUMFULL;
        HRESULT sized = ComGuarded([&] {
            bytes_.resize(size_t(size.QuadPart));
            return S_OK;
        });
        if (FAILED(sized)) return sized;
        dirty_ = true;
        return S_OK;
    }

    HRESULT STDMETHODCALLTYPE CopyTo(IStream* target, ULARGE_INTEGER count, ULARGE_INTEGER* read,
                                     ULARGE_INTEGER* written) override {
        if (!target) return STG_E_INVALIDPOINTER;
        std::string chunk;
        {
            std::lock_guard lock(mutex_);
            uint64_t available = position_ < bytes_.size() ? bytes_.size() - position_ : 0;
            // A single Write to the target takes at most 0xFFFFFFFF bytes, the largest ULONG
            // count. The position moves by what was read here, whatever the target accepts, and
            // the target's HRESULT is returned as it is.
            uint64_t n = std::min<uint64_t>({available, count.QuadPart, 0xFFFFFFFFu});
            chunk.assign(bytes_, size_t(position_), size_t(n));
            position_ += n;
        }
        ULONG done = 0;
        HRESULT hr = target->Write(chunk.data(), ULONG(chunk.size()), &done);
        if (read) read->QuadPart = chunk.size();
        if (written) written->QuadPart = done;
        return hr;
    }

    HRESULT STDMETHODCALLTYPE Commit(DWORD) override {
        std::string copy;
        {
            std::lock_guard lock(mutex_);
            // With nothing to publish, Commit succeeds and clears dirty_. Otherwise the content is
            // copied so onCommit runs without the lock, and dirty_ is cleared only on success, so
            // the next Commit tries again after a failure.
            if (!options_.writable || !dirty_ || !options_.onCommit) {
                dirty_ = false;
                return S_OK;
            }
            copy = bytes_;
        }
        HRESULT hr = options_.onCommit(copy);
        if (SUCCEEDED(hr)) {
            std::lock_guard lock(mutex_);
            dirty_ = false;
        }
        return hr;
    }

    HRESULT STDMETHODCALLTYPE Revert() override { return S_OK; }
    HRESULT STDMETHODCALLTYPE LockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) override {
        return STG_E_INVALIDFUNCTION;
    }
    HRESULT STDMETHODCALLTYPE UnlockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) override {
        return STG_E_INVALIDFUNCTION;
    }

    HRESULT STDMETHODCALLTYPE Stat(STATSTG* stat, DWORD) override {
        if (!stat) return STG_E_INVALIDPOINTER;
        // Zeroing leaves pwcsName null, so the caller gets no name to free.
        std::memset(stat, 0, sizeof *stat);
        std::lock_guard lock(mutex_);
        stat->type = STGTY_STREAM;
        stat->cbSize.QuadPart = bytes_.size();
        stat->grfMode = options_.writable ? STGM_READWRITE : STGM_READ;
        return S_OK;
    }

    HRESULT STDMETHODCALLTYPE Clone(IStream** copy) override {
        if (copy) *copy = nullptr;
        return E_NOTIMPL;
    }

private:
    RefCount refs_;
    std::mutex mutex_;
    std::string bytes_;
    MemoryStreamOptions options_;
    // Can exceed bytes_.size() after Seek or SetSize.
    uint64_t position_ = 0;
    bool dirty_ = false;
};

}  // namespace

// Null when memory runs out; RefCount starts at one, so the caller owns the single reference.
IStream* NewMemoryStream(std::string bytes, MemoryStreamOptions options) {
    return new (std::nothrow) MemoryStream(std::move(bytes), std::move(options));
}

}  // namespace hostce

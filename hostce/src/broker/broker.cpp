// Delivery of the broker's messages. The wait runs the bell handler on whichever thread waits; it
// reads the journal from the last row this program has seen and posts, never sends, so a window
// sees its changes as ordinary messages after the write that made them has returned.
#include "broker/broker.h"

#include <fcntl.h>
#include <sys/inotify.h>
#include <unistd.h>
#include <algorithm>
#include <cstring>
#include <mutex>
#include <vector>

#include "core/waitsources.h"
#include "device/device.h"
#include "device/phonepath.h"
#include "registry/phonestate.h"

namespace hostce {

namespace {

// A registration with what delivery needs: its folded address, the value it last saw and the
// journal row it was made at (rows up to there are older than the registration).
struct Entry {
    uint64_t id = 0;
    BrokerWatch watch;
    std::u16string foldedPath;
    std::u16string foldedName;
    bool clock = false;
    int64_t since = 0;
    std::optional<RegValue> lastSeen;
};

struct Post {
    HWND window;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
};

bool SameValue(const std::optional<RegValue>& a, const std::optional<RegValue>& b) {
    if (!a || !b) return !a && !b;
    return a->type == b->type && a->data == b->data;
}

bool IsNumber(const std::optional<RegValue>& value) {
    return value && value->type == REG_DWORD && value->data.size() == 4;
}

DWORD NumberOf(const std::optional<RegValue>& value) {
    DWORD number = 0;
    if (IsNumber(value)) std::memcpy(&number, value->data.data(), 4);
    return number;
}

bool IsText(const std::optional<RegValue>& value) {
    return value && (value->type == REG_SZ || value->type == REG_EXPAND_SZ);
}

// The text of a string value up to its terminator (or its end, for one stored without).
std::u16string TextOf(const RegValue& value) {
    std::u16string text(value.data.size() / 2, u'\0');
    std::memcpy(text.data(), value.data.data(), text.size() * 2);
    if (size_t end = text.find(u'\0'); end != std::u16string::npos) text.resize(end);
    return text;
}

template <class T>
bool Compare(REG_COMPARISONTYPE kind, const T& value, const T& target) {
    switch (kind) {
        case REG_CT_EQUAL:
            return value == target;
        case REG_CT_NOT_EQUAL:
            return value != target;
        case REG_CT_GREATER:
            return value > target;
        case REG_CT_GREATER_OR_EQUAL:
            return value >= target;
        case REG_CT_LESS:
            return value < target;
        case REG_CT_LESS_OR_EQUAL:
            return value <= target;
        default:
            return false;
    }
}

}  // namespace

bool MeetsCondition(const BrokerWatch& watch, const std::optional<RegValue>& old,
                    const std::optional<RegValue>& fresh) {
    if (!watch.condition) return true;
    const NOTIFICATIONCONDITION& c = *watch.condition;
    if (c.ctComparisonType == REG_CT_ANYCHANGE) {
        if (c.dwMask == 0) return true;
        // The masked bits of the two numbers; an absent value, or one that is no number, has none.
        return ((NumberOf(old) ^ NumberOf(fresh)) & c.dwMask) != 0;
    }
    if (!fresh) return false;  // a deleted value has nothing to compare
    if (IsNumber(fresh)) {
        if (c.dwMask == 0) return false;  // the target is a string: no number meets it
        return Compare(c.ctComparisonType, NumberOf(fresh) & c.dwMask, c.TargetValue.dw);
    }
    if (!IsText(fresh)) return true;  // other types are not compared
    if (c.dwMask != 0) return false;  // the target is a number: no text meets it
    // Text compares without regard to case, as the phone's names do.
    std::u16string text = FoldName(TextOf(*fresh)), target = FoldName(watch.targetText);
    switch (c.ctComparisonType) {
        case REG_CT_CONTAINS:
            return text.find(target) != std::u16string::npos;
        case REG_CT_STARTS_WITH:
            return text.starts_with(target);
        case REG_CT_ENDS_WITH:
            return text.ends_with(target);
        default:
            return Compare(c.ctComparisonType, text, target);
    }
}

// Shared with the wait's copies of the handler, so a handler that runs late finds it still there.
// It reads through a registry connection of its own, which lives as long as it does.
struct Broker::State {
    std::string bellPath;
    int fd = -1;
    std::mutex mutex;
    std::unique_ptr<RegistryStore> store;
    int64_t position = 0;                         // the last journal row read
    std::vector<std::shared_ptr<Entry>> entries;  // in registration order
    uint64_t nextId = 1;

    ~State() {
        if (fd >= 0) close(fd);
    }

    // Watches the bell, creating it first when no write has rung it yet.
    void WatchBell() {
        int bell = open(bellPath.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
        if (bell >= 0) close(bell);
        inotify_add_watch(fd, bellPath.c_str(), IN_MODIFY);
    }

    // Empties the bell's events; true when the bell itself went away and must be watched again.
    bool DrainBell() {
        bool lost = false;
        alignas(inotify_event) char events[4096];
        for (;;) {
            ssize_t n = read(fd, events, sizeof events);
            if (n <= 0) break;
            for (ssize_t at = 0; at < n;) {
                auto* event = reinterpret_cast<inotify_event*>(events + at);
                if (event->mask & IN_IGNORED) lost = true;
                at += ssize_t(sizeof(inotify_event) + event->len);
            }
        }
        return lost;
    }

    void Deliver() {
        std::lock_guard lock(mutex);
        if (DrainBell()) WatchBell();
        if (entries.empty()) return;
        for (;;) {
            std::vector<JournalRow> rows = store->JournalAfter(position);
            if (rows.empty()) break;
            std::vector<Post> posts;
            for (const JournalRow& row : rows) {
                position = row.seq;
                bool set = row.op == "set";
                if (!set && row.op != "delvalue") continue;  // key rows: their values have rows of their own
                std::u16string path = FoldedKeyPath(row.path), name = FoldName(row.name);
                std::optional<RegValue> fresh;
                if (set) fresh = RegValue{row.type, row.data};
                for (const auto& entry : entries) {
                    if (entry->clock || row.seq <= entry->since || entry->watch.root != row.root ||
                        entry->foldedName != name || entry->foldedPath != path)
                        continue;
                    Offer(*entry, fresh, posts);
                }
            }
            // Posted under the lock, so that two threads reading the journal at once keep write order.
            for (const Post& p : posts) PostMessageW(p.window, p.message, p.wParam, p.lParam);
        }
    }

    // A new value for an entry: a message when it really changed and meets the condition.
    static void Offer(Entry& entry, const std::optional<RegValue>& fresh, std::vector<Post>& posts) {
        if (SameValue(fresh, entry.lastSeen)) return;
        std::optional<RegValue> old = std::move(entry.lastSeen);
        entry.lastSeen = fresh;
        if (!MeetsCondition(entry.watch, old, fresh)) return;
        posts.push_back(
            Post{entry.watch.window, entry.watch.message, WPARAM(NumberOf(fresh)), LPARAM(entry.watch.userData)});
    }
};

Broker::Broker(Device& device) : state_(std::make_shared<State>()) {
    state_->bellPath = device.BellPath();
    state_->store = std::make_unique<RegistryStore>(device);
    state_->fd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (state_->fd < 0) return;
    state_->WatchBell();
    std::weak_ptr<State> weak = state_;
    sourceId_ = AddWaitSource(state_->fd, [weak] {
        if (auto state = weak.lock()) state->Deliver();
    });
}

Broker::~Broker() {
    if (sourceId_) RemoveWaitSource(sourceId_);
}

uint64_t Broker::Add(const BrokerWatch& watch) {
    auto entry = std::make_shared<Entry>();
    entry->watch = watch;
    entry->foldedPath = FoldedKeyPath(watch.path);
    entry->foldedName = FoldName(watch.name);
    entry->clock = IsClockValue(watch.root, entry->foldedPath, watch.name);

    // The broker reads through a connection of its own: what this program wrote comes first.
    SettleRegistryWrites();
    std::lock_guard lock(state_->mutex);
    RegistryStore& store = *state_->store;
    if (!store.Ok()) return 0;
    // The value and the journal position belong together: read the value between two looks at
    // the journal until no write came in between.
    for (int attempt = 0;; ++attempt) {
        int64_t before = store.LastJournalSeq();
        int64_t key = store.FindKey(watch.root, watch.path);
        entry->lastSeen = key ? store.GetValue(key, watch.name) : std::nullopt;
        entry->since = store.LastJournalSeq();
        if (entry->since == before || attempt == 100) break;
    }
    if (entry->clock) entry->lastSeen = ClockValueNow(watch.name);
    // With nobody registered the journal was not followed: start where this registration starts.
    if (state_->entries.empty()) state_->position = entry->since;
    entry->id = state_->nextId++;
    state_->entries.push_back(entry);
    return entry->id;
}

void Broker::Remove(uint64_t id) {
    std::lock_guard lock(state_->mutex);
    std::erase_if(state_->entries, [id](const std::shared_ptr<Entry>& e) { return e->id == id; });
}

bool Broker::ClockTicked() {
    std::lock_guard lock(state_->mutex);
    std::vector<Post> posts;
    bool any = false;
    for (const auto& entry : state_->entries) {
        if (!entry->clock) continue;
        any = true;
        State::Offer(*entry, ClockValueNow(entry->watch.name), posts);
    }
    for (const Post& p : posts) PostMessageW(p.window, p.message, p.wParam, p.lParam);
    return any;
}

}  // namespace hostce

// The call watch. The calls already in the table when the first line opens are known but never
// offered, as a line opened in the phone model's program hears only of calls offered after it.
#include "tapi/callwatch.h"

#include <fcntl.h>
#include <hostce/tapi.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "core/process.h"
#include "core/waitsources.h"
#include "device/device.h"
#include "device/hostfile.h"
#include "tapi/calltable.h"
#include "tapi/tapistate.h"

namespace hostce {

namespace {

// The line state of a call of the table; the dialled calls are not offered to the lines.
DWORD LineState(CallState state) {
    return state == CallState::Ringing ? LINECALLSTATE_OFFERING : LINECALLSTATE_CONNECTED;
}

}  // namespace

// Shared with the wait's copies of the handler, so a handler that runs late finds it still there.
struct CallWatch::State {
    std::string path;
    int fd = -1;
    std::mutex mutex;
    struct Known {
        DWORD tapiId = 0;  // the id this program's lines know the call by; 0 when never offered here
        DWORD state = 0;
    };
    std::map<int, Known> known;  // by the call's id in the table

    ~State() {
        if (fd >= 0) close(fd);
    }

    // The incoming calls another program's phone model plays; this program's own lines are told
    // by its phone model directly.
    std::vector<PhoneCall> Read() const {
        int next = 1;
        std::vector<PhoneCall> list;
        if (int file = open(path.c_str(), O_RDONLY | O_CLOEXEC); file >= 0) {
            ParseCallTable(ReadWholeFd(file), next, list);
            close(file);
        }
        std::erase_if(list, [](const PhoneCall& call) { return !call.incoming || call.tapiProcess == ProcessId(); });
        return list;
    }

    void Deliver(bool offer) {
        std::lock_guard lock(mutex);
        Update(offer);
    }

    // Deliver's work, its lock held by the caller (or the state not yet shared).
    void Update(bool offer) {
        std::vector<PhoneCall> list = Read();
        TapiState& tapi = TapiState::Get();
        std::map<int, Known> now;
        for (const PhoneCall& call : list) {
            DWORD state = LineState(call.state);
            auto it = known.find(call.id);
            Known seen = it != known.end() ? it->second : Known{};
            if (it == known.end() && offer && state == LINECALLSTATE_OFFERING) {
                tapi.OfferCall(call.number, call.name, &seen.tapiId);
            } else if (seen.tapiId && state != seen.state) {
                tapi.TellCallState(seen.tapiId, state);
            }
            seen.state = state;
            now[call.id] = seen;
        }
        for (const auto& [id, gone] : known) {
            if (now.count(id) || !gone.tapiId) continue;
            tapi.TellCallState(gone.tapiId, LINECALLSTATE_DISCONNECTED);
            tapi.TellCallState(gone.tapiId, LINECALLSTATE_IDLE);
        }
        known = std::move(now);
    }
};

CallWatch::CallWatch(Device& device) : state_(std::make_shared<State>()) {
    state_->path = device.Root() + "/calls";
    state_->fd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (state_->fd < 0) return;
    // The bell may not exist yet, so the folder that holds it is watched.
    if (inotify_add_watch(state_->fd, device.RunDir().c_str(), IN_MODIFY | IN_CLOSE_WRITE | IN_CREATE | IN_MOVED_TO) <
        0)
        return;
    // The watch is not shared until its wait starts below, so the calls already there are learnt
    // without its lock (the line's open holds the phone's lock, which an offer takes inside it).
    state_->Update(false);
    std::weak_ptr<State> weak = state_;
    sourceId_ = AddWaitSource(state_->fd, [weak] {
        auto state = weak.lock();
        if (!state) return;
        char events[4096];
        while (read(state->fd, events, sizeof events) > 0) {
        }
        state->Deliver(true);
    });
}

CallWatch::~CallWatch() {
    if (sourceId_) RemoveWaitSource(sourceId_);
}

}  // namespace hostce

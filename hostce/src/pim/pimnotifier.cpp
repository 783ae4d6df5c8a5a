// The bell watch. The wait runs the handler on whichever thread waits; it posts, never sends, so
// the windows see the changes as ordinary messages after the write that made them has returned.
#include "pim/pimnotifier.h"

#include <hostce/win.h>
#include <sys/inotify.h>
#include <unistd.h>
#include <mutex>
#include <vector>

#include "core/waitsources.h"
#include "device/device.h"
#include "pim/appsession.h"

namespace hostce {

// Shared with the wait's copies of the handler, so a handler that runs late finds it still there.
struct PimNotifier::State {
    int fd = -1;
    std::mutex mutex;
    std::vector<std::weak_ptr<PoomSession>> sessions;

    ~State() {
        if (fd >= 0) close(fd);
    }

    void Deliver() {
        std::vector<std::shared_ptr<PoomSession>> live;
        {
            std::lock_guard lock(mutex);
            std::erase_if(sessions, [](const std::weak_ptr<PoomSession>& s) { return s.expired(); });
            for (const auto& weak : sessions) {
                if (auto session = weak.lock()) live.push_back(std::move(session));
            }
        }
        for (const auto& session : live) {
            HWND owner = session->Owner();
            for (const PimNotification& n : session->TakeNotifications()) {
                if (owner) PostMessageW(owner, n.message, WPARAM(n.oid), 0);
            }
        }
    }
};

PimNotifier::PimNotifier(Device& device) : state_(std::make_shared<State>()) {
    state_->fd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (state_->fd < 0) return;
    // The bell may not exist yet, so the folder that holds it is watched.
    if (inotify_add_watch(state_->fd, device.RunDir().c_str(), IN_MODIFY | IN_CLOSE_WRITE | IN_CREATE | IN_MOVED_TO) <
        0)
        return;
    std::shared_ptr<State> keep = state_;
    sourceId_ = AddWaitSource(state_->fd, [keep] {
        char events[4096];
        while (read(keep->fd, events, sizeof events) > 0) {
        }
        keep->Deliver();
    });
}

PimNotifier::~PimNotifier() {
    if (sourceId_) RemoveWaitSource(sourceId_);
}

void PimNotifier::Watch(const std::shared_ptr<PoomSession>& session) {
    std::lock_guard lock(state_->mutex);
    for (const auto& weak : state_->sessions) {
        if (weak.lock() == session) return;
    }
    state_->sessions.push_back(session);
}

}  // namespace hostce

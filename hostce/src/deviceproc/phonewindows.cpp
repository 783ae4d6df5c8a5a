// The phone application's windows and the front on the device's desktop.
#include "deviceproc/phonewindows.h"

#include <string>
#include <utility>
#include <vector>

#include "core/utf.h"
#include "core/wireframes.h"
#include "deviceproc/phoneshell.h"

namespace hostce {

using TopLevel = DesktopState::Window;

PhoneWindows::PhoneWindows(PhoneApp& phone, DesktopState& desktop, ScreenComposer& screen, SendFn send)
    : phone_(phone), desktop_(desktop), screen_(screen), send_(std::move(send)) {
    for (PhoneApp::Window* w : {&phone_.MainWindow(), &phone_.Dialog()}) {
        TopLevel t;
        t.handle = w->hwnd;
        t.owner = kPhoneFd;
        t.className = w->className;
        t.title = w->title;
        t.rect[0] = w->rect.left;
        t.rect[1] = w->rect.top;
        t.rect[2] = w->rect.right;
        t.rect[3] = w->rect.bottom;
        // Below what is there, in the phone's order.
        desktop_.Add(std::move(t));
        desktop_.Lower(w->hwnd);
    }
    Draw();
}

void PhoneWindows::ShowOnDesktop() {
    for (PhoneApp::Window* w : {&phone_.MainWindow(), &phone_.Dialog()}) desktop_.Show(w->hwnd, w->visible);
}

void PhoneWindows::Follow() {
    uint64_t front = 0;
    phone_.Follow(front);
    ShowOnDesktop();
    if (front) ToFront(front);
    for (PhoneApp::Window* w : {&phone_.MainWindow(), &phone_.Dialog()}) {
        if (!w->visible && desktop_.Foreground() == w->hwnd) FrontToNext();
    }
    Draw();
}

void PhoneWindows::Draw() {
    screen_.Follow(desktop_);
    auto draw = [&](PhoneWindowSurface& surface, const PhoneApp::Window& w, const auto& picture) {
        surface.Show(w.hwnd, int(w.rect.right - w.rect.left), int(w.rect.bottom - w.rect.top), w.visible, picture,
                     screen_);
    };
    draw(mainSurface_, phone_.MainWindow(), phone_.Call());
    draw(dialogSurface_, phone_.Dialog(), phone_.Incoming());
}

void PhoneWindows::Place() {
    phone_.Place();
    for (PhoneApp::Window* w : {&phone_.MainWindow(), &phone_.Dialog()}) {
        if (const TopLevel* t = desktop_.Find(w->hwnd)) {
            int32_t rect[4] = {int32_t(w->rect.left), int32_t(w->rect.top), int32_t(w->rect.right),
                               int32_t(w->rect.bottom)};
            desktop_.Place(w->hwnd, rect, t->visible);
        }
    }
}

bool PhoneWindows::Show(uint64_t hwnd, uint32_t command, bool& wasVisible) {
    constexpr uint32_t kSwHide = 0;
    if (!phone_.Show(hwnd, command != kSwHide, wasVisible)) return false;
    ShowOnDesktop();
    if (command == kSwHide && desktop_.Foreground() == hwnd) FrontToNext();
    Draw();
    return true;
}

bool PhoneWindows::Activate(uint64_t hwnd) {
    const TopLevel* t = desktop_.Find(hwnd);
    bool shows = t && t->visible;
    if (shows) ToFront(hwnd);
    Draw();
    return shows;
}

// As the next window is activated when the active one hides, the topmost shown window takes the
// front, the home screen at the bottom when nothing else is open (the task bar never). While a
// call is up that is the phone's own window, shown again if a program had put it away.
void PhoneWindows::FrontToNext(uint64_t leaving) {
    desktop_.SetForeground(0);
    if (phone_.CallUp()) {
        uint64_t main = phone_.MainWindow().hwnd;
        if (!phone_.MainWindow().visible) {
            bool was = false;
            phone_.Show(main, true, was);
            ShowOnDesktop();
        }
        ToFront(main);
        Draw();
        return;
    }
    for (const auto& w : desktop_.Windows()) {
        if (!w.visible || w.handle == leaving || w.owner == kPhoneFd || SameTextNoCase(w.className, kTaskBarClass))
            continue;
        // Handed on: the program takes it only if nobody took it before its turn came.
        send_(w.owner, wire::Write(wire::DeliverActivate{w.handle, false, true}, 0));
        return;
    }
}

void PhoneWindows::ToFront(uint64_t hwnd) {
    desktop_.Raise(hwnd);
    uint64_t previous = desktop_.SetForeground(hwnd);
    const TopLevel* loser = previous != hwnd ? desktop_.Find(previous) : nullptr;
    if (loser && loser->owner != kPhoneFd) send_(loser->owner, wire::Write(wire::DeliverDeactivate{previous, hwnd}, 0));
}

void PhoneWindows::FollowTaskBar() {
    std::vector<TaskBarWindow> order;
    const TopLevel* bar = nullptr;
    for (const auto& w : desktop_.Windows()) {
        order.push_back(TaskBarWindow{w.handle, w.owner, w.visible, desktop_.FullScreenState(w.handle)});
        if (!bar && w.owner != kPhoneFd && SameTextNoCase(w.className, kTaskBarClass)) bar = &w;
    }
    if (!bar) return;
    bool shows = TaskBarShows(order, desktop_.Foreground());
    if (bar->handle == taskBar_ && shows == taskBarShows_) return;
    taskBar_ = bar->handle;
    taskBarShows_ = shows;
    send_(bar->owner,
          wire::Write(wire::DeliverPost{wire::WindowMessage{bar->handle, kTaskBarShowMessage, shows ? 1u : 0u}}, 0));
}

}  // namespace hostce

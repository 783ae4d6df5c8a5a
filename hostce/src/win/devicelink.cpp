// The connection to the device process and the messages it carries between programs.
#include "win/devicelink.h"

#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <string>
#include <utility>

#include <hostce/kernel.h>

#include "core/process.h"
#include "core/rect.h"
#include "gdi/screenformat.h"
#include "device/device.h"
#include "win/crossprogram.h"
#include "win/desktop.h"
#include "win/input.h"
#include "win/windowmanager.h"

namespace hostce {

using wire::Kind;
using wire::Reader;
using wire::Writer;

namespace {

// The largest WM_COPYDATA block carried between programs.
constexpr size_t kMaxCopyData = 64 * 1024;

// How long a busy program holds back its answer to the device's idle question at most.
constexpr uint32_t kIdleHoldMs = 100;

// The program's connected links, so that a thread starting to wait finds the idle questions held
// back; it looks only while some are.
struct Links {
    std::mutex mutex;
    std::vector<DeviceLink*> all;
    std::atomic<int> heldQuestions{0};
};

Links& AllLinks() {
    static Links* links = new Links;  // threads may still wait while the program exits
    return *links;
}

}  // namespace

DeviceLink::DeviceLink(Device& device) : root_(device.Root()), fd_(wire::ConnectToDevice(root_)) {
    if (fd_ < 0) return;
    connected_ = true;
    if (!SendHello(fd_)) gone_ = true;
    reader_ = std::thread([this] { Run(); });
    delivery_ = std::thread([this] { DeliverFrames(); });
}

DeviceLink::~DeviceLink() {
    if (!connected_) return;
    stopping_ = true;
    {
        auto& links = AllLinks();
        std::lock_guard lock(links.mutex);
        std::erase(links.all, this);
        std::lock_guard idle(idleMutex_);
        links.heldQuestions -= int(idleQuestions_.size());
        idleQuestions_.clear();
    }
    {
        std::lock_guard lock(sendMutex_);
        if (fd_ >= 0) shutdown(fd_, SHUT_RDWR);
    }
    if (reader_.joinable()) reader_.join();
    { std::lock_guard lock(deliveryMutex_); }
    delivered_.notify_all();
    if (delivery_.joinable()) delivery_.join();
    if (fd_ >= 0) close(fd_);
}

bool DeviceLink::SendHello(int fd) {
    // The reply is dropped with the others nobody waits for.
    return wire::SendFrame(fd, wire::Write(wire::Hello{uint32_t(ProcessId()), ProgramName()}, 0));
}

bool DeviceLink::Up() const {
    std::lock_guard lock(mutex_);
    return !gone_;
}

bool DeviceLink::Notify(const Writer& request) {
    std::lock_guard lock(sendMutex_);
    return fd_ >= 0 && wire::SendFrame(fd_, request);
}

void DeviceLink::SetReplay(std::function<void()> replay) {
    std::lock_guard lock(mutex_);
    replay_ = std::move(replay);
}

void DeviceLink::Run() {
    // Listed here rather than when made: the link is made while the device's service table is
    // locked, and a waiting thread walks the list and then asks the window manager, which takes
    // that lock. A link ending before this finds stopping_ set and is never listed.
    {
        auto& links = AllLinks();
        std::lock_guard lock(links.mutex);
        if (stopping_) return;
        links.all.push_back(this);
    }
    while (!stopping_) {
        ReadFrames();
        if (stopping_ || !Reconnect()) return;
        {
            std::lock_guard lock(deliveryMutex_);
            deliveries_.push_back({});  // the replay, in order with what the new device sends
        }
        delivered_.notify_one();
    }
}

// Waits for a device process to answer on the device again; false when the program is ending.
bool DeviceLink::Reconnect() {
    while (!stopping_) {
        int fd = wire::ConnectToDevice(root_);
        if (fd >= 0 && SendHello(fd)) {
            {
                std::lock_guard lock(sendMutex_);
                close(fd_);
                fd_ = fd;
            }
            std::lock_guard lock(mutex_);
            gone_ = false;
            return true;
        }
        if (fd >= 0) close(fd);
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
}

DeviceLink* DeviceLink::Current() {
    auto& link = Device::Current()->Service<DeviceLink>();
    return link.Connected() ? &link : nullptr;
}

uint32_t DeviceLink::NextSeq() {
    std::lock_guard lock(mutex_);
    return ++nextSeq_;
}

bool DeviceLink::Start(const std::shared_ptr<Waiting>& waiting, uint32_t seq, const Writer& request, int passFd) {
    {
        std::lock_guard lock(mutex_);
        if (gone_) return false;
        waiting_[seq] = waiting;
    }
    std::lock_guard lock(sendMutex_);
    if (fd_ >= 0 && wire::SendFrame(fd_, request, passFd)) return true;
    std::lock_guard waitLock(mutex_);
    waiting_.erase(seq);
    return false;
}

bool DeviceLink::Call(const Writer& request, std::vector<uint8_t>& reply) {
    int received = -1;
    bool ok = Call(request, reply, -1, received);
    if (received >= 0) close(received);
    return ok;
}

bool DeviceLink::Call(const Writer& request, std::vector<uint8_t>& reply, int passFd, int& receivedFd) {
    receivedFd = -1;
    auto waiting = std::make_shared<Waiting>();
    Reader header(request.Data().data(), request.Data().size());
    if (!Start(waiting, header.seq(), request, passFd)) return false;
    // The device answers every request at once, so a plain wait cannot lock up.
    std::unique_lock lock(mutex_);
    replied_.wait(lock, [&] { return waiting->done; });
    receivedFd = waiting->fd;
    if (waiting->failed) return false;
    reply = std::move(waiting->reply);
    return true;
}

LRESULT DeviceLink::SendTo(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    uint32_t seq = NextSeq();
    wire::Send request{wire::WindowMessage{reinterpret_cast<uint64_t>(window), message}};
    wire::WindowMessage& sent = request.sent;
    // WM_COPYDATA carries its block and WM_SETTEXT its text; WM_GETTEXT asks for as much text as
    // its buffer holds. Their pointers stay here; every other message carries its parameters as
    // they are (the device refuses those that hold pointers).
    CrossProgram kind = CrossProgramKind(message);
    if (kind == CrossProgram::SetText) {
        std::u16string text;
        if (const auto* given = reinterpret_cast<const char16_t*>(lParam)) text = given;
        if (text.size() > kMaxCrossText) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return 0;
        }
        const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
        sent.block.assign(bytes, bytes + text.size() * 2);
    } else if (kind == CrossProgram::GetText) {
        if (wParam == 0 || !lParam) return 0;
        sent.wParam = std::min<uint64_t>(wParam, kMaxCrossText + 1);
    } else {
        sent.wParam = wParam;
        sent.lParam = uint64_t(lParam);
    }
    const auto* copy = kind == CrossProgram::CopyData ? reinterpret_cast<const COPYDATASTRUCT*>(lParam) : nullptr;
    if (copy && copy->cbData > kMaxCopyData) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    if (copy && copy->cbData && !copy->lpData) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    if (copy) {
        const auto* bytes = static_cast<const uint8_t*>(copy->lpData);
        if (copy->cbData) sent.block.assign(bytes, bytes + copy->cbData);
        sent.dwData = uint64_t(copy->dwData);
    }
    auto waiting = std::make_shared<Waiting>();
    auto self = Wm().Queue();
    waiting->queue = self;
    if (!Start(waiting, seq, wire::Write(request, seq))) return 0;
    for (;;) {
        ServeSentMessages(*self);
        {
            std::lock_guard lock(mutex_);
            if (waiting->done) break;
        }
        WaitForWork(*self, UINT64_MAX);
    }
    if (waiting->failed) return 0;
    wire::Send::Answer answer;
    wire::ReadAnswer(waiting->reply, answer);
    LRESULT result = LRESULT(answer.result);
    if (kind != CrossProgram::GetText) return result;
    // The text comes into the sender's buffer, cut to its size and always terminated.
    size_t length = std::min<size_t>(answer.text.size() / 2, size_t(wParam) - 1);
    auto* buffer = reinterpret_cast<char16_t*>(lParam);
    if (length) std::memcpy(buffer, answer.text.data(), length * 2);
    buffer[length] = u'\0';
    return LRESULT(length);
}

BOOL DeviceLink::PostTo(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    wire::Post request{wire::WindowMessage{reinterpret_cast<uint64_t>(window), message, wParam, uint64_t(lParam)}};
    std::vector<uint8_t> reply;
    if (!Call(wire::Write(request, NextSeq()), reply)) return FALSE;
    wire::Delivered posted;
    wire::ReadAnswer(reply, posted);
    if (posted.delivered) return TRUE;
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
}

bool DeviceLink::Key(UINT virtualKey, bool up, bool synthesized) {
    // As keybd_event does, this does not wait for the key to be routed: the key goes through
    // every program's hooks, this program's too, which its own thread serves.
    return Notify(wire::Write(wire::Key{virtualKey, up, synthesized}, NextSeq()));
}

bool DeviceLink::Activate(HWND window, bool popup) {
    wire::Delivered delivered;
    return Ask(wire::Activate{reinterpret_cast<uint64_t>(window), popup}, delivered) && delivered.delivered != 0;
}

bool DeviceLink::ShowOther(HWND window, int command, bool& wasVisible) {
    std::vector<uint8_t> reply;
    if (!Call(wire::Write(wire::ShowOther{reinterpret_cast<uint64_t>(window), uint32_t(command)}, NextSeq()), reply))
        return false;
    wire::Flag was;
    wire::ReadAnswer(reply, was);
    wasVisible = was.set;
    return true;
}

void DeviceLink::RunOnWindowThread(HWND window, std::function<void()> step) {
    auto w = IsOwnWindowHandle(window) ? Wm().Find(window) : nullptr;
    if (!w) return;
    auto sent = std::make_shared<SentMessage>();
    sent->window = window;
    sent->run = std::move(step);
    auto target = w->queue;
    {
        std::lock_guard lock(target->mutex);
        target->sent.push_back(sent);
    }
    target->Wake();
}

// Each frame from the device that is not a reply; one that does not read whole is dropped (a send
// is answered 0, an idle question answered at once).
void DeviceLink::Handle(const std::vector<uint8_t>& frame) {
    Reader in(frame.data(), frame.size());
    switch (in.kind()) {
        case Kind::DeliverPost: {
            wire::DeliverPost f;
            Deliver(0, wire::Read(in, f) ? &f.posted : nullptr, false, Wm());
            break;
        }
        case Kind::DeliverSend: {
            wire::DeliverSend f;
            Deliver(in.seq(), wire::Read(in, f) ? &f.sent : nullptr, true, Wm());
            break;
        }
        case Kind::DeliverActivate: {
            wire::DeliverActivate f;
            if (!wire::Read(in, f)) break;
            HWND window = reinterpret_cast<HWND>(f.hwnd);
            // The device hands on a front that its holder left to nobody: by the time this runs, this
            // program may have put another of its windows in front, or another program may have
            // taken it, and then the hand-over is void.
            RunOnWindowThread(window, [window, popup = f.popup, handedOn = f.handedOn] {
                HWND target = RunningPopupOf(popup ? GetLastActivePopup(window) : window);
                // A hidden window does not take the front: asked for by another program, or
                // chosen by the device while it still showed. A front left to nobody goes on.
                if (!IsWindowVisible(target)) {
                    if (!CurrentDesktop().Foreground()) CurrentDesktop().SetForeground(nullptr);
                    return;
                }
                if (handedOn)
                    TakeFrontLeftToNobody(target);
                else
                    ActivateWindow(target, WA_ACTIVE);
            });
            break;
        }
        case Kind::QueryIdle: {
            wire::QueryIdle f;
            AskedIdle(in.seq(), wire::Read(in, f) ? f.waitMs : 0);
            break;
        }
        case Kind::DeliverKey: {
            wire::DeliverKey f;
            if (!wire::Read(in, f)) break;
            RunOnWindowThread(reinterpret_cast<HWND>(f.hwnd),
                              [f] { InjectKeyHere(f.virtualKey, f.up, f.synthesized, false); });
            break;
        }
        case Kind::DeliverHook: {
            wire::DeliverHook f;
            if (wire::Read(in, f)) RunHooks(in.seq(), f);
            break;
        }
        case Kind::DeliverPen: {
            wire::DeliverPen f;
            if (!wire::Read(in, f) || !wire::IsPenMessage(f.message)) break;
            POINT at{LONG(f.x), LONG(f.y)};
            RunOnWindowThread(reinterpret_cast<HWND>(f.hwnd),
                              [message = UINT(f.message), at] { InjectPen(message, at); });
            break;
        }
        case Kind::DeliverCaptureLost: {
            wire::DeliverCaptureLost f;
            if (!wire::Read(in, f)) break;
            HWND window = reinterpret_cast<HWND>(f.hwnd), taker = reinterpret_cast<HWND>(f.taker);
            RunOnWindowThread(window, [window, taker] { CaptureTaken(window, taker); });
            break;
        }
        case Kind::DeliverScreen: {
            wire::DeliverScreen f;
            if (wire::Read(in, f)) ScreenTurned(int(f.oldWidth), int(f.oldHeight), int(f.width), int(f.height));
            break;
        }
        case Kind::DeliverDeactivate: {
            wire::DeliverDeactivate f;
            if (!wire::Read(in, f)) break;
            HWND window = reinterpret_cast<HWND>(f.hwnd), winner = reinterpret_cast<HWND>(f.winner);
            RunOnWindowThread(window, [window, winner] { Deactivated(window, winner); });
            break;
        }
        default:
            break;
    }
}

// The phone's screen turned: the program uses the new size from now on, each top-level window
// that filled the screen's width or reached its bottom is fitted to the new screen (and hears it
// as WM_SIZE), and every top-level window is told of the change as the phone tells it.
void DeviceLink::ScreenTurned(int oldWidth, int oldHeight, int width, int height) {
    ScreenFormat format = CurrentScreenFormat();
    UseScreenFormat(ScreenFormat{width, height, format.bpp});
    int oldBar = TaskBarHeight(oldWidth, oldHeight), bar = TaskBarHeight(width, height);
    for (const auto& window : Wm().All()) {
        if (window->parent) continue;
        HWND handle = window->handle;
        RunOnWindowThread(handle, [=] {
            RECT r{};
            if (!GetWindowRect(handle, &r)) return;
            RECT fitted = r;
            if (r.left == 0 && r.right == oldWidth) fitted.right = width;
            if (r.bottom == oldHeight) {
                fitted.bottom = height;
                if (r.top == oldBar) fitted.top = bar;
            }
            if (r.top == 0 && r.bottom == oldBar) fitted.bottom = bar;  // a strip along the top
            if (!SameRect(fitted, r))
                SetWindowPos(handle, nullptr, fitted.left, fitted.top, fitted.right - fitted.left,
                             fitted.bottom - fitted.top, SWP_NOZORDER | SWP_NOACTIVATE);
            SendMessageW(handle, WM_SETTINGCHANGE, SETTINGCHANGE_RESET, 0);
        });
    }
}

// The device asks a run of this program's hooks about a key. They run on the thread that set the
// first of them, inside its one wait, and the answer goes back; a hook that has gone passes.
void DeviceLink::RunHooks(uint32_t deviceSeq, const wire::DeliverHook& asked) {
    auto answer = [this, deviceSeq](LRESULT result) {
        Notify(wire::Write(wire::HookDone{deviceSeq, uint64_t(result)}, 0));
    };
    std::vector<KeyboardHook> own = CurrentDesktop().KeyboardHooks();
    std::vector<KeyboardHook> run;
    for (uint64_t handle : asked.hooks) {
        for (const auto& hook : own)
            if (reinterpret_cast<uint64_t>(hook.handle) == handle) run.push_back(hook);
    }
    if (run.empty() || !run.front().thread) {
        answer(0);
        return;
    }
    auto sent = std::make_shared<SentMessage>();
    sent->run = [run, vk = UINT(asked.virtualKey), up = asked.up, injected = asked.injected, answer]() mutable {
        answer(CallKeyboardHooks(run, vk, up, injected));
    };
    auto target = run.front().thread;
    {
        std::lock_guard lock(target->mutex);
        target->sent.push_back(sent);
    }
    target->Wake();
}

void DeviceLink::AskedIdle(uint32_t syncSeq, uint32_t waitMs) {
    auto& links = AllLinks();
    WindowManager& wm = Wm();  // before the idle lock: Wm() takes the device's service lock
    std::lock_guard lock(idleMutex_);
    idleWm_ = &wm;
    // Held back before the program is asked, so a thread that starts to wait meanwhile answers it.
    uint32_t holdMs = std::min(kIdleHoldMs, waitMs / 2);
    idleQuestions_.push_back({syncSeq, std::chrono::steady_clock::now() + std::chrono::milliseconds(holdMs)});
    ++links.heldQuestions;
    AnswerHeldIdle();
}

void DeviceLink::AnswerIdle() {
    std::lock_guard lock(idleMutex_);
    AnswerHeldIdle();
}

void DeviceLink::AnswerHeldIdle() {
    if (idleQuestions_.empty()) return;
    bool idle = idleWm_->Idle();
    auto now = std::chrono::steady_clock::now();
    size_t before = idleQuestions_.size();
    std::erase_if(idleQuestions_, [&](const IdleQuestion& question) {
        if (!idle && question.due > now) return false;
        Notify(wire::Write(wire::IdleReply{idle}, question.seq));
        return true;
    });
    AllLinks().heldQuestions -= int(before - idleQuestions_.size());
}

bool DeviceLink::IdleDue(std::chrono::steady_clock::time_point& due) {
    std::lock_guard lock(idleMutex_);
    if (idleQuestions_.empty()) return false;
    due = idleQuestions_.front().due;
    for (const auto& question : idleQuestions_) due = std::min(due, question.due);
    return true;
}

void DeviceLink::ThreadWaits() {
    auto& links = AllLinks();
    if (links.heldQuestions.load() == 0) return;
    std::lock_guard lock(links.mutex);
    for (DeviceLink* link : links.all) link->AnswerIdle();
}

void DeviceLink::DeliverFrames() {
    for (;;) {
        std::vector<uint8_t> frame;
        {
            // An idle question held back past its time is answered busy, here when nothing comes.
            std::chrono::steady_clock::time_point due;
            bool held = IdleDue(due);
            std::unique_lock lock(deliveryMutex_);
            auto ready = [&] { return stopping_ || !deliveries_.empty(); };
            if (!held) {
                delivered_.wait(lock, ready);
            } else if (!delivered_.wait_until(lock, due, ready)) {
                lock.unlock();
                AnswerIdle();
                continue;
            }
            if (stopping_) return;
            frame = std::move(deliveries_.front());
            deliveries_.pop_front();
        }
        if (frame.empty()) {
            // The device process came back: it learns again what this program told the one before.
            std::function<void()> replay;
            {
                std::lock_guard lock(mutex_);
                replay = replay_;
            }
            if (replay) replay();
        } else {
            Handle(frame);
        }
    }
}

void DeviceLink::ReadFrames() {
    std::vector<uint8_t> buffer;
    int passed = -1;
    std::map<uint32_t, wire::ReplyJoiner> parts;  // replies coming in parts, by sequence
    while (wire::ReceiveFrame(fd_, buffer, passed)) {
        Reader in(buffer.data(), buffer.size());
        // Only a reply brings a descriptor (the screen's pixels); any other is closed.
        if (passed >= 0 && in.kind() != Kind::Reply) close(std::exchange(passed, -1));
        if (in.kind() == Kind::ReplyPart) {
            if (!parts[in.seq()].AddPart(buffer)) break;  // a reply larger than any the device sends
            continue;
        }
        if (in.kind() == Kind::Reply) {
            if (auto part = parts.find(in.seq()); part != parts.end()) {
                part->second.Finish(buffer);
                parts.erase(part);
            }
            std::shared_ptr<Waiting> waiting;
            {
                std::lock_guard lock(mutex_);
                auto it = waiting_.find(in.seq());
                if (it == waiting_.end()) {
                    if (passed >= 0) close(passed);
                    continue;
                }
                waiting = it->second;
                waiting_.erase(it);
                waiting->fd = passed;
                waiting->reply = buffer;
                waiting->reply.erase(waiting->reply.begin(), waiting->reply.begin() + 8);
                waiting->done = true;
            }
            replied_.notify_all();
            if (waiting->queue) waiting->queue->Wake();
        } else if (WindowManager* wm = windows_.load(); wm && in.kind() == Kind::DeliverSend) {
            // A send goes straight to its window's queue, ahead of what waits for delivery, as a
            // sent message comes before posted ones.
            wire::DeliverSend f;
            Deliver(in.seq(), wire::Read(in, f) ? &f.sent : nullptr, true, *wm);
        } else {
            // Everything else waits for the window manager, which the reader never does: a
            // thread that holds it may be waiting for a reply only the reader can bring.
            {
                std::lock_guard lock(deliveryMutex_);
                deliveries_.push_back(buffer);
            }
            delivered_.notify_one();
        }
    }
    // The device process is gone: every wait ends with a failure.
    std::map<uint32_t, std::shared_ptr<Waiting>> left;
    {
        std::lock_guard lock(mutex_);
        gone_ = true;
        left.swap(waiting_);
        for (auto& [seq, waiting] : left) {
            waiting->failed = true;
            waiting->done = true;
        }
    }
    replied_.notify_all();
    for (auto& [seq, waiting] : left)
        if (waiting->queue) waiting->queue->Wake();
}

void DeviceLink::KnowWindowManager(WindowManager& wm) { windows_.store(&wm); }

void DeviceLink::Deliver(uint32_t deviceSeq, wire::WindowMessage* m, bool send, WindowManager& wm) {
    auto answer = [this, deviceSeq](LRESULT result, const std::u16string& text = {}) {
        const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
        Notify(wire::Write(wire::SendDone{deviceSeq, uint64_t(result), {bytes, bytes + text.size() * 2}}, 0));
    };
    if (!m) {
        if (send) answer(0);
        return;
    }
    HWND window = reinterpret_cast<HWND>(m->hwnd);
    UINT message = m->message;
    WPARAM wParam = WPARAM(m->wParam);
    LPARAM lParam = LPARAM(m->lParam);
    auto w = IsOwnWindowHandle(window) ? wm.Find(window) : nullptr;
    // A number another program sent is never read here as a pointer: only messages of plain
    // numbers are posted, and a send's text or block is the frame's own.
    CrossProgram kind = CrossProgramKind(message);
    if (!send) {
        if (w && kind == CrossProgram::Plain) PostMessageW(window, message, wParam, lParam);
        return;
    }
    if (!w || kind == CrossProgram::Refused) {
        answer(0);
        return;
    }
    auto sent = std::make_shared<SentMessage>();
    sent->window = window;
    sent->message = message;
    sent->wParam = wParam;
    sent->lParam = lParam;
    sent->onDone = answer;
    if (message == WM_COPYDATA) {
        // The receiver reads the block from its own memory, as long as the send is served.
        struct Copy {
            COPYDATASTRUCT header;
            std::vector<uint8_t> data;
        };
        auto copy = std::make_shared<Copy>();
        copy->data = std::move(m->block);
        copy->header = COPYDATASTRUCT{ULONG_PTR(m->dwData), DWORD(copy->data.size()),
                                      copy->data.empty() ? nullptr : copy->data.data()};
        sent->lParam = reinterpret_cast<LPARAM>(&copy->header);
        sent->keep = copy;
    } else if (kind == CrossProgram::SetText) {
        auto text = std::make_shared<std::u16string>(m->block.size() / 2, u'\0');
        if (!text->empty()) std::memcpy(text->data(), m->block.data(), text->size() * 2);
        if (text->size() > kMaxCrossText) text->resize(kMaxCrossText);
        sent->wParam = 0;
        sent->lParam = reinterpret_cast<LPARAM>(text->c_str());
        sent->keep = text;
    } else if (kind == CrossProgram::GetText) {
        // The window writes into a buffer of the size asked; what it wrote goes back.
        size_t size = std::min<size_t>(wParam, kMaxCrossText + 1);
        if (size == 0) {
            answer(0);
            return;
        }
        auto buffer = std::make_shared<std::u16string>(size, u'\0');
        sent->wParam = WPARAM(size);
        sent->lParam = reinterpret_cast<LPARAM>(buffer->data());
        sent->keep = buffer;
        sent->onDone = [answer, buffer, size](LRESULT result) {
            size_t length = std::min<size_t>(std::char_traits<char16_t>::length(buffer->c_str()), size - 1);
            if (result >= 0) length = std::min<size_t>(length, size_t(result));
            answer(LRESULT(length), buffer->substr(0, length));
        };
    }
    auto target = w->queue;
    {
        std::lock_guard lock(target->mutex);
        target->sent.push_back(sent);
    }
    target->Wake();
}

}  // namespace hostce

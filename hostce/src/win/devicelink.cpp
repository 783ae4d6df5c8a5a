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
    Writer hello(Kind::Hello, 0);
    hello.U32(uint32_t(ProcessId())).Utf8(ProgramName());
    return wire::SendFrame(fd, hello);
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
    Writer request(Kind::Send, seq);
    request.U64(reinterpret_cast<uint64_t>(window)).U32(message);
    // WM_COPYDATA carries its block and WM_SETTEXT its text; WM_GETTEXT asks for as much text as
    // its buffer holds. Their pointers stay here; every other message carries its parameters as
    // they are (the device refuses those that hold pointers).
    CrossProgram kind = CrossProgramKind(message);
    std::u16string text;
    if (kind == CrossProgram::SetText) {
        if (const auto* given = reinterpret_cast<const char16_t*>(lParam)) text = given;
        if (text.size() > kMaxCrossText) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return 0;
        }
        request.U64(0).U64(0).Bytes(text.data(), text.size() * 2).U64(0);
    } else if (kind == CrossProgram::GetText) {
        if (wParam == 0 || !lParam) return 0;
        request.U64(std::min<uint64_t>(wParam, kMaxCrossText + 1)).U64(0).Bytes(nullptr, 0).U64(0);
    } else {
        request.U64(wParam).U64(uint64_t(lParam));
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
        request.Bytes(copy->lpData, copy->cbData).U64(uint64_t(copy->dwData));
    } else if (kind != CrossProgram::SetText && kind != CrossProgram::GetText) {
        request.Bytes(nullptr, 0).U64(0);
    }
    auto waiting = std::make_shared<Waiting>();
    auto self = Wm().Queue();
    waiting->queue = self;
    if (!Start(waiting, seq, request)) return 0;
    for (;;) {
        ServeSentMessages(*self);
        {
            std::lock_guard lock(mutex_);
            if (waiting->done) break;
        }
        WaitForWork(*self, UINT64_MAX);
    }
    if (waiting->failed) return 0;
    Reader in(waiting->reply.data(), waiting->reply.size(), false);
    LRESULT result = LRESULT(in.U64());
    if (kind != CrossProgram::GetText) return result;
    // The text comes into the sender's buffer, cut to its size and always terminated.
    std::vector<uint8_t> got = in.Bytes();
    size_t length = std::min<size_t>(got.size() / 2, size_t(wParam) - 1);
    auto* buffer = reinterpret_cast<char16_t*>(lParam);
    if (length) std::memcpy(buffer, got.data(), length * 2);
    buffer[length] = u'\0';
    return LRESULT(length);
}

BOOL DeviceLink::PostTo(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    Writer request(Kind::Post, NextSeq());
    request.U64(reinterpret_cast<uint64_t>(window))
        .U32(message)
        .U64(wParam)
        .U64(uint64_t(lParam))
        .Bytes(nullptr, 0)
        .U64(0);
    std::vector<uint8_t> reply;
    if (!Call(request, reply)) return FALSE;
    Reader in(reply.data(), reply.size(), false);
    if (in.U64()) return TRUE;
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
}

bool DeviceLink::Key(UINT virtualKey, bool up, bool synthesized) {
    // As keybd_event does, this does not wait for the key to be routed: the key goes through
    // every program's hooks, this program's too, which its own thread serves.
    Writer request(Kind::Key, NextSeq());
    request.U32(virtualKey).U32(up).U32(synthesized);
    return Notify(request);
}

bool DeviceLink::Activate(HWND window, bool popup) {
    Writer request(Kind::Activate, NextSeq());
    request.U64(reinterpret_cast<uint64_t>(window)).U32(popup);
    std::vector<uint8_t> reply;
    if (!Call(request, reply)) return false;
    return Reader(reply.data(), reply.size(), false).U64() != 0;
}

bool DeviceLink::ShowOther(HWND window, int command, bool& wasVisible) {
    Writer request(Kind::ShowOther, NextSeq());
    request.U64(reinterpret_cast<uint64_t>(window)).U32(uint32_t(command));
    std::vector<uint8_t> reply;
    if (!Call(request, reply)) return false;
    wasVisible = Reader(reply.data(), reply.size(), false).U32() != 0;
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

void DeviceLink::Handle(const std::vector<uint8_t>& frame) {
    Reader in(frame.data(), frame.size());
    if (in.kind() == Kind::DeliverPost || in.kind() == Kind::DeliverSend) {
        Deliver(in, in.kind() == Kind::DeliverSend, Wm());
    } else if (in.kind() == Kind::DeliverActivate) {
        HWND window = reinterpret_cast<HWND>(in.U64());
        bool popup = in.U32() != 0;
        // The device hands on a front that its holder left to nobody: by the time this runs, this
        // program may have put another of its windows in front, or another program may have
        // taken it, and then the hand-over is void.
        bool handedOn = in.U32() != 0;
        if (in.ok())
            RunOnWindowThread(window, [window, popup, handedOn] {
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
    } else if (in.kind() == Kind::QueryIdle) {
        uint32_t waitMs = in.U32();
        AskedIdle(in.seq(), in.ok() ? waitMs : 0);
    } else if (in.kind() == Kind::DeliverKey) {
        HWND window = reinterpret_cast<HWND>(in.U64());
        UINT vk = in.U32();
        bool up = in.U32() != 0, synthesized = in.U32() != 0;
        if (in.ok()) RunOnWindowThread(window, [vk, up, synthesized] { InjectKeyHere(vk, up, synthesized, false); });
    } else if (in.kind() == Kind::DeliverHook) {
        RunHooks(in);
    } else if (in.kind() == Kind::DeliverPen) {
        HWND window = reinterpret_cast<HWND>(in.U64());
        UINT message = in.U32();
        POINT at{LONG(int32_t(in.U32())), LONG(int32_t(in.U32()))};
        if (in.ok() && wire::IsPenMessage(message)) RunOnWindowThread(window, [message, at] { InjectPen(message, at); });
    } else if (in.kind() == Kind::DeliverCaptureLost) {
        HWND window = reinterpret_cast<HWND>(in.U64());
        HWND taker = reinterpret_cast<HWND>(in.U64());
        if (in.ok()) RunOnWindowThread(window, [window, taker] { CaptureTaken(window, taker); });
    } else if (in.kind() == Kind::DeliverScreen) {
        int oldWidth = int(in.U32()), oldHeight = int(in.U32()), width = int(in.U32()), height = int(in.U32());
        if (in.ok()) ScreenTurned(oldWidth, oldHeight, width, height);
    } else if (in.kind() == Kind::DeliverDeactivate) {
        HWND window = reinterpret_cast<HWND>(in.U64());
        HWND winner = reinterpret_cast<HWND>(in.U64());
        if (in.ok()) RunOnWindowThread(window, [window, winner] { Deactivated(window, winner); });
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
void DeviceLink::RunHooks(Reader& in) {
    uint32_t deviceSeq = in.seq();
    uint32_t count = in.U32();
    std::vector<uint64_t> asked;
    for (uint32_t i = 0; i < count && in.ok(); ++i) asked.push_back(in.U64());
    UINT vk = in.U32();
    bool up = in.U32() != 0, injected = in.U32() != 0;
    auto answer = [this, deviceSeq](LRESULT result) {
        Writer done(Kind::HookDone, 0);
        done.U32(deviceSeq).U64(uint64_t(result));
        Notify(done);
    };
    if (!in.ok()) return;
    std::vector<KeyboardHook> own = CurrentDesktop().KeyboardHooks();
    std::vector<KeyboardHook> run;
    for (uint64_t handle : asked) {
        for (const auto& hook : own)
            if (reinterpret_cast<uint64_t>(hook.handle) == handle) run.push_back(hook);
    }
    if (run.empty() || !run.front().thread) {
        answer(0);
        return;
    }
    auto sent = std::make_shared<SentMessage>();
    sent->run = [run, vk, up, injected, answer]() mutable { answer(CallKeyboardHooks(run, vk, up, injected)); };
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
        Writer answer(Kind::IdleReply, question.seq);
        answer.U32(idle ? 1 : 0);
        Notify(answer);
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
            Deliver(in, true, *wm);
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

void DeviceLink::Deliver(Reader& in, bool send, WindowManager& wm) {
    uint32_t deviceSeq = in.seq();
    HWND window = reinterpret_cast<HWND>(in.U64());
    UINT message = in.U32();
    WPARAM wParam = WPARAM(in.U64());
    LPARAM lParam = LPARAM(in.U64());
    std::vector<uint8_t> block = in.Bytes();
    uint64_t dwData = in.U64();
    auto answer = [this, deviceSeq](LRESULT result, const std::u16string& text = {}) {
        Writer done(Kind::SendDone, 0);
        done.U32(deviceSeq).U64(uint64_t(result)).Bytes(text.data(), text.size() * 2);
        Notify(done);
    };
    auto w = in.ok() && IsOwnWindowHandle(window) ? wm.Find(window) : nullptr;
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
        copy->data = std::move(block);
        copy->header = COPYDATASTRUCT{ULONG_PTR(dwData), DWORD(copy->data.size()),
                                      copy->data.empty() ? nullptr : copy->data.data()};
        sent->lParam = reinterpret_cast<LPARAM>(&copy->header);
        sent->keep = copy;
    } else if (kind == CrossProgram::SetText) {
        auto text = std::make_shared<std::u16string>(block.size() / 2, u'\0');
        if (!text->empty()) std::memcpy(text->data(), block.data(), text->size() * 2);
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

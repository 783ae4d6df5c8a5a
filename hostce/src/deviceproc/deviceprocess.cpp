// The device process: one loop over the device socket and the programs' connections. Every
// request is answered at once; a send between programs is passed to the window's program and its
// result passed back when that program has handled it, so the loop never waits on a program.
#include <hostce/deviceprocess.h>
#include <hostce/win.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <deque>
#include <map>
#include <set>

#include "core/desktopstate.h"
#include "core/utf.h"
#include "core/wire.h"
#include "device/device.h"
#include "device/devicelog.h"
#include "deviceproc/deviceviewer.h"
#include "deviceproc/keyboardhooks.h"
#include "deviceproc/pendingsends.h"
#include "deviceproc/phoneapp.h"
#include "deviceproc/phoneappscreen.h"
#include "deviceproc/phoneshell.h"
#include "deviceproc/phonesound.h"
#include "deviceproc/screencomposer.h"
#include "deviceproc/syncwaits.h"
#include "gdi/screenformat.h"
#include "win/crossprogram.h"

namespace hostce {

namespace {

using wire::Kind;
using wire::Reader;
using wire::Writer;

constexpr uint32_t kWmClose = 0x0010;
constexpr int kCloseGraceMs = 3000;
// The "connection" of the windows the device process holds itself: the phone application's.
constexpr int kPhoneFd = -2;
constexpr int kViewerPollMs = 10;
// What may wait for a program that does not read: past either bound its connection is dropped.
constexpr size_t kMaxQueuedBytes = 4 * 1024 * 1024;
constexpr size_t kMaxQueuedFrames = 10000;

// A frame waiting for room in its connection, with the descriptor it carries (-1 for none).
struct Outgoing {
    std::vector<uint8_t> data;
    int fd = -1;
};

struct Program {
    int fd = -1;
    int pid = 0;
    std::string name;
    std::deque<Outgoing> out;
    size_t outBytes = 0;
    bool doomed = false;         // dropped once the frame in hand has been served
    std::set<uint32_t> refused;  // messages refused to it once, logged the first time
};

// A top-level window; its owner is the connection of the program that holds it.
using TopLevel = DesktopState::Window;

void Log(const std::string& line);

std::string HandleText(uint64_t value) {
    char text[24];
    std::snprintf(text, sizeof text, "0x%llx", static_cast<unsigned long long>(value));
    return text;
}

class DeviceServer {
public:
    explicit DeviceServer(int listenFd)
        : listen_(listenFd), screen_(CurrentScreenFormat().width, CurrentScreenFormat().height) {
        if (auto maker = CurrentDeviceViewerMaker(); maker && screen_.Ready())
            viewer_ = maker(screen_.Screen().width, screen_.Screen().height);
        // With the viewer the phone's sounds play on the audio device, when there is one.
        if (auto maker = CurrentDeviceSoundMaker(); maker && viewer_) {
            std::string why;
            auto audio = maker(why);
            if (!audio) Log("sound: no audio device (" + why + "); sounds are recorded only");
            sound_ = std::make_unique<PhoneSound>(std::move(audio), Log);
        }
        AddPhoneWindows();
    }

    void Run() {
        while (!stopping_) {
            std::vector<pollfd> fds{pollfd{listen_, POLLIN, 0}};
            AddProgramFds(fds);
            // With a viewer the loop also looks at the user's window every few milliseconds.
            int timeout = phone_.TimeoutMs();
            if (viewer_ && (timeout < 0 || timeout > kViewerPollMs)) timeout = kViewerPollMs;
            if (int hook = hooks_.TimeoutMs(); hook >= 0 && (timeout < 0 || hook < timeout)) timeout = hook;
            if (int sync = syncs_.TimeoutMs(); sync >= 0 && (timeout < 0 || sync < timeout)) timeout = sync;
            int ready = poll(fds.data(), fds.size(), timeout);
            if (ready < 0) {
                if (errno == EINTR) continue;
                return;
            }
            hooks_.Tick();
            syncs_.Expire();
            if (viewer_) ServeViewer();
            // The phone's own timer (a late contact, the next second of the duration) also comes
            // when it is due while programs keep the device busy, as a turning globe does.
            if (ready == 0 || phone_.TimeoutMs() == 0) {
                phone_.Tick();
                FollowPhone();
                FollowTaskBar();
                if (ready == 0) {
                    DropDoomed();
                    continue;
                }
            }
            if (fds[0].revents & POLLIN) Accept();
            ServeReady(fds);
            FollowTaskBar();
            DropDoomed();
        }
        CloseEveryProgram();
    }

private:
    void AddProgramFds(std::vector<pollfd>& fds) const {
        for (const auto& [fd, program] : programs_)
            fds.push_back(pollfd{fd, short(POLLIN | (program.out.empty() ? 0 : POLLOUT)), 0});
    }

    // Each connection that polled ready: what waits for it goes out as far as it has room, then
    // its next frame is served.
    void ServeReady(const std::vector<pollfd>& fds) {
        for (const pollfd& p : fds) {
            auto it = programs_.find(p.fd);
            if (!p.revents || it == programs_.end() || it->second.doomed) continue;
            if (p.revents & POLLOUT) Flush(it->second);
            if (it->second.doomed || !(p.revents & (POLLIN | POLLHUP | POLLERR))) continue;
            if (!Serve(p.fd)) Drop(p.fd);
            DropDoomed();
        }
    }

    // Every frame to a program goes out here: at once when its connection has room, else queued
    // behind what waits already, so the loop never waits on one program. A program that reads
    // nothing while its queue passes a bound is dropped.
    // A reply too large for one frame goes in parts; any other frame that large goes nowhere.
    bool Send(int fd, const Writer& frame, int passFd = -1) {
        if (frame.Data().size() <= wire::kMaxFrame) return SendFrame(fd, frame.Data(), passFd);
        if (Reader(frame.Data().data(), frame.Data().size()).kind() != Kind::Reply) return false;
        auto frames = wire::ReplyFrames(frame.Data());
        for (size_t i = 0; i < frames.size(); ++i)
            if (!SendFrame(fd, frames[i], i + 1 == frames.size() ? passFd : -1)) return false;
        return true;
    }

    bool SendFrame(int fd, const std::vector<uint8_t>& data, int passFd) {
        auto it = programs_.find(fd);
        if (it == programs_.end() || it->second.doomed) return false;
        Program& program = it->second;
        if (program.out.empty()) {
            switch (wire::TrySendFrame(fd, data, passFd)) {
                case wire::TrySend::Sent:
                    return true;
                case wire::TrySend::Gone:
                    program.doomed = true;
                    return false;
                case wire::TrySend::Full:
                    break;
            }
        }
        if (program.out.size() >= kMaxQueuedFrames || program.outBytes + data.size() > kMaxQueuedBytes) {
            Log("program " + Named(program) + " reads nothing: " + std::to_string(program.out.size()) + " frames (" +
                std::to_string(program.outBytes) + " bytes) wait for it; its connection is dropped");
            program.doomed = true;
            return false;
        }
        int kept = passFd >= 0 ? fcntl(passFd, F_DUPFD_CLOEXEC, 0) : -1;
        program.out.push_back(Outgoing{data, kept});
        program.outBytes += data.size();
        return true;
    }

    void Flush(Program& program) {
        while (!program.out.empty()) {
            Outgoing& next = program.out.front();
            wire::TrySend sent = wire::TrySendFrame(program.fd, next.data, next.fd);
            if (sent == wire::TrySend::Full) return;
            if (sent == wire::TrySend::Gone) {
                program.doomed = true;
                return;
            }
            program.outBytes -= next.data.size();
            if (next.fd >= 0) close(next.fd);
            program.out.pop_front();
        }
    }

    // Connections whose peer went or read nothing: dropping one answers others, which may find
    // more of them.
    void DropDoomed() {
        for (;;) {
            auto it = std::find_if(programs_.begin(), programs_.end(), [](const auto& p) { return p.second.doomed; });
            if (it == programs_.end()) return;
            Drop(it->first);
        }
    }

    static std::string Named(const Program& program) {
        return (program.name.empty() ? std::string("(unnamed)") : program.name) + " (" + std::to_string(program.pid) +
               ")";
    }

    // A program enrols only windows of its own handle range (its process id in bits 32 to 55, an
    // even value, a serial), each once: a handle another connection holds is never taken over.
    bool MayAdd(int fd, uint64_t hwnd) {
        const Program& program = ProgramOf(fd);
        uint64_t serial = hwnd & 0xFFFFFFFF;
        return (hwnd & 1) == 0 && (serial >> 1) != 0 && (hwnd >> 56) == 0 &&
               ((hwnd >> 32) & 0xFFFFFF) == (uint64_t(program.pid) & 0xFFFFFF) && !Find(hwnd);
    }

    void Accept() {
        int fd = accept4(listen_, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) return;
        // Only programs of this user reach the phone: the socket's name is open to every local user.
        ucred peer{};
        socklen_t size = sizeof peer;
        if (getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &size) != 0 || peer.uid != getuid()) {
            close(fd);
            return;
        }
        programs_[fd] = Program{fd, int(peer.pid), ""};
    }

    // Handles one frame; false when the connection is gone or spoke nonsense.
    bool Serve(int fd) {
        int passed = -1;
        if (!wire::ReceiveFrame(fd, buffer_, passed)) return false;
        // A descriptor is taken only by the frame that carries a surface; any other is closed.
        std::unique_ptr<int, void (*)(int*)> passedFd(&passed, [](int* p) {
            if (*p >= 0) close(*p);
        });
        Reader in(buffer_.data(), buffer_.size());
        if (!in.ok()) return false;
        Writer reply(Kind::Reply, in.seq());
        auto handler = kHandlers.find(in.kind());
        if (handler == kHandlers.end()) return false;
        switch ((this->*handler->second)(fd, in, reply, passed)) {
            case Outcome::Done:
                return true;
            case Outcome::Bad:
                return false;
            case Outcome::Answer:
                break;
        }
        if (!in.ok()) return false;
        FollowScreen(in.kind());
        Send(fd, reply);
        return true;
    }

    // What a frame's handler leaves to do: send the reply it wrote, nothing (the answer comes
    // later, or the kind has none), or drop the connection that spoke nonsense.
    enum class Outcome { Answer, Done, Bad };
    using Handler = Outcome (DeviceServer::*)(int fd, Reader& in, Writer& reply, int passed);
    static const std::map<Kind, Handler> kHandlers;

    Outcome OnHello(int fd, Reader& in, Writer& reply, int passed) {
        in.U32();  // the pid the program states; the socket's own word is kept
        Program& program = programs_[fd];
        program.name = in.Utf8();
        Log("program " + program.name + " (" + std::to_string(program.pid) + ") connected");
        return Outcome::Answer;
    }

    Outcome OnAddWindow(int fd, Reader& in, Writer& reply, int passed) {
        TopLevel t;
        t.handle = in.U64();
        t.owner = fd;
        t.threadId = in.U32();
        t.className = in.Text();
        t.title = CutTitle(in.Text());
        t.topmost = in.U32() != 0;
        if (!in.ok()) return Outcome::Bad;
        if (!MayAdd(fd, t.handle) || t.className.size() > kMaxClassName) {
            Log("program " + Named(ProgramOf(fd)) + " may not add window " + HandleText(t.handle));
            return Outcome::Answer;
        }
        desktop_.Add(std::move(t));
        return Outcome::Answer;
    }

    Outcome OnRemoveWindow(int fd, Reader& in, Writer& reply, int passed) {
        uint64_t hwnd = in.U64();
        if (Owns(fd, hwnd)) {
            bool front = desktop_.Foreground() == hwnd || !desktop_.Foreground();
            desktop_.Remove(hwnd);
            if (front) FrontToNext();
        }
        return Outcome::Answer;
    }

    Outcome OnPlaced(int fd, Reader& in, Writer& reply, int passed) {
        uint64_t hwnd = in.U64();
        int32_t rect[4];
        for (int32_t& side : rect) side = int32_t(in.U32());
        bool visible = in.U32() != 0;
        if (in.ok() && Owns(fd, hwnd)) desktop_.Place(hwnd, rect, visible);
        return Outcome::Answer;
    }

    Outcome OnSetTitle(int fd, Reader& in, Writer& reply, int passed) {
        uint64_t hwnd = in.U64();
        std::u16string title = CutTitle(in.Text());
        if (in.ok() && Owns(fd, hwnd)) desktop_.SetTitle(hwnd, title);
        return Outcome::Answer;
    }

    Outcome OnRaiseOrLower(int fd, Reader& in, Writer& reply, int passed) {
        uint64_t hwnd = in.U64();
        if (!Owns(fd, hwnd)) return Outcome::Answer;
        if (in.kind() == Kind::Raise)
            desktop_.Raise(hwnd);
        else
            desktop_.Lower(hwnd);
        return Outcome::Answer;
    }

    Outcome OnPlaceBelow(int fd, Reader& in, Writer& reply, int passed) {
        uint64_t hwnd = in.U64(), above = in.U64();
        if (Owns(fd, hwnd)) desktop_.PlaceBelow(hwnd, above);
        return Outcome::Answer;
    }

    Outcome OnSetTopmost(int fd, Reader& in, Writer& reply, int passed) {
        uint64_t hwnd = in.U64();
        bool topmost = in.U32() != 0;
        if (Owns(fd, hwnd)) desktop_.SetTopmost(hwnd, topmost);
        return Outcome::Answer;
    }

    Outcome OnIsTopmost(int fd, Reader& in, Writer& reply, int passed) {
        auto* t = Find(in.U64());
        reply.U32(t && t->topmost ? 1 : 0);
        return Outcome::Answer;
    }

    Outcome OnZOrder(int fd, Reader& in, Writer& reply, int passed) {
        reply.U32(uint32_t(desktop_.Windows().size()));
        for (const auto& w : desktop_.Windows()) reply.U64(w.handle);
        return Outcome::Answer;
    }

    Outcome OnFind(int fd, Reader& in, Writer& reply, int passed) {
        bool hasClass = in.U32() != 0;
        std::u16string cls = in.Text();
        bool hasTitle = in.U32() != 0;
        std::u16string title = in.Text();
        reply.U64(desktop_.Find(hasClass ? &cls : nullptr, hasTitle ? &title : nullptr));
        return Outcome::Answer;
    }

    Outcome OnDescribe(int fd, Reader& in, Writer& reply, int passed) {
        auto* t = Find(in.U64());
        reply.U32(t ? 1 : 0);
        if (t) {
            reply.U32(uint32_t(ProgramOf(t->owner).pid)).U32(t->threadId).Text(t->className).Text(t->title);
            reply.U32(t->topmost ? 1 : 0);
        }
        return Outcome::Answer;
    }

    Outcome OnForeground(int fd, Reader& in, Writer& reply, int passed) {
        reply.U64(desktop_.Foreground());
        return Outcome::Answer;
    }

    Outcome OnSetForeground(int fd, Reader& in, Writer& reply, int passed) {
        // A program puts its own windows in front, or gives up the front it holds (or, when
        // nobody holds it, has it passed on); another program's window comes to the front
        // through Activate.
        uint64_t previous = desktop_.Foreground();
        uint64_t asked = in.U64();
        reply.U64(previous);
        if (asked ? !Owns(fd, asked) : previous && !Owns(fd, previous)) return Outcome::Answer;
        desktop_.SetForeground(asked);
        // Given up with no window of its own to take it: the front goes on to the next.
        if (!asked) {
            FrontToNext(previous);
            return Outcome::Answer;
        }
        // The program that loses the foreground to another program hears it from here;
        // within one program the window manager tells its own windows.
        const TopLevel* loser = previous != asked ? Find(previous) : nullptr;
        if (loser && loser->owner != fd) {
            Writer deliver(Kind::DeliverDeactivate, 0);
            deliver.U64(previous).U64(asked);
            Send(loser->owner, deliver);
        }
        return Outcome::Answer;
    }

    // The front passes between one program's windows only while it is still theirs: a
    // window the user tapped in another program meanwhile keeps it. From nobody (0), a front
    // left to nobody comes to the program's window only while nobody took it.
    Outcome OnPassForeground(int fd, Reader& in, Writer& reply, int passed) {
        uint64_t from = in.U64(), to = in.U64();
        bool handed =
            in.ok() && (!from || Owns(fd, from)) && Owns(fd, to) && desktop_.PassForeground(from, to);
        reply.U32(handed ? 1 : 0);
        return Outcome::Answer;
    }

    // One registration per key on the phone, whichever program holds it. A key belongs to a
    // window of the program, and goes with the window: the window's owner is the key's.
    Outcome OnRegisterHotKey(int fd, Reader& in, Writer& reply, int passed) {
        DesktopState::HotKey k{in.U64(), in.U32(), in.U32(), in.U32()};
        reply.U32(Owns(fd, k.window) && desktop_.RegisterHotKey(k) ? 1 : 0);
        return Outcome::Answer;
    }

    Outcome OnUnregisterHotKey(int fd, Reader& in, Writer& reply, int passed) {
        uint64_t hwnd = in.U64();
        uint32_t id = in.U32();
        reply.U32(Owns(fd, hwnd) && desktop_.UnregisterHotKey(hwnd, id) ? 1 : 0);
        return Outcome::Answer;
    }

    Outcome OnUnregisterHotKeys(int fd, Reader& in, Writer& reply, int passed) {
        uint64_t hwnd = in.U64();
        if (Owns(fd, hwnd)) desktop_.UnregisterHotKeys(hwnd);
        return Outcome::Answer;
    }

    Outcome OnFindHotKey(int fd, Reader& in, Writer& reply, int passed) {
        const DesktopState::HotKey* k = desktop_.FindHotKey(in.U32());
        reply.U32(k != nullptr);
        if (k) reply.U64(k->window).U32(k->id).U32(k->modifiers).U32(k->virtualKey);
        return Outcome::Answer;
    }

    Outcome OnKey(int fd, Reader& in, Writer& reply, int passed) {
        uint32_t vk = in.U32() & 0xFF;
        bool up = in.U32() != 0, synthesized = in.U32() != 0;
        if (!in.ok()) return Outcome::Bad;
        // Answered once the key has been through every program's hooks.
        hooks_.Press(PhoneKey{fd, vk, up, synthesized, fd, in.seq()});
        return Outcome::Done;
    }

    Outcome OnAddOrRemoveHook(int fd, Reader& in, Writer& reply, int passed) {
        uint64_t hook = in.U64();
        if (!in.ok()) return Outcome::Bad;
        if (in.kind() == Kind::AddHook)
            hooks_.Add(fd, hook);
        else
            hooks_.Remove(fd, hook);
        return Outcome::Answer;
    }

    Outcome OnHookDone(int fd, Reader& in, Writer& reply, int passed) {
        uint32_t deviceSeq = in.U32();
        uint64_t result = in.U64();
        if (!in.ok()) return Outcome::Bad;
        hooks_.Answered(fd, deviceSeq, result);
        return Outcome::Done;
    }

    // The pen frame carries the pen going down, moving and coming up, nothing else: any other
    // message number is refused (the receiver would take its packed point for a pointer).
    Outcome OnPen(int fd, Reader& in, Writer& reply, int passed) {
        uint32_t message = in.U32();
        int32_t x = int32_t(in.U32()), y = int32_t(in.U32());
        if (!in.ok()) return Outcome::Bad;
        if (!wire::IsPenMessage(message)) {
            Program& sender = programs_[fd];
            if (sender.refused.insert(message).second)
                Log("program " + Named(sender) + ": pen frame with message " + HandleText(message) + " refused");
            reply.U64(0);
            return Outcome::Answer;
        }
        reply.U64(RoutePen(message, x, y) ? 1 : 0);
        return Outcome::Answer;
    }

    Outcome OnSync(int fd, Reader& in, Writer& reply, int passed) {
        // Every program on the phone is asked; the answer waits for the last of them.
        uint32_t waitMs = in.U32();
        if (!in.ok()) return Outcome::Bad;
        uint32_t syncId = ++nextSeq_;
        std::set<int> waiting;
        for (const auto& w : desktop_.Windows())
            if (w.owner != kPhoneFd) waiting.insert(w.owner);
        Writer query(Kind::QueryIdle, syncId);
        query.U32(waitMs);  // a busy program answers when it has run out of work, within this
        for (int programFd : waiting) Send(programFd, query);
        if (waiting.empty()) {  // nothing on the phone: idle at once, unless a key is on its way
            reply.U64(hooks_.Busy() ? 0 : 1).U32(0).U32(0);
            return Outcome::Answer;
        }
        syncs_.Start(syncId, fd, in.seq(), std::move(waiting), waitMs);
        return Outcome::Done;
    }

    Outcome OnIdleReply(int fd, Reader& in, Writer& reply, int passed) {
        bool idle = in.U32() != 0;
        if (!in.ok()) return Outcome::Bad;
        syncs_.Answered(in.seq(), fd, idle);
        return Outcome::Done;
    }

    Outcome OnActivate(int fd, Reader& in, Writer& reply, int passed) {
        uint64_t hwnd = in.U64();
        uint32_t popup = in.U32();
        const TopLevel* target = Find(hwnd);
        bool delivered = false;
        if (target && target->owner == kPhoneFd) {
            delivered = target->visible;
            if (delivered) PhoneToFront(hwnd);
            DrawPhone();
        } else if (target) {
            Writer deliver(Kind::DeliverActivate, 0);
            deliver.U64(hwnd).U32(popup).U32(0);
            delivered = Send(target->owner, deliver);
        }
        reply.U64(delivered ? 1 : 0);
        return Outcome::Answer;
    }

    Outcome OnCapture(int fd, Reader& in, Writer& reply, int passed) {
        reply.U64(desktop_.Capture());
        return Outcome::Answer;
    }

    Outcome OnSetCapture(int fd, Reader& in, Writer& reply, int passed) {
        uint64_t asked = in.U64();
        if (asked ? Owns(fd, asked) : Owns(fd, desktop_.Capture())) desktop_.SetCapture(asked);
        return Outcome::Answer;
    }

    Outcome OnSetFullScreen(int fd, Reader& in, Writer& reply, int passed) {
        uint64_t hwnd = in.U64();
        uint32_t state = in.U32();
        if (Owns(fd, hwnd)) desktop_.SetFullScreen(hwnd, state);
        return Outcome::Answer;
    }

    Outcome OnFullScreenState(int fd, Reader& in, Writer& reply, int passed) {
        reply.U32(desktop_.FullScreenState(in.U64()));
        return Outcome::Answer;
    }

    Outcome OnPostOrSend(int fd, Reader& in, Writer& reply, int passed) {
        return Forward(fd, in) ? Outcome::Done : Outcome::Bad;
    }

    Outcome OnSendDone(int fd, Reader& in, Writer& reply, int passed) {
        uint32_t deviceSeq = in.U32();
        uint64_t result = in.U64();
        std::vector<uint8_t> text = in.Bytes();  // WM_GETTEXT's answer
        if (!in.ok()) return Outcome::Bad;
        sends_.Answered(fd, deviceSeq, result, text);
        return Outcome::Done;
    }

    // The list goes in parts when it is larger than a frame. Titles are listed whole up to a
    // megabyte of them, and cut to their first 256 characters after that, so that however many
    // long titles the programs set the list stays within what a connection may have waiting.
    Outcome OnWindows(int fd, Reader& in, Writer& reply, int passed) {
        constexpr size_t kWholeTitles = 512 * 1024, kCutTitle = 256;
        size_t listed = 0;
        reply.U32(uint32_t(desktop_.Windows().size()));
        for (const auto& w : desktop_.Windows()) {
            const Program& owner = ProgramOf(w.owner);
            size_t length = listed < kWholeTitles ? w.title.size() : std::min(w.title.size(), kCutTitle);
            listed += length;
            reply.U64(w.handle).U32(uint32_t(owner.pid)).Utf8(owner.name).Text(w.className);
            reply.Text(w.title.substr(0, length));
            reply.U32(w.topmost ? 1 : 0).U32(w.handle == desktop_.Foreground() ? 1 : 0).U32(w.visible ? 1 : 0);
            for (int32_t side : w.rect) reply.U32(uint32_t(side));
        }
        reply.U32(uint32_t(programs_.size()));
        for (const auto& [programFd, program] : programs_) reply.U32(uint32_t(program.pid)).Utf8(program.name);
        return Outcome::Answer;
    }

    Outcome OnStop(int fd, Reader& in, Writer& reply, int passed) {
        stopping_ = true;
        return Outcome::Answer;
    }

    Outcome OnPhone(int fd, Reader& in, Writer& reply, int passed) {
        uint32_t step = in.U32();
        std::u16string number = in.Text(), name = in.Text();
        uint32_t lateOidMs = in.U32(), callId = in.U32();
        if (!in.ok()) return Outcome::Bad;
        reply.U32(uint32_t(phone_.Step(step, number, name, lateOidMs, callId)));
        FollowPhone();
        return Outcome::Answer;
    }

    Outcome OnShowOther(int fd, Reader& in, Writer& reply, int passed) {
        uint64_t hwnd = in.U64();
        uint32_t command = in.U32();
        bool was = false;
        constexpr uint32_t kSwHide = 0;
        if (in.ok() && phone_.Show(hwnd, command != kSwHide, was)) {
            ShowPhoneWindows();
            if (command == kSwHide && desktop_.Foreground() == hwnd) FrontToNext();
            DrawPhone();
        }
        reply.U32(was ? 1 : 0);
        return Outcome::Answer;
    }

    Outcome OnSurface(int fd, Reader& in, Writer& reply, int passed) {
        uint64_t hwnd = in.U64();
        uint32_t width = in.U32(), height = in.U32(), stride = in.U32();
        bool fresh = in.U32() != 0;
        bool taken = in.ok() && Owns(fd, hwnd) &&
                     screen_.Attach(hwnd, passed, int(width), int(height), int(stride), fresh);
        reply.U32(taken ? 1 : 0);
        return Outcome::Answer;
    }

    Outcome OnDamage(int fd, Reader& in, Writer& reply, int passed) {
        uint64_t hwnd = in.U64();
        RECT drawn;
        drawn.left = LONG(int32_t(in.U32()));
        drawn.top = LONG(int32_t(in.U32()));
        drawn.right = LONG(int32_t(in.U32()));
        drawn.bottom = LONG(int32_t(in.U32()));
        if (in.ok() && Owns(fd, hwnd)) screen_.Damaged(hwnd, drawn);
        return in.ok() ? Outcome::Done : Outcome::Bad;
    }

    Outcome OnPlaySound(int fd, Reader& in, Writer& reply, int passed) {
        std::u16string category = in.Text(), sound = in.Text(), script = in.Text();
        if (!in.ok()) return Outcome::Bad;
        if (sound_) sound_->Play(category, sound, script);
        return Outcome::Done;
    }

    Outcome OnStopSound(int fd, Reader& in, Writer& reply, int passed) {
        std::u16string category = in.Text();
        if (!in.ok()) return Outcome::Bad;
        if (sound_) sound_->Stop(category);
        return Outcome::Done;
    }

    Outcome OnResizeScreen(int fd, Reader& in, Writer& reply, int passed) {
        int width = int(in.U32()), height = int(in.U32());
        if (!in.ok()) return Outcome::Bad;
        reply.U32(Turn(width, height, fd) ? 1 : 0);
        return Outcome::Answer;
    }

    Outcome OnCloseProgram(int fd, Reader& in, Writer& reply, int passed) {
        int pid = int(in.U32());
        if (!in.ok()) return Outcome::Bad;
        uint32_t sent = 0;
        for (const auto& w : desktop_.Windows()) {
            if (w.owner == kPhoneFd || ProgramOf(w.owner).pid != pid) continue;
            Writer deliver(Kind::DeliverPost, 0);
            deliver.U64(w.handle).U32(kWmClose).U64(0).U64(0).Bytes(nullptr, 0).U64(0);
            if (Send(w.owner, deliver)) ++sent;
        }
        reply.U32(sent);
        return Outcome::Answer;
    }

    Outcome OnScreenPixels(int fd, Reader& in, Writer& reply, int passed) {
        if (!screen_.Ready()) return Outcome::Answer;
        const Surface& pixels = screen_.Screen();
        reply.U32(uint32_t(pixels.width)).U32(uint32_t(pixels.height)).U32(uint32_t(pixels.stride));
        reply.U32(uint32_t(pixels.bpp));
        return Send(fd, reply, screen_.ScreenFd()) ? Outcome::Done : Outcome::Bad;
    }

    // The user's keys and pen from the viewer enter as the command line's do; the viewer shows
    // the screen again when it was composed since it last did.
    void ServeViewer() {
        bool open = viewer_->Pump(
            [this](uint32_t vk, bool up) {
                hooks_.Press(PhoneKey{-1, vk & 0xFF, up, false});
            },
            [this](uint32_t message, int x, int y) { RoutePen(message, x, y); });
        if (!open) stopping_ = true;
        if (screen_.Generation() != presented_) {
            presented_ = screen_.Generation();
            viewer_->Present(screen_.Screen());
        }
    }

    // The phone's screen turns: a new screen, the phone's own windows laid out on it, the viewer at
    // the new size, and every program told, so that its full-screen windows take the new size and
    // its windows hear of the change (the one that asked hears the answer alone). A running phone
    // keeps its class (the same two sides, as a real phone does): its programs chose their fonts
    // and pictures for it when they started.
    bool Turn(int width, int height, int askerFd) {
        ScreenFormat before = CurrentScreenFormat();
        if (width == before.width && height == before.height) return true;
        if (std::min(width, height) != std::min(before.width, before.height) ||
            std::max(width, height) != std::max(before.width, before.height)) {
            Log("screen: " + std::to_string(width) + "x" + std::to_string(height) + " refused: the phone's screen is " +
                std::to_string(before.width) + "x" + std::to_string(before.height) + " and turns only");
            return false;
        }
        if (!SetDeviceScreen(width, height)) return false;
        if (!screen_.Resize(width, height)) {
            SetDeviceScreen(before.width, before.height);
            return false;
        }
        phone_.Place();
        for (PhoneApp::Window* w : {&phone_.MainWindow(), &phone_.Dialog()}) {
            if (const TopLevel* t = Find(w->hwnd)) {
                int32_t rect[4] = {int32_t(w->rect.left), int32_t(w->rect.top), int32_t(w->rect.right),
                                   int32_t(w->rect.bottom)};
                desktop_.Place(w->hwnd, rect, t->visible);
            }
        }
        if (auto maker = CurrentDeviceViewerMaker(); maker && viewer_) {
            // The new window comes before the old one goes, so the viewer's SDL stays up between.
            if (auto next = maker(width, height)) {
                viewer_ = std::move(next);
                presented_ = ~uint64_t(0);
            }
        }
        for (const auto& [fd, program] : programs_) {
            if (fd == askerFd) continue;
            Writer turned(Kind::DeliverScreen, 0);
            turned.U32(uint32_t(before.width)).U32(uint32_t(before.height)).U32(uint32_t(width)).U32(uint32_t(height));
            Send(fd, turned);
        }
        DrawPhone();
        Log("screen: " + std::to_string(before.width) + "x" + std::to_string(before.height) + " turned to " +
            std::to_string(width) + "x" + std::to_string(height));
        return true;
    }

    // The shell's task bar hears when it is to show or hide, each time that changes (and again when
    // a new task bar comes).
    void FollowTaskBar() {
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
        Writer deliver(Kind::DeliverPost, 0);
        deliver.U64(bar->handle).U32(kTaskBarShowMessage).U64(shows ? 1 : 0).U64(0).Bytes(nullptr, 0).U64(0);
        Send(bar->owner, deliver);
    }

    // The screen follows every change of a window's place, visibility or place in the order.
    void FollowScreen(Kind kind) {
        switch (kind) {
            case Kind::AddWindow:
            case Kind::RemoveWindow:
            case Kind::Placed:
            case Kind::Raise:
            case Kind::Lower:
            case Kind::PlaceBelow:
            case Kind::SetTopmost:
                break;
            default:
                return;
        }
        std::vector<ScreenWindow> places;
        for (const auto& w : desktop_.Windows())
            places.push_back(ScreenWindow{w.handle, RECT{w.rect[0], w.rect[1], w.rect[2], w.rect[3]}, w.visible});
        screen_.Follow(places);
    }

    // A post or send to a window of another program. A window that no program holds any more
    // answers at once: a post fails, a send returns 0.
    bool Forward(int fd, Reader& in) {
        bool send = in.kind() == Kind::Send;
        uint32_t seq = in.seq();
        uint64_t hwnd = in.U64();
        uint32_t message = in.U32();
        uint64_t wParam = in.U64(), lParam = in.U64();
        std::vector<uint8_t> block = in.Bytes();
        uint64_t extra = in.U64();  // WM_COPYDATA's dwData
        if (!in.ok()) return false;
        // A send's answer: its result and the text of a WM_GETTEXT (none here).
        auto answer = [&](uint64_t result) {
            Writer reply(Kind::Reply, seq);
            reply.U64(result);
            if (send) reply.Bytes(nullptr, 0);
            Send(fd, reply);
            return true;
        };
        const TopLevel* target = Find(hwnd);
        if (!target || target->owner == kPhoneFd) return answer(0);
        // A parameter the receiver would read as a pointer into the sender's memory goes nowhere;
        // only sends carry texts and blocks.
        CrossProgram kind = CrossProgramKind(message);
        if (kind == CrossProgram::Refused || (!send && kind != CrossProgram::Plain)) {
            Program& sender = programs_[fd];
            if (sender.refused.insert(message).second)
                Log("program " + Named(sender) + ": message " + HandleText(message) + (send ? " sent" : " posted") +
                    " to another program carries a pointer; not delivered");
            return answer(0);
        }
        int targetFd = target->owner;
        if (send) {
            uint32_t deviceSeq = ++nextSeq_;
            Writer deliver(Kind::DeliverSend, deviceSeq);
            deliver.U64(hwnd).U32(message).U64(wParam).U64(lParam).Bytes(block.data(), block.size()).U64(extra);
            if (!Send(targetFd, deliver)) return answer(0);
            sends_.Add(deviceSeq, fd, seq, targetFd);
            return true;
        }
        Writer deliver(Kind::DeliverPost, 0);
        deliver.U64(hwnd).U32(message).U64(wParam).U64(lParam).Bytes(block.data(), block.size()).U64(extra);
        return answer(Send(targetFd, deliver) ? 1 : 0);
    }

    // A program that went away: its windows leave the desktop, and every send waiting on it
    // returns 0 to its sender.
    void Drop(int fd) {
        close(fd);
        if (auto it = programs_.find(fd); it != programs_.end()) {
            if (!it->second.name.empty()) Log("program " + Named(it->second) + " ended");
            for (Outgoing& left : it->second.out)
                if (left.fd >= 0) close(left.fd);
        }
        programs_.erase(fd);
        syncs_.Drop(fd);
        std::vector<uint64_t> gone;
        for (const auto& w : desktop_.Windows())
            if (w.owner == fd) gone.push_back(w.handle);
        uint64_t foreground = desktop_.Foreground();
        bool front = !foreground || std::find(gone.begin(), gone.end(), foreground) != gone.end();
        for (uint64_t hwnd : gone) desktop_.Remove(hwnd);
        if (!gone.empty()) FollowScreen(Kind::RemoveWindow);
        if (front && !stopping_) FrontToNext();
        sends_.Drop(fd);
        hooks_.Drop(fd);
    }

    // At the end: WM_CLOSE to every window, then a program on the phone (one with windows) that
    // has not gone within the grace time is ended. Connections without windows (the command line,
    // a tool asking the device) are only closed.
    void CloseEveryProgram() {
        std::set<int> onPhone;
        for (const auto& w : desktop_.Windows()) {
            onPhone.insert(w.owner);
            Writer deliver(Kind::DeliverPost, 0);
            deliver.U64(w.handle).U32(kWmClose).U64(0).U64(0).Bytes(nullptr, 0).U64(0);
            Send(w.owner, deliver);
        }
        auto stillOnPhone = [&] {
            for (int fd : onPhone)
                if (programs_.count(fd)) return true;
            return false;
        };
        auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kCloseGraceMs);
        DropDoomed();
        while (stillOnPhone() && std::chrono::steady_clock::now() < deadline) {
            std::vector<pollfd> fds;
            AddProgramFds(fds);
            int left =
                int(std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now())
                        .count());
            if (poll(fds.data(), fds.size(), std::max(left, 0)) <= 0) break;
            // Programs closing their windows still ask the desktop, and are answered.
            ServeReady(fds);
            DropDoomed();
        }
        for (const auto& [fd, program] : programs_) {
            if (onPhone.count(fd) && program.pid > 0) kill(program.pid, SIGTERM);
            close(fd);
            for (const Outgoing& left : program.out)
                if (left.fd >= 0) close(left.fd);
        }
        programs_.clear();
    }

    // After the hooks, a key goes to the window that holds it as a hot key (its key-up only when it
    // asked for it), else to the foreground window's focus in its program. A
    // key a program synthesized never reaches that program as a hot key, so a program that
    // answers with a synthesized Talk does not catch its own press.
    bool RouteKey(int fromFd, uint32_t vk, bool up, bool synthesized) {
        constexpr uint32_t kModKeyUp = 0x1000, kWmHotKey = 0x0312;
        const DesktopState::HotKey* hotKey = desktop_.FindHotKey(vk);
        const TopLevel* holder = hotKey ? Find(hotKey->window) : nullptr;
        if (holder && !(synthesized && holder->owner == fromFd)) {
            if (up && !(hotKey->modifiers & kModKeyUp)) return true;
            uint32_t modifiers = up ? (hotKey->modifiers | kModKeyUp) : (hotKey->modifiers & ~kModKeyUp);
            Writer deliver(Kind::DeliverPost, 0);
            deliver.U64(hotKey->window).U32(kWmHotKey).U64(hotKey->id).U64((uint64_t(vk) << 16) | (modifiers & 0xFFFF));
            deliver.Bytes(nullptr, 0).U64(0);
            return Send(holder->owner, deliver);
        }
        // Talk and End that no program holds are the phone's own keys.
        if (vk == PhoneApp::kTalkKey || vk == PhoneApp::kEndKey) {
            if (!up) phone_.Key(vk, desktop_.Foreground());
            FollowPhone();
            return true;
        }
        const TopLevel* front = Find(desktop_.Foreground());
        if (!front) return false;
        if (front->owner == kPhoneFd) {  // the phone's keypad takes it
            phone_.Typed(front->handle, vk, up);
            FollowPhone();
            return true;
        }
        Writer deliver(Kind::DeliverKey, 0);
        deliver.U64(front->handle).U32(vk).U32(up).U32(synthesized);
        return Send(front->owner, deliver);
    }

    // The pen goes to the capture window, else to the topmost shown window under it. A pen put
    // down on another program's window takes the capture away first (as a tap outside a menu
    // closes it).
    // The pen comes down only on the screen; moved past its edge it stays at the edge, as on a
    // touch screen.
    bool RoutePen(uint32_t message, int32_t x, int32_t y) {
        ScreenFormat screen = CurrentScreenFormat();
        bool onScreen = x >= 0 && y >= 0 && x < screen.width && y < screen.height;
        if (message == WM_LBUTTONDOWN && !onScreen) return false;
        x = std::clamp(x, 0, std::max(screen.width - 1, 0));
        y = std::clamp(y, 0, std::max(screen.height - 1, 0));
        const TopLevel* under = nullptr;
        for (const auto& w : desktop_.Windows()) {
            if (w.visible && x >= w.rect[0] && x < w.rect[2] && y >= w.rect[1] && y < w.rect[3]) {
                under = &w;
                break;
            }
        }
        const TopLevel* holder = desktop_.Capture() ? Find(desktop_.Capture()) : nullptr;
        if (holder && message == WM_LBUTTONDOWN && under && under->owner != holder->owner) {
            Writer lost(Kind::DeliverCaptureLost, 0);
            lost.U64(holder->handle).U64(under->handle);
            Send(holder->owner, lost);
            desktop_.SetCapture(0);
            holder = nullptr;
        }
        const TopLevel* target = holder ? holder : under;
        if (!target) return false;
        if (target->owner == kPhoneFd) {
            phone_.Pen(target->handle, message, x - target->rect[0], y - target->rect[1]);
            FollowPhone();
            return true;
        }
        Writer deliver(Kind::DeliverPen, 0);
        deliver.U64(target->handle).U32(message).U32(uint32_t(x)).U32(uint32_t(y));
        return Send(target->owner, deliver);
    }

    const Program& ProgramOf(int fd) {
        static const Program phone{kPhoneFd, int(getpid()), "phone"};
        if (fd == kPhoneFd) return phone;
        return programs_[fd];
    }

    // The phone application's windows join the directory at the start, hidden.
    void AddPhoneWindows() {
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
        DrawPhone();
    }

    void ShowPhoneWindows() {
        for (PhoneApp::Window* w : {&phone_.MainWindow(), &phone_.Dialog()}) {
            desktop_.Show(w->hwnd, w->visible);
        }
    }

    // After every step on the calls: the phone's windows follow them.
    void FollowPhone() {
        uint64_t front = 0;
        phone_.Follow(front);
        ShowPhoneWindows();
        if (front) PhoneToFront(front);
        for (PhoneApp::Window* w : {&phone_.MainWindow(), &phone_.Dialog()}) {
            if (!w->visible && desktop_.Foreground() == w->hwnd) FrontToNext();
        }
        DrawPhone();
    }

    // The phone's windows take their places on the screen like any window, then are drawn where
    // their pictures changed.
    void DrawPhone() {
        FollowScreen(Kind::Placed);
        auto draw = [&](PhoneWindowSurface& surface, const PhoneApp::Window& w, const auto& picture) {
            surface.Show(w.hwnd, int(w.rect.right - w.rect.left), int(w.rect.bottom - w.rect.top), w.visible, picture,
                         screen_);
        };
        draw(mainSurface_, phone_.MainWindow(), phone_.Call());
        draw(dialogSurface_, phone_.Dialog(), phone_.Incoming());
    }

    // The window that held the foreground went away and left it to nobody: as the next window is
    // activated when the active one hides, the topmost shown window takes it, the home screen at
    // the bottom when nothing else is open (the task bar never). While a call is up that is the
    // phone's own window, shown again if a program had put it away.
    void FrontToNext(uint64_t leaving = 0) {
        desktop_.SetForeground(0);
        if (phone_.CallUp()) {
            uint64_t main = phone_.MainWindow().hwnd;
            if (!phone_.MainWindow().visible) {
                bool was = false;
                phone_.Show(main, true, was);
                ShowPhoneWindows();
            }
            PhoneToFront(main);
            DrawPhone();
            return;
        }
        for (const auto& w : desktop_.Windows()) {
            if (!w.visible || w.handle == leaving || w.owner == kPhoneFd || SameTextNoCase(w.className, kTaskBarClass))
                continue;
            // Handed on: the program takes it only if nobody took it before its turn came.
            Writer deliver(Kind::DeliverActivate, 0);
            deliver.U64(w.handle).U32(0).U32(1);
            Send(w.owner, deliver);
            return;
        }
    }

    // One of the phone's windows goes on top of its band and takes the foreground; the program
    // that loses the foreground hears it.
    void PhoneToFront(uint64_t hwnd) {
        desktop_.Raise(hwnd);
        uint64_t previous = desktop_.SetForeground(hwnd);
        const TopLevel* loser = previous != hwnd ? Find(previous) : nullptr;
        if (loser && loser->owner != kPhoneFd) {
            Writer deliver(Kind::DeliverDeactivate, 0);
            deliver.U64(previous).U64(hwnd);
            Send(loser->owner, deliver);
        }
    }

    const TopLevel* Find(uint64_t hwnd) const { return desktop_.Find(hwnd); }
    // The device's own rule on top of the desktop's: a program changes only its own windows.
    bool Owns(int fd, uint64_t hwnd) const {
        const TopLevel* t = Find(hwnd);
        return t && t->owner == fd;
    }

    int listen_;
    PhoneApp phone_;
    bool stopping_ = false;
    std::vector<uint8_t> buffer_;
    std::map<int, Program> programs_;
    DesktopState desktop_;
    uint32_t nextSeq_ = 0;
    ScreenComposer screen_;
    PhoneWindowSurface mainSurface_, dialogSurface_;
    KeyboardHookChain hooks_{
        [this](int fd, const Writer& frame) { return Send(fd, frame); },
        [this](const PhoneKey& k) { return RouteKey(k.fromFd, k.virtualKey, k.up, k.synthesized); }};
    PendingSends sends_{[this](int fd, const Writer& frame) { return Send(fd, frame); }};
    SyncWaits syncs_{[this](int fd, const Writer& frame) { return Send(fd, frame); }, [this] { return hooks_.Busy(); },
                     [this](int fd, Writer& reply) {
                         const Program& program = ProgramOf(fd);
                         reply.U32(uint32_t(program.pid)).Utf8(program.name);
                     }};
    std::unique_ptr<DeviceViewer> viewer_;
    std::unique_ptr<PhoneSound> sound_;  // with the viewer only
    uint64_t presented_ = ~uint64_t(0);
    uint64_t taskBar_ = 0;
    bool taskBarShows_ = true;
};

const std::map<Kind, DeviceServer::Handler> DeviceServer::kHandlers{
    {Kind::Hello, &DeviceServer::OnHello},
    {Kind::AddWindow, &DeviceServer::OnAddWindow},
    {Kind::RemoveWindow, &DeviceServer::OnRemoveWindow},
    {Kind::Placed, &DeviceServer::OnPlaced},
    {Kind::SetTitle, &DeviceServer::OnSetTitle},
    {Kind::Raise, &DeviceServer::OnRaiseOrLower},
    {Kind::Lower, &DeviceServer::OnRaiseOrLower},
    {Kind::PlaceBelow, &DeviceServer::OnPlaceBelow},
    {Kind::SetTopmost, &DeviceServer::OnSetTopmost},
    {Kind::IsTopmost, &DeviceServer::OnIsTopmost},
    {Kind::ZOrder, &DeviceServer::OnZOrder},
    {Kind::Find, &DeviceServer::OnFind},
    {Kind::Describe, &DeviceServer::OnDescribe},
    {Kind::Foreground, &DeviceServer::OnForeground},
    {Kind::SetForeground, &DeviceServer::OnSetForeground},
    {Kind::PassForeground, &DeviceServer::OnPassForeground},
    {Kind::RegisterHotKey, &DeviceServer::OnRegisterHotKey},
    {Kind::UnregisterHotKey, &DeviceServer::OnUnregisterHotKey},
    {Kind::UnregisterHotKeys, &DeviceServer::OnUnregisterHotKeys},
    {Kind::FindHotKey, &DeviceServer::OnFindHotKey},
    {Kind::Key, &DeviceServer::OnKey},
    {Kind::AddHook, &DeviceServer::OnAddOrRemoveHook},
    {Kind::RemoveHook, &DeviceServer::OnAddOrRemoveHook},
    {Kind::HookDone, &DeviceServer::OnHookDone},
    {Kind::Pen, &DeviceServer::OnPen},
    {Kind::Sync, &DeviceServer::OnSync},
    {Kind::IdleReply, &DeviceServer::OnIdleReply},
    {Kind::Activate, &DeviceServer::OnActivate},
    {Kind::Capture, &DeviceServer::OnCapture},
    {Kind::SetCapture, &DeviceServer::OnSetCapture},
    {Kind::SetFullScreen, &DeviceServer::OnSetFullScreen},
    {Kind::FullScreenState, &DeviceServer::OnFullScreenState},
    {Kind::Post, &DeviceServer::OnPostOrSend},
    {Kind::Send, &DeviceServer::OnPostOrSend},
    {Kind::SendDone, &DeviceServer::OnSendDone},
    {Kind::Windows, &DeviceServer::OnWindows},
    {Kind::Stop, &DeviceServer::OnStop},
    {Kind::Phone, &DeviceServer::OnPhone},
    {Kind::ShowOther, &DeviceServer::OnShowOther},
    {Kind::Surface, &DeviceServer::OnSurface},
    {Kind::Damage, &DeviceServer::OnDamage},
    {Kind::PlaySound, &DeviceServer::OnPlaySound},
    {Kind::StopSound, &DeviceServer::OnStopSound},
    {Kind::ResizeScreen, &DeviceServer::OnResizeScreen},
    {Kind::CloseProgram, &DeviceServer::OnCloseProgram},
    {Kind::ScreenPixels, &DeviceServer::OnScreenPixels},
};

// One line of the device's log (its output, log/device.log when started in the background). A
// control character a program put in its name or text is written as \xNN, so no line is forged.
void Log(const std::string& line) {
    std::time_t now = std::time(nullptr);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M:%S", std::localtime(&now));
    std::printf("%s %s\n", stamp, EscapeControls(line).c_str());
    std::fflush(stdout);
}

int Listen(const std::string& deviceRoot) {
    int fd = socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    sockaddr_un address;
    socklen_t length = wire::DeviceAddress(deviceRoot, address);
    if (bind(fd, reinterpret_cast<sockaddr*>(&address), length) != 0 || listen(fd, 64) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

}  // namespace

namespace {
std::atomic<bool> startsShell{true};
}

int RunDeviceProcess(bool& alreadyRunning, std::string& error) {
    alreadyRunning = false;
    auto device = Device::Current();
    std::string run = device->RunDir();
    mkdir(device->Root().c_str(), 0755);
    mkdir(run.c_str(), 0755);
    std::string lockPath = run + "/device.lock";
    int lock = open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (lock < 0) {
        error = "cannot open " + lockPath + ": " + std::strerror(errno);
        return 1;
    }
    // One device process per device: the lock is held for the whole run and goes with the process.
    if (flock(lock, LOCK_EX | LOCK_NB) != 0) {
        close(lock);
        if (errno == EWOULDBLOCK) {
            alreadyRunning = true;
            return 0;
        }
        error = "cannot lock " + lockPath + ": " + std::strerror(errno);
        return 1;
    }
    int listenFd = Listen(device->Root());
    if (listenFd < 0) {
        error = std::string("cannot make the device socket: ") + std::strerror(errno);
        close(lock);
        return 1;
    }
    signal(SIGPIPE, SIG_IGN);
    Log("device process started on " + device->Root());
    DeviceServer server(listenFd);
    // The shell connects as soon as the loop runs: its home screen and task bar are the phone's own.
    if (startsShell && !StartPhoneShell()) Log("the phone's shell is not built; no home screen");
    server.Run();
    Log("device process ended");
    close(listenFd);
    close(lock);
    return 0;
}

namespace {
std::atomic<DeviceViewerMaker> viewerMaker{nullptr};
}

void SetDeviceStartsShell(bool starts) { startsShell = starts; }

void SetDeviceViewerMaker(DeviceViewerMaker maker) { viewerMaker.store(maker); }
DeviceViewerMaker CurrentDeviceViewerMaker() { return viewerMaker.load(); }

}  // namespace hostce

// The device process: one loop over the device socket and the programs' connections. Every
// request is answered at once; a send between programs is passed to the window's program and its
// result passed back when that program has handled it, so the loop never waits on a program.
// The server keeps the connections and handles each frame by its kind; the phone's windows and
// the front, the way of the keys and the pen, the screen turning, the keyboard hooks, the sends
// and the syncs on their way are parts of their own.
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
#include "core/wire.h"
#include "core/wireframes.h"
#include "device/device.h"
#include "device/devicelog.h"
#include "deviceproc/deviceviewer.h"
#include "deviceproc/inputrouter.h"
#include "deviceproc/keyboardhooks.h"
#include "deviceproc/pendingsends.h"
#include "deviceproc/phoneapp.h"
#include "deviceproc/phoneshell.h"
#include "deviceproc/phonesound.h"
#include "deviceproc/phonewindows.h"
#include "deviceproc/screencomposer.h"
#include "deviceproc/screenturn.h"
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

// The frame a handler of the device takes.
template <class Handle>
struct HandledFrame;
template <class Server, class Result, class Asked, class Frame>
struct HandledFrame<Result (Server::*)(Asked&, const Frame&)> {
    using Type = Frame;
};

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
                windows_.Follow();
                windows_.FollowTaskBar();
                if (ready == 0) {
                    DropDoomed();
                    continue;
                }
            }
            if (fds[0].revents & POLLIN) Accept();
            ServeReady(fds);
            windows_.FollowTaskBar();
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

    // How the parts of the device send a frame to a program's connection.
    std::function<bool(int fd, const Writer& frame)> Sender() {
        return [this](int fd, const Writer& frame) { return Send(fd, frame); };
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
        Asked asked{fd, in.seq(), passed, reply};
        switch ((this->*handler->second)(asked, in)) {
            case Outcome::Done:
                return true;
            case Outcome::Bad:
                return false;
            case Outcome::Answer:
                break;
        }
        FollowScreen(in.kind());
        Send(fd, reply);
        return true;
    }

    // A frame in hand: the connection it came on, its sequence, the descriptor that came beside
    // it (-1 for none) and the reply to write its answer into.
    struct Asked {
        int fd;
        uint32_t seq;
        int passed;
        Writer& reply;
    };
    // What a frame's handler leaves to do: send the reply it wrote, nothing (the answer comes
    // later, or the kind has none), or drop the connection that spoke nonsense.
    enum class Outcome { Answer, Done, Bad };
    using Handler = Outcome (DeviceServer::*)(Asked& asked, Reader& in);
    static const std::map<Kind, Handler> kHandlers;

    // Each handler has its frame read whole first: a frame too short for its fields, or whose
    // lengths run past its end, drops the connection before anything is done.
    template <auto Handle>
    Outcome Take(Asked& asked, Reader& in) {
        typename HandledFrame<decltype(Handle)>::Type frame;
        if (!wire::Read(in, frame)) return Outcome::Bad;
        return (this->*Handle)(asked, frame);
    }
    template <auto Handle>
    static std::pair<const Kind, Handler> Route() {
        return {HandledFrame<decltype(Handle)>::Type::kKind, &DeviceServer::Take<Handle>};
    }

    template <class A>
    static Outcome Answer(Asked& asked, const A& answer) {
        wire::Write(asked.reply, answer);
        return Outcome::Answer;
    }

    Outcome OnHello(Asked& asked, const wire::Hello& f) {
        // The pid the program states is not taken: the socket's own word is kept.
        Program& program = programs_[asked.fd];
        program.name = f.program;
        Log("program " + program.name + " (" + std::to_string(program.pid) + ") connected");
        return Outcome::Answer;
    }

    Outcome OnAddWindow(Asked& asked, const wire::AddWindow& f) {
        TopLevel t;
        t.handle = f.hwnd;
        t.owner = asked.fd;
        t.threadId = f.threadId;
        t.className = f.className;
        t.title = CutTitle(f.title);
        t.topmost = f.topmost;
        if (!MayAdd(asked.fd, t.handle) || t.className.size() > kMaxClassName) {
            Log("program " + Named(ProgramOf(asked.fd)) + " may not add window " + HandleText(t.handle));
            return Outcome::Answer;
        }
        desktop_.Add(std::move(t));
        return Outcome::Answer;
    }

    Outcome OnRemoveWindow(Asked& asked, const wire::RemoveWindow& f) {
        if (Owns(asked.fd, f.hwnd)) {
            bool front = desktop_.Foreground() == f.hwnd || !desktop_.Foreground();
            desktop_.Remove(f.hwnd);
            if (front) windows_.FrontToNext();
        }
        return Outcome::Answer;
    }

    Outcome OnPlaced(Asked& asked, const wire::Placed& f) {
        int32_t rect[4] = {f.rect.left, f.rect.top, f.rect.right, f.rect.bottom};
        if (Owns(asked.fd, f.hwnd)) desktop_.Place(f.hwnd, rect, f.visible);
        return Outcome::Answer;
    }

    Outcome OnSetTitle(Asked& asked, const wire::SetTitle& f) {
        if (Owns(asked.fd, f.hwnd)) desktop_.SetTitle(f.hwnd, CutTitle(f.title));
        return Outcome::Answer;
    }

    Outcome OnRaise(Asked& asked, const wire::Raise& f) {
        if (Owns(asked.fd, f.hwnd)) desktop_.Raise(f.hwnd);
        return Outcome::Answer;
    }

    Outcome OnLower(Asked& asked, const wire::Lower& f) {
        if (Owns(asked.fd, f.hwnd)) desktop_.Lower(f.hwnd);
        return Outcome::Answer;
    }

    Outcome OnPlaceBelow(Asked& asked, const wire::PlaceBelow& f) {
        if (Owns(asked.fd, f.hwnd)) desktop_.PlaceBelow(f.hwnd, f.above);
        return Outcome::Answer;
    }

    Outcome OnSetTopmost(Asked& asked, const wire::SetTopmost& f) {
        if (Owns(asked.fd, f.hwnd)) desktop_.SetTopmost(f.hwnd, f.topmost);
        return Outcome::Answer;
    }

    Outcome OnIsTopmost(Asked& asked, const wire::IsTopmost& f) {
        auto* t = Find(f.hwnd);
        return Answer(asked, wire::Flag{t && t->topmost});
    }

    Outcome OnZOrder(Asked& asked, const wire::ZOrder&) {
        wire::ZOrder::Answer order;
        for (const auto& w : desktop_.Windows()) order.topFirst.push_back(w.handle);
        return Answer(asked, order);
    }

    Outcome OnFind(Asked& asked, const wire::Find& f) {
        uint64_t found = desktop_.Find(f.hasClass ? &f.className : nullptr, f.hasTitle ? &f.title : nullptr);
        return Answer(asked, wire::WindowAnswer{found});
    }

    Outcome OnDescribe(Asked& asked, const wire::Describe& f) {
        wire::Describe::Answer described;
        if (auto* t = Find(f.hwnd))
            described.window = wire::Describe::Described{uint32_t(ProgramOf(t->owner).pid), t->threadId, t->className,
                                                         t->title, t->topmost};
        return Answer(asked, described);
    }

    Outcome OnForeground(Asked& asked, const wire::Foreground&) {
        return Answer(asked, wire::WindowAnswer{desktop_.Foreground()});
    }

    Outcome OnSetForeground(Asked& asked, const wire::SetForeground& f) {
        // A program puts its own windows in front, or gives up the front it holds (or, when
        // nobody holds it, has it passed on); another program's window comes to the front
        // through Activate.
        uint64_t previous = desktop_.Foreground();
        uint64_t wanted = f.hwnd;
        Answer(asked, wire::WindowAnswer{previous});
        if (wanted ? !Owns(asked.fd, wanted) : previous && !Owns(asked.fd, previous)) return Outcome::Answer;
        desktop_.SetForeground(wanted);
        // Given up with no window of its own to take it: the front goes on to the next.
        if (!wanted) {
            windows_.FrontToNext(previous);
            return Outcome::Answer;
        }
        // The program that loses the foreground to another program hears it from here;
        // within one program the window manager tells its own windows.
        const TopLevel* loser = previous != wanted ? Find(previous) : nullptr;
        if (loser && loser->owner != asked.fd)
            Send(loser->owner, wire::Write(wire::DeliverDeactivate{previous, wanted}, 0));
        return Outcome::Answer;
    }

    // The front passes between one program's windows only while it is still theirs: a
    // window the user tapped in another program meanwhile keeps it. From nobody (0), a front
    // left to nobody comes to the program's window only while nobody took it.
    Outcome OnPassForeground(Asked& asked, const wire::PassForeground& f) {
        bool handed =
            (!f.from || Owns(asked.fd, f.from)) && Owns(asked.fd, f.to) && desktop_.PassForeground(f.from, f.to);
        return Answer(asked, wire::Flag{handed});
    }

    // One registration per key on the phone, whichever program holds it. A key belongs to a
    // window of the program, and goes with the window: the window's owner is the key's.
    Outcome OnRegisterHotKey(Asked& asked, const wire::RegisterHotKey& f) {
        DesktopState::HotKey k{f.key.window, f.key.id, f.key.modifiers, f.key.virtualKey};
        return Answer(asked, wire::Flag{Owns(asked.fd, k.window) && desktop_.RegisterHotKey(k)});
    }

    Outcome OnUnregisterHotKey(Asked& asked, const wire::UnregisterHotKey& f) {
        return Answer(asked, wire::Flag{Owns(asked.fd, f.hwnd) && desktop_.UnregisterHotKey(f.hwnd, f.id)});
    }

    Outcome OnUnregisterHotKeys(Asked& asked, const wire::UnregisterHotKeys& f) {
        if (Owns(asked.fd, f.hwnd)) desktop_.UnregisterHotKeys(f.hwnd);
        return Outcome::Answer;
    }

    Outcome OnFindHotKey(Asked& asked, const wire::FindHotKey& f) {
        wire::FindHotKey::Answer found;
        if (const DesktopState::HotKey* k = desktop_.FindHotKey(f.virtualKey))
            found.key = wire::HotKey{k->window, k->id, k->modifiers, k->virtualKey};
        return Answer(asked, found);
    }

    Outcome OnKey(Asked& asked, const wire::Key& f) {
        // Answered once the key has been through every program's hooks.
        hooks_.Press(PhoneKey{asked.fd, f.virtualKey & 0xFF, f.up, f.synthesized, asked.fd, asked.seq});
        return Outcome::Done;
    }

    Outcome OnAddHook(Asked& asked, const wire::AddHook& f) {
        hooks_.Add(asked.fd, f.hook);
        return Outcome::Answer;
    }

    Outcome OnRemoveHook(Asked& asked, const wire::RemoveHook& f) {
        hooks_.Remove(asked.fd, f.hook);
        return Outcome::Answer;
    }

    Outcome OnHookDone(Asked& asked, const wire::HookDone& f) {
        hooks_.Answered(asked.fd, f.deviceSeq, f.result);
        return Outcome::Done;
    }

    // The pen frame carries the pen going down, moving and coming up, nothing else: any other
    // message number is refused (the receiver would take its packed point for a pointer).
    Outcome OnPen(Asked& asked, const wire::Pen& f) {
        if (!wire::IsPenMessage(f.message)) {
            Program& sender = programs_[asked.fd];
            if (sender.refused.insert(f.message).second)
                Log("program " + Named(sender) + ": pen frame with message " + HandleText(f.message) + " refused");
            return Answer(asked, wire::Delivered{0});
        }
        return Answer(asked, wire::Delivered{input_.Pen(f.message, f.x, f.y) ? 1u : 0u});
    }

    Outcome OnSync(Asked& asked, const wire::Sync& f) {
        // Every program on the phone is asked; the answer waits for the last of them.
        uint32_t syncId = ++nextSeq_;
        std::set<int> waiting;
        for (const auto& w : desktop_.Windows())
            if (w.owner != kPhoneFd) waiting.insert(w.owner);
        // A busy program answers when it has run out of work, within the wait.
        Writer query = wire::Write(wire::QueryIdle{f.waitMs}, syncId);
        for (int programFd : waiting) Send(programFd, query);
        if (waiting.empty())  // nothing on the phone: idle at once, unless a key is on its way
            return Answer(asked, wire::Sync::Answer{hooks_.Busy() ? 0u : 1u});
        syncs_.Start(syncId, asked.fd, asked.seq, std::move(waiting), f.waitMs);
        return Outcome::Done;
    }

    Outcome OnIdleReply(Asked& asked, const wire::IdleReply& f) {
        syncs_.Answered(asked.seq, asked.fd, f.idle);
        return Outcome::Done;
    }

    Outcome OnActivate(Asked& asked, const wire::Activate& f) {
        const TopLevel* target = Find(f.hwnd);
        bool delivered = false;
        if (target && target->owner == kPhoneFd) {
            delivered = windows_.Activate(f.hwnd);
        } else if (target) {
            delivered = Send(target->owner, wire::Write(wire::DeliverActivate{f.hwnd, f.popup, false}, 0));
        }
        return Answer(asked, wire::Delivered{delivered ? 1u : 0u});
    }

    Outcome OnCapture(Asked& asked, const wire::Capture&) {
        return Answer(asked, wire::WindowAnswer{desktop_.Capture()});
    }

    Outcome OnSetCapture(Asked& asked, const wire::SetCapture& f) {
        if (f.hwnd ? Owns(asked.fd, f.hwnd) : Owns(asked.fd, desktop_.Capture())) desktop_.SetCapture(f.hwnd);
        return Outcome::Answer;
    }

    Outcome OnSetFullScreen(Asked& asked, const wire::SetFullScreen& f) {
        if (Owns(asked.fd, f.hwnd)) desktop_.SetFullScreen(f.hwnd, f.state);
        return Outcome::Answer;
    }

    Outcome OnFullScreenState(Asked& asked, const wire::FullScreenState& f) {
        return Answer(asked, wire::Number{desktop_.FullScreenState(f.hwnd)});
    }

    Outcome OnPost(Asked& asked, const wire::Post& f) { return Forward(asked, f.posted, false); }
    Outcome OnSend(Asked& asked, const wire::Send& f) { return Forward(asked, f.sent, true); }

    Outcome OnSendDone(Asked& asked, const wire::SendDone& f) {
        sends_.Answered(asked.fd, f.deviceSeq, f.result, f.text);
        return Outcome::Done;
    }

    // The list goes in parts when it is larger than a frame. Titles are listed whole up to a
    // megabyte of them, and cut to their first 256 characters after that, so that however many
    // long titles the programs set the list stays within what a connection may have waiting.
    Outcome OnWindows(Asked& asked, const wire::Windows&) {
        constexpr size_t kWholeTitles = 512 * 1024, kCutTitle = 256;
        size_t listed = 0;
        wire::Windows::Answer list;
        for (const auto& w : desktop_.Windows()) {
            const Program& owner = ProgramOf(w.owner);
            size_t length = listed < kWholeTitles ? w.title.size() : std::min(w.title.size(), kCutTitle);
            listed += length;
            list.windows.push_back(wire::Windows::Listed{
                w.handle, uint32_t(owner.pid), owner.name, w.className, w.title.substr(0, length), w.topmost,
                w.handle == desktop_.Foreground(), w.visible, wire::Rect{w.rect[0], w.rect[1], w.rect[2], w.rect[3]}});
        }
        for (const auto& [programFd, program] : programs_)
            list.programs.push_back(wire::ProgramName{uint32_t(program.pid), program.name});
        return Answer(asked, list);
    }

    Outcome OnStop(Asked& asked, const wire::Stop&) {
        stopping_ = true;
        return Outcome::Answer;
    }

    Outcome OnPhone(Asked& asked, const wire::Phone& f) {
        Answer(asked, wire::Number{uint32_t(phone_.Step(f.step, f.number, f.name, f.lateOidMs, f.callId))});
        windows_.Follow();
        return Outcome::Answer;
    }

    Outcome OnShowOther(Asked& asked, const wire::ShowOther& f) {
        bool was = false;
        windows_.Show(f.hwnd, f.command, was);
        return Answer(asked, wire::Flag{was});
    }

    Outcome OnSurface(Asked& asked, const wire::Surface& f) {
        bool taken = Owns(asked.fd, f.hwnd) &&
                     screen_.Attach(f.hwnd, asked.passed, int(f.width), int(f.height), int(f.stride), f.fresh);
        return Answer(asked, wire::Flag{taken});
    }

    Outcome OnDamage(Asked& asked, const wire::Damage& f) {
        RECT drawn{LONG(f.drawn.left), LONG(f.drawn.top), LONG(f.drawn.right), LONG(f.drawn.bottom)};
        if (Owns(asked.fd, f.hwnd)) screen_.Damaged(f.hwnd, drawn);
        return Outcome::Done;
    }

    Outcome OnPlaySound(Asked& asked, const wire::PlaySound& f) {
        if (sound_) sound_->Play(f.category, f.sound, f.script);
        return Outcome::Done;
    }

    Outcome OnStopSound(Asked& asked, const wire::StopSound& f) {
        if (sound_) sound_->Stop(f.category);
        return Outcome::Done;
    }

    // Every program hears of the turn but the one that asked, which hears the answer alone.
    Outcome OnResizeScreen(Asked& asked, const wire::ResizeScreen& f) {
        std::vector<int> told;
        for (const auto& [fd, program] : programs_)
            if (fd != asked.fd) told.push_back(fd);
        return Answer(asked, wire::Flag{turn_.Turn(int(f.width), int(f.height), told)});
    }

    Outcome OnCloseProgram(Asked& asked, const wire::CloseProgram& f) {
        uint32_t sent = 0;
        for (const auto& w : desktop_.Windows()) {
            if (w.owner == kPhoneFd || ProgramOf(w.owner).pid != int(f.pid)) continue;
            if (Send(w.owner, Posted(w.handle, kWmClose))) ++sent;
        }
        return Answer(asked, wire::Number{sent});
    }

    Outcome OnScreenPixels(Asked& asked, const wire::ScreenPixels&) {
        if (!screen_.Ready()) return Outcome::Answer;
        const Surface& pixels = screen_.Screen();
        Answer(asked, wire::ScreenPixels::Answer{uint32_t(pixels.width), uint32_t(pixels.height),
                                                 uint32_t(pixels.stride), uint32_t(pixels.bpp)});
        return Send(asked.fd, asked.reply, screen_.ScreenFd()) ? Outcome::Done : Outcome::Bad;
    }

    // A message the device posts to a window itself.
    static Writer Posted(uint64_t hwnd, uint32_t message, uint64_t wParam = 0, uint64_t lParam = 0) {
        return wire::Write(wire::DeliverPost{wire::WindowMessage{hwnd, message, wParam, lParam}}, 0);
    }

    // The user's keys and pen from the viewer enter as the command line's do; the viewer shows
    // the screen again when it was composed since it last did.
    void ServeViewer() {
        bool open = viewer_->Pump(
            [this](uint32_t vk, bool up) {
                hooks_.Press(PhoneKey{-1, vk & 0xFF, up, false});
            },
            [this](uint32_t message, int x, int y) { input_.Pen(message, x, y); });
        if (!open) stopping_ = true;
        if (screen_.Generation() != presented_) {
            presented_ = screen_.Generation();
            viewer_->Present(screen_.Screen());
        }
    }

    // The viewer at the screen's new size: the new window comes before the old one goes, so the
    // viewer's SDL stays up between.
    void ResizeViewer(int width, int height) {
        auto maker = CurrentDeviceViewerMaker();
        if (!maker || !viewer_) return;
        if (auto next = maker(width, height)) {
            viewer_ = std::move(next);
            presented_ = ~uint64_t(0);
        }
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
        screen_.Follow(desktop_);
    }

    // A post or send to a window of another program. A window that no program holds any more
    // answers at once: a post fails, a send returns 0.
    Outcome Forward(Asked& asked, const wire::WindowMessage& m, bool send) {
        // A send's answer: its result and the text of a WM_GETTEXT (none here).
        auto answer = [&](uint64_t result) {
            return send ? Answer(asked, wire::Send::Answer{result}) : Answer(asked, wire::Delivered{result});
        };
        const TopLevel* target = Find(m.hwnd);
        if (!target || target->owner == kPhoneFd) return answer(0);
        // A parameter the receiver would read as a pointer into the sender's memory goes nowhere;
        // only sends carry texts and blocks.
        CrossProgram kind = CrossProgramKind(m.message);
        if (kind == CrossProgram::Refused || (!send && kind != CrossProgram::Plain)) {
            Program& sender = programs_[asked.fd];
            if (sender.refused.insert(m.message).second)
                Log("program " + Named(sender) + ": message " + HandleText(m.message) + (send ? " sent" : " posted") +
                    " to another program carries a pointer; not delivered");
            return answer(0);
        }
        int targetFd = target->owner;
        if (send) {
            uint32_t deviceSeq = ++nextSeq_;
            if (!Send(targetFd, wire::Write(wire::DeliverSend{m}, deviceSeq))) return answer(0);
            sends_.Add(deviceSeq, asked.fd, asked.seq, targetFd);
            return Outcome::Done;
        }
        return answer(Send(targetFd, wire::Write(wire::DeliverPost{m}, 0)) ? 1 : 0);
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
        if (!gone.empty()) screen_.Follow(desktop_);
        if (front && !stopping_) windows_.FrontToNext();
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
            Send(w.owner, Posted(w.handle, kWmClose));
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

    const Program& ProgramOf(int fd) {
        static const Program phone{kPhoneFd, int(getpid()), "phone"};
        if (fd == kPhoneFd) return phone;
        return programs_[fd];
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
    PhoneWindows windows_{phone_, desktop_, screen_, Sender()};
    InputRouter input_{desktop_, phone_, windows_, Sender()};
    KeyboardHookChain hooks_{Sender(), [this](const PhoneKey& k) { return input_.Key(k); }};
    PendingSends sends_{Sender()};
    SyncWaits syncs_{Sender(), [this] { return hooks_.Busy(); },
                     [this](int fd) {
                         const Program& program = ProgramOf(fd);
                         return wire::ProgramName{uint32_t(program.pid), program.name};
                     }};
    std::unique_ptr<DeviceViewer> viewer_;
    std::unique_ptr<PhoneSound> sound_;  // with the viewer only
    uint64_t presented_ = ~uint64_t(0);
    ScreenTurn turn_{screen_, windows_, Sender(), [this](int width, int height) { ResizeViewer(width, height); }, Log};
};

// Each kind's handler; the kind is its frame's.
const std::map<Kind, DeviceServer::Handler> DeviceServer::kHandlers{
    Route<&DeviceServer::OnHello>(),
    Route<&DeviceServer::OnAddWindow>(),
    Route<&DeviceServer::OnRemoveWindow>(),
    Route<&DeviceServer::OnPlaced>(),
    Route<&DeviceServer::OnSetTitle>(),
    Route<&DeviceServer::OnRaise>(),
    Route<&DeviceServer::OnLower>(),
    Route<&DeviceServer::OnPlaceBelow>(),
    Route<&DeviceServer::OnSetTopmost>(),
    Route<&DeviceServer::OnIsTopmost>(),
    Route<&DeviceServer::OnZOrder>(),
    Route<&DeviceServer::OnFind>(),
    Route<&DeviceServer::OnDescribe>(),
    Route<&DeviceServer::OnForeground>(),
    Route<&DeviceServer::OnSetForeground>(),
    Route<&DeviceServer::OnPassForeground>(),
    Route<&DeviceServer::OnRegisterHotKey>(),
    Route<&DeviceServer::OnUnregisterHotKey>(),
    Route<&DeviceServer::OnUnregisterHotKeys>(),
    Route<&DeviceServer::OnFindHotKey>(),
    Route<&DeviceServer::OnKey>(),
    Route<&DeviceServer::OnAddHook>(),
    Route<&DeviceServer::OnRemoveHook>(),
    Route<&DeviceServer::OnHookDone>(),
    Route<&DeviceServer::OnPen>(),
    Route<&DeviceServer::OnSync>(),
    Route<&DeviceServer::OnIdleReply>(),
    Route<&DeviceServer::OnActivate>(),
    Route<&DeviceServer::OnCapture>(),
    Route<&DeviceServer::OnSetCapture>(),
    Route<&DeviceServer::OnSetFullScreen>(),
    Route<&DeviceServer::OnFullScreenState>(),
    Route<&DeviceServer::OnPost>(),
    Route<&DeviceServer::OnSend>(),
    Route<&DeviceServer::OnSendDone>(),
    Route<&DeviceServer::OnWindows>(),
    Route<&DeviceServer::OnStop>(),
    Route<&DeviceServer::OnPhone>(),
    Route<&DeviceServer::OnShowOther>(),
    Route<&DeviceServer::OnSurface>(),
    Route<&DeviceServer::OnDamage>(),
    Route<&DeviceServer::OnPlaySound>(),
    Route<&DeviceServer::OnStopSound>(),
    Route<&DeviceServer::OnResizeScreen>(),
    Route<&DeviceServer::OnCloseProgram>(),
    Route<&DeviceServer::OnScreenPixels>(),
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
    PROCESS_INFORMATION shell{};
    if (startsShell && !StartPhoneShell(shell)) Log("the phone's shell is not built; no home screen");
    server.Run();
    EndPhoneShell(shell);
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

// Every frame of the device connection as a structure: its kind, its fields in their order on the
// wire, and (for a request) the answer its Reply carries. Both sides write and read frames through
// these, so a field is declared once.
//
// A frame lists its fields once, in `Fields`; one Write and one Read serve every frame. A field's
// type says how it goes: bool and 32-bit numbers as 32 bits (a bool reads true for any non-zero),
// 64-bit numbers as 64 bits, std::u16string as Text, std::string as Utf8, a byte vector as Bytes,
// any other vector as a 32-bit count and then its items, an optional as a 32-bit flag and then its
// value when it is set, a structure as its own fields in order.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <tuple>
#include <type_traits>
#include <vector>

#include "core/wire.h"

namespace hostce::wire {

// ---- Parts of frames

// A rectangle on the screen or on a window's surface.
struct Rect {
    int32_t left = 0, top = 0, right = 0, bottom = 0;
    static auto Fields(auto& f) { return std::tie(f.left, f.top, f.right, f.bottom); }
    bool operator==(const Rect&) const = default;
};

// A message for a window of another program, with the block a WM_COPYDATA carries (or the text of
// a WM_SETTEXT) and WM_COPYDATA's dwData.
struct WindowMessage {
    uint64_t hwnd = 0;
    uint32_t message = 0;
    uint64_t wParam = 0;
    uint64_t lParam = 0;
    std::vector<uint8_t> block;
    uint64_t dwData = 0;
    static auto Fields(auto& f) { return std::tie(f.hwnd, f.message, f.wParam, f.lParam, f.block, f.dwData); }
    bool operator==(const WindowMessage&) const = default;
};

struct HotKey {
    uint64_t window = 0;
    uint32_t id = 0;
    uint32_t modifiers = 0;
    uint32_t virtualKey = 0;
    static auto Fields(auto& f) { return std::tie(f.window, f.id, f.modifiers, f.virtualKey); }
    bool operator==(const HotKey&) const = default;
};

// A program on the phone, by its process id and name.
struct ProgramName {
    uint32_t pid = 0;
    std::string name;
    static auto Fields(auto& f) { return std::tie(f.pid, f.name); }
    bool operator==(const ProgramName&) const = default;
};

// ---- Answers several requests share

struct Empty {
    static auto Fields(auto&) { return std::tie(); }
};

// Yes or no.
struct Flag {
    bool set = false;
    static auto Fields(auto& f) { return std::tie(f.set); }
};

struct Number {
    uint32_t value = 0;
    static auto Fields(auto& f) { return std::tie(f.value); }
};

// A window (0 for none).
struct WindowAnswer {
    uint64_t hwnd = 0;
    static auto Fields(auto& f) { return std::tie(f.hwnd); }
};

// Whether the request went somewhere: non-zero when it did.
struct Delivered {
    uint64_t delivered = 0;
    static auto Fields(auto& f) { return std::tie(f.delivered); }
};

// ---- A program to the device; each request is answered by a Reply with its sequence number

struct Hello {
    static constexpr Kind kKind = Kind::Hello;
    using Answer = Empty;
    uint32_t pid = 0;  // as the program states it; the device takes the socket's word
    std::string program;
    static auto Fields(auto& f) { return std::tie(f.pid, f.program); }
};

struct AddWindow {
    static constexpr Kind kKind = Kind::AddWindow;
    using Answer = Empty;
    uint64_t hwnd = 0;
    uint32_t threadId = 0;
    std::u16string className;
    std::u16string title;
    bool topmost = false;
    static auto Fields(auto& f) { return std::tie(f.hwnd, f.threadId, f.className, f.title, f.topmost); }
};

struct RemoveWindow {
    static constexpr Kind kKind = Kind::RemoveWindow;
    using Answer = Empty;
    uint64_t hwnd = 0;
    static auto Fields(auto& f) { return std::tie(f.hwnd); }
};

// The window's place on the screen and whether it shows.
struct Placed {
    static constexpr Kind kKind = Kind::Placed;
    using Answer = Empty;
    uint64_t hwnd = 0;
    Rect rect;
    bool visible = false;
    static auto Fields(auto& f) { return std::tie(f.hwnd, f.rect, f.visible); }
};

struct SetTitle {
    static constexpr Kind kKind = Kind::SetTitle;
    using Answer = Empty;
    uint64_t hwnd = 0;
    std::u16string title;
    static auto Fields(auto& f) { return std::tie(f.hwnd, f.title); }
};

struct Raise {
    static constexpr Kind kKind = Kind::Raise;
    using Answer = Empty;
    uint64_t hwnd = 0;
    static auto Fields(auto& f) { return std::tie(f.hwnd); }
};

struct Lower {
    static constexpr Kind kKind = Kind::Lower;
    using Answer = Empty;
    uint64_t hwnd = 0;
    static auto Fields(auto& f) { return std::tie(f.hwnd); }
};

struct PlaceBelow {
    static constexpr Kind kKind = Kind::PlaceBelow;
    using Answer = Empty;
    uint64_t hwnd = 0;
    uint64_t above = 0;
    static auto Fields(auto& f) { return std::tie(f.hwnd, f.above); }
};

struct SetTopmost {
    static constexpr Kind kKind = Kind::SetTopmost;
    using Answer = Empty;
    uint64_t hwnd = 0;
    bool topmost = false;
    static auto Fields(auto& f) { return std::tie(f.hwnd, f.topmost); }
};

struct IsTopmost {
    static constexpr Kind kKind = Kind::IsTopmost;
    using Answer = Flag;
    uint64_t hwnd = 0;
    static auto Fields(auto& f) { return std::tie(f.hwnd); }
};

struct ZOrder {
    static constexpr Kind kKind = Kind::ZOrder;
    struct Answer {
        std::vector<uint64_t> topFirst;
        static auto Fields(auto& f) { return std::tie(f.topFirst); }
    };
    static auto Fields(auto&) { return std::tie(); }
};

// The first window whose class and title match; what has no flag matches anything.
struct Find {
    static constexpr Kind kKind = Kind::Find;
    using Answer = WindowAnswer;
    bool hasClass = false;
    std::u16string className;
    bool hasTitle = false;
    std::u16string title;
    static auto Fields(auto& f) { return std::tie(f.hasClass, f.className, f.hasTitle, f.title); }
};

struct Describe {
    static constexpr Kind kKind = Kind::Describe;
    struct Described {
        uint32_t pid = 0;
        uint32_t threadId = 0;
        std::u16string className;
        std::u16string title;
        bool topmost = false;
        static auto Fields(auto& f) { return std::tie(f.pid, f.threadId, f.className, f.title, f.topmost); }
        bool operator==(const Described&) const = default;
    };
    struct Answer {
        std::optional<Described> window;  // none for a window the device does not know
        static auto Fields(auto& f) { return std::tie(f.window); }
    };
    uint64_t hwnd = 0;
    static auto Fields(auto& f) { return std::tie(f.hwnd); }
};

struct Foreground {
    static constexpr Kind kKind = Kind::Foreground;
    using Answer = WindowAnswer;
    static auto Fields(auto&) { return std::tie(); }
};

// Answered with the window that was in front before.
struct SetForeground {
    static constexpr Kind kKind = Kind::SetForeground;
    using Answer = WindowAnswer;
    uint64_t hwnd = 0;
    static auto Fields(auto& f) { return std::tie(f.hwnd); }
};

struct Capture {
    static constexpr Kind kKind = Kind::Capture;
    using Answer = WindowAnswer;
    static auto Fields(auto&) { return std::tie(); }
};

struct SetCapture {
    static constexpr Kind kKind = Kind::SetCapture;
    using Answer = Empty;
    uint64_t hwnd = 0;
    static auto Fields(auto& f) { return std::tie(f.hwnd); }
};

struct SetFullScreen {
    static constexpr Kind kKind = Kind::SetFullScreen;
    using Answer = Empty;
    uint64_t hwnd = 0;
    uint32_t state = 0;  // SHFS_ flags
    static auto Fields(auto& f) { return std::tie(f.hwnd, f.state); }
};

struct FullScreenState {
    static constexpr Kind kKind = Kind::FullScreenState;
    using Answer = Number;
    uint64_t hwnd = 0;
    static auto Fields(auto& f) { return std::tie(f.hwnd); }
};

struct Post {
    static constexpr Kind kKind = Kind::Post;
    using Answer = Delivered;
    WindowMessage posted;
    static auto Fields(auto& f) { return std::tie(f.posted); }
};

// Answered once the window's program has handled it.
struct Send {
    static constexpr Kind kKind = Kind::Send;
    struct Answer {
        uint64_t result = 0;
        std::vector<uint8_t> text;  // WM_GETTEXT's answer
        static auto Fields(auto& f) { return std::tie(f.result, f.text); }
    };
    WindowMessage sent;
    static auto Fields(auto& f) { return std::tie(f.sent); }
};

// A program's answer to a DeliverSend (no reply).
struct SendDone {
    static constexpr Kind kKind = Kind::SendDone;
    uint32_t deviceSeq = 0;
    uint64_t result = 0;
    std::vector<uint8_t> text;  // WM_GETTEXT's answer
    static auto Fields(auto& f) { return std::tie(f.deviceSeq, f.result, f.text); }
};

// Every window on the phone, topmost first, and every connected program.
struct Windows {
    static constexpr Kind kKind = Kind::Windows;
    struct Listed {
        uint64_t hwnd = 0;
        uint32_t pid = 0;
        std::string program;
        std::u16string className;
        std::u16string title;
        bool topmost = false;
        bool foreground = false;
        bool visible = false;
        Rect rect;
        static auto Fields(auto& f) {
            return std::tie(f.hwnd, f.pid, f.program, f.className, f.title, f.topmost, f.foreground, f.visible, f.rect);
        }
        bool operator==(const Listed&) const = default;
    };
    struct Answer {
        std::vector<Listed> windows;
        std::vector<ProgramName> programs;
        static auto Fields(auto& f) { return std::tie(f.windows, f.programs); }
    };
    static auto Fields(auto&) { return std::tie(); }
};

struct Stop {
    static constexpr Kind kKind = Kind::Stop;
    using Answer = Empty;
    static auto Fields(auto&) { return std::tie(); }
};

struct RegisterHotKey {
    static constexpr Kind kKind = Kind::RegisterHotKey;
    using Answer = Flag;
    HotKey key;
    static auto Fields(auto& f) { return std::tie(f.key); }
};

struct UnregisterHotKey {
    static constexpr Kind kKind = Kind::UnregisterHotKey;
    using Answer = Flag;  // whether it was registered
    uint64_t hwnd = 0;
    uint32_t id = 0;
    static auto Fields(auto& f) { return std::tie(f.hwnd, f.id); }
};

struct UnregisterHotKeys {
    static constexpr Kind kKind = Kind::UnregisterHotKeys;
    using Answer = Empty;
    uint64_t hwnd = 0;
    static auto Fields(auto& f) { return std::tie(f.hwnd); }
};

struct FindHotKey {
    static constexpr Kind kKind = Kind::FindHotKey;
    struct Answer {
        std::optional<HotKey> key;
        static auto Fields(auto& f) { return std::tie(f.key); }
    };
    uint32_t virtualKey = 0;
    static auto Fields(auto& f) { return std::tie(f.virtualKey); }
};

// A key pressed or released; synthesized: by the program that sends it. Answered once routed.
struct Key {
    static constexpr Kind kKind = Kind::Key;
    using Answer = Delivered;
    uint32_t virtualKey = 0;
    bool up = false;
    bool synthesized = false;
    static auto Fields(auto& f) { return std::tie(f.virtualKey, f.up, f.synthesized); }
};

// The pen on the screen: WM_LBUTTONDOWN, WM_MOUSEMOVE or WM_LBUTTONUP.
struct Pen {
    static constexpr Kind kKind = Kind::Pen;
    using Answer = Delivered;
    uint32_t message = 0;
    int32_t x = 0;
    int32_t y = 0;
    static auto Fields(auto& f) { return std::tie(f.message, f.x, f.y); }
};

// Waits up to waitMs for every program with windows to be idle (after asking them all).
struct Sync {
    static constexpr Kind kKind = Kind::Sync;
    struct Answer {
        uint64_t idle = 0;
        std::vector<ProgramName> silent;  // did not answer
        std::vector<ProgramName> busy;    // answered busy
        static auto Fields(auto& f) { return std::tie(f.idle, f.silent, f.busy); }
    };
    uint32_t waitMs = 0;
    static auto Fields(auto& f) { return std::tie(f.waitMs); }
};

// A program's answer to a QueryIdle, under the sync's sequence (no reply).
struct IdleReply {
    static constexpr Kind kKind = Kind::IdleReply;
    bool idle = false;
    static auto Fields(auto& f) { return std::tie(f.idle); }
};

// Another program's window, or its last active pop-up, to the front.
struct Activate {
    static constexpr Kind kKind = Kind::Activate;
    using Answer = Delivered;
    uint64_t hwnd = 0;
    bool popup = false;
    static auto Fields(auto& f) { return std::tie(f.hwnd, f.popup); }
};

// A step on the phone: an incoming call, an action on one, a dial. lateOidMs: when the caller's
// contact is written; callId 0 leaves the call to the phone. Answered with the phone's result.
struct Phone {
    static constexpr Kind kKind = Kind::Phone;
    using Answer = Number;
    uint32_t step = 0;
    std::u16string number;
    std::u16string name;
    uint32_t lateOidMs = 0;
    uint32_t callId = 0;
    static auto Fields(auto& f) { return std::tie(f.step, f.number, f.name, f.lateOidMs, f.callId); }
};

// Shows or hides a window the device holds itself; answered with whether it showed before.
struct ShowOther {
    static constexpr Kind kKind = Kind::ShowOther;
    using Answer = Flag;
    uint64_t hwnd = 0;
    uint32_t command = 0;  // SW_
    static auto Fields(auto& f) { return std::tie(f.hwnd, f.command); }
};

// A window's surface, its memfd beside the frame; answered with whether the device took it.
struct Surface {
    static constexpr Kind kKind = Kind::Surface;
    using Answer = Flag;
    uint64_t hwnd = 0;
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t stride = 0;
    bool fresh = false;
    static auto Fields(auto& f) { return std::tie(f.hwnd, f.width, f.height, f.stride, f.fresh); }
};

// A part of the window's surface was drawn (no reply).
struct Damage {
    static constexpr Kind kKind = Kind::Damage;
    uint64_t hwnd = 0;
    Rect drawn;  // on the surface
    static auto Fields(auto& f) { return std::tie(f.hwnd, f.drawn); }
};

// The composed screen; its memfd comes beside the reply, which is empty while there is no screen.
struct ScreenPixels {
    static constexpr Kind kKind = Kind::ScreenPixels;
    struct Answer {
        uint32_t width = 0;
        uint32_t height = 0;
        uint32_t stride = 0;
        uint32_t bpp = 0;
        static auto Fields(auto& f) { return std::tie(f.width, f.height, f.stride, f.bpp); }
    };
    static auto Fields(auto&) { return std::tie(); }
};

// The front passes from one of the program's windows to another, only from the one holding it;
// from 0, a front left to nobody comes to the window only while nobody holds it.
struct PassForeground {
    static constexpr Kind kKind = Kind::PassForeground;
    using Answer = Flag;
    uint64_t from = 0;
    uint64_t to = 0;
    static auto Fields(auto& f) { return std::tie(f.from, f.to); }
};

// A low-level keyboard hook the program set.
struct AddHook {
    static constexpr Kind kKind = Kind::AddHook;
    using Answer = Empty;
    uint64_t hook = 0;
    static auto Fields(auto& f) { return std::tie(f.hook); }
};

struct RemoveHook {
    static constexpr Kind kKind = Kind::RemoveHook;
    using Answer = Empty;
    uint64_t hook = 0;
    static auto Fields(auto& f) { return std::tie(f.hook); }
};

// A program's answer to a DeliverHook (no reply).
struct HookDone {
    static constexpr Kind kKind = Kind::HookDone;
    uint32_t deviceSeq = 0;
    uint64_t result = 0;
    static auto Fields(auto& f) { return std::tie(f.deviceSeq, f.result); }
};

// A sound of a category: a phone path or a marker, with its script (no reply).
struct PlaySound {
    static constexpr Kind kKind = Kind::PlaySound;
    std::u16string category;
    std::u16string sound;
    std::u16string script;
    static auto Fields(auto& f) { return std::tie(f.category, f.sound, f.script); }
};

struct StopSound {
    static constexpr Kind kKind = Kind::StopSound;
    std::u16string category;
    static auto Fields(auto& f) { return std::tie(f.category); }
};

// Answered with how many of the program's windows were sent WM_CLOSE.
struct CloseProgram {
    static constexpr Kind kKind = Kind::CloseProgram;
    using Answer = Number;
    uint32_t pid = 0;
    static auto Fields(auto& f) { return std::tie(f.pid); }
};

struct ResizeScreen {
    static constexpr Kind kKind = Kind::ResizeScreen;
    using Answer = Flag;
    uint32_t width = 0;
    uint32_t height = 0;
    static auto Fields(auto& f) { return std::tie(f.width, f.height); }
};

// ---- The device to a program

struct DeliverPost {
    static constexpr Kind kKind = Kind::DeliverPost;
    WindowMessage posted;
    static auto Fields(auto& f) { return std::tie(f.posted); }
};

// A key for the foreground window's focus.
struct DeliverKey {
    static constexpr Kind kKind = Kind::DeliverKey;
    uint64_t hwnd = 0;
    uint32_t virtualKey = 0;
    bool up = false;
    bool synthesized = false;
    static auto Fields(auto& f) { return std::tie(f.hwnd, f.virtualKey, f.up, f.synthesized); }
};

// The pen for a top-level window, at its point on the screen.
struct DeliverPen {
    static constexpr Kind kKind = Kind::DeliverPen;
    uint64_t hwnd = 0;
    uint32_t message = 0;
    int32_t x = 0;
    int32_t y = 0;
    static auto Fields(auto& f) { return std::tie(f.hwnd, f.message, f.x, f.y); }
};

// The window that held the capture lost it to a pen put down on another program's window.
struct DeliverCaptureLost {
    static constexpr Kind kKind = Kind::DeliverCaptureLost;
    uint64_t hwnd = 0;
    uint64_t taker = 0;
    static auto Fields(auto& f) { return std::tie(f.hwnd, f.taker); }
};

// Under the sync's sequence: is the program idle? Answered with IdleReply, by a busy program once
// it has run out of work (within the wait).
struct QueryIdle {
    static constexpr Kind kKind = Kind::QueryIdle;
    uint32_t waitMs = 0;
    static auto Fields(auto& f) { return std::tie(f.waitMs); }
};

// Bring the window (or its last active pop-up) to the front. A front handed on (one its holder
// left to nobody) is taken only while it is still nobody's.
struct DeliverActivate {
    static constexpr Kind kKind = Kind::DeliverActivate;
    uint64_t hwnd = 0;
    bool popup = false;
    bool handedOn = false;
    static auto Fields(auto& f) { return std::tie(f.hwnd, f.popup, f.handedOn); }
};

// The window lost the foreground to another program's.
struct DeliverDeactivate {
    static constexpr Kind kKind = Kind::DeliverDeactivate;
    uint64_t hwnd = 0;
    uint64_t winner = 0;
    static auto Fields(auto& f) { return std::tie(f.hwnd, f.winner); }
};

// Under the device's sequence: a message sent to the window, answered with SendDone.
struct DeliverSend {
    static constexpr Kind kKind = Kind::DeliverSend;
    WindowMessage sent;
    static auto Fields(auto& f) { return std::tie(f.sent); }
};

// Under the device's sequence: a run of the program's hooks, newest first, about a key; answered
// with HookDone.
struct DeliverHook {
    static constexpr Kind kKind = Kind::DeliverHook;
    std::vector<uint64_t> hooks;
    uint32_t virtualKey = 0;
    bool up = false;
    bool injected = false;
    static auto Fields(auto& f) { return std::tie(f.hooks, f.virtualKey, f.up, f.injected); }
};

// The phone's screen turned.
struct DeliverScreen {
    static constexpr Kind kKind = Kind::DeliverScreen;
    uint32_t oldWidth = 0;
    uint32_t oldHeight = 0;
    uint32_t width = 0;
    uint32_t height = 0;
    static auto Fields(auto& f) { return std::tie(f.oldWidth, f.oldHeight, f.width, f.height); }
};

// ---- Writing and reading

namespace fields {

template <class T>
struct IsVector : std::false_type {};
template <class T>
struct IsVector<std::vector<T>> : std::true_type {};
template <class T>
struct IsOptional : std::false_type {};
template <class T>
struct IsOptional<std::optional<T>> : std::true_type {};

template <class T>
void Put(Writer& out, const T& value) {
    if constexpr (std::is_same_v<T, bool>) {
        out.U32(value ? 1 : 0);
    } else if constexpr (std::is_same_v<T, uint32_t> || std::is_same_v<T, int32_t>) {
        out.U32(uint32_t(value));
    } else if constexpr (std::is_same_v<T, uint64_t>) {
        out.U64(value);
    } else if constexpr (std::is_same_v<T, std::u16string>) {
        out.Text(value);
    } else if constexpr (std::is_same_v<T, std::string>) {
        out.Utf8(value);
    } else if constexpr (std::is_same_v<T, std::vector<uint8_t>>) {
        out.Bytes(value.data(), value.size());
    } else if constexpr (IsVector<T>::value) {
        out.U32(uint32_t(value.size()));
        for (const auto& item : value) Put(out, item);
    } else if constexpr (IsOptional<T>::value) {
        out.U32(value ? 1 : 0);
        if (value) Put(out, *value);
    } else {
        std::apply([&](const auto&... field) { (Put(out, field), ...); }, T::Fields(value));
    }
}

// A field past the frame's end reads as zero or empty and leaves the reader bad; a vector takes
// only the items read whole.
template <class T>
void Take(Reader& in, T& value) {
    if constexpr (std::is_same_v<T, bool>) {
        value = in.U32() != 0;
    } else if constexpr (std::is_same_v<T, uint32_t> || std::is_same_v<T, int32_t>) {
        value = T(in.U32());
    } else if constexpr (std::is_same_v<T, uint64_t>) {
        value = in.U64();
    } else if constexpr (std::is_same_v<T, std::u16string>) {
        value = in.Text();
    } else if constexpr (std::is_same_v<T, std::string>) {
        value = in.Utf8();
    } else if constexpr (std::is_same_v<T, std::vector<uint8_t>>) {
        value = in.Bytes();
    } else if constexpr (IsVector<T>::value) {
        value.clear();
        // Every item takes some bytes, so a hostile count ends with the frame.
        for (uint32_t n = in.U32(); n > 0 && in.ok(); --n) {
            typename T::value_type item{};
            Take(in, item);
            if (in.ok()) value.push_back(std::move(item));
        }
    } else if constexpr (IsOptional<T>::value) {
        value.reset();
        if (in.U32() != 0) {
            typename T::value_type held{};
            Take(in, held);
            if (in.ok()) value = std::move(held);
        }
    } else {
        std::apply([&](auto&... field) { (Take(in, field), ...); }, T::Fields(value));
    }
}

}  // namespace fields

// The frame whole, its kind and then its fields, under the sequence.
template <class F>
Writer Write(const F& frame, uint32_t seq) {
    Writer out(F::kKind, seq);
    fields::Put(out, frame);
    return out;
}

// Adds the fields to a frame being written (an answer to a Reply).
template <class F>
Writer& Write(Writer& out, const F& frame) {
    fields::Put(out, frame);
    return out;
}

// Reads the fields of a frame whose header was taken; false when the frame is too short for them
// or a length in it runs past its end (the fields then hold what was read, zero past it).
template <class F>
bool Read(Reader& in, F& frame) {
    fields::Take(in, frame);
    return in.ok();
}

// The answer a Reply carries, from the reply's fields (its header taken).
template <class A>
bool ReadAnswer(const std::vector<uint8_t>& fields, A& answer) {
    Reader in(fields.data(), fields.size(), false);
    return Read(in, answer);
}

// The answer of a whole frame: false unless it is a Reply that holds the answer.
template <class A>
bool ReadReply(const std::vector<uint8_t>& frame, A& answer) {
    Reader in(frame.data(), frame.size());
    return in.kind() == Kind::Reply && Read(in, answer);
}

}  // namespace hostce::wire

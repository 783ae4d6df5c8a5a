// The device connection's frames: every kind written and read back, cut short or lying about its
// lengths, and a reply too large for one frame carried in parts.
#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "core/wire.h"
#include "core/wireframes.h"

namespace hostce::wire {
namespace {

// check runs the whole test for one case; kind feeds the coverage test, and name the failure
// trace.
struct Case {
    std::string name;
    Kind kind;  // the frame's kind (Reply for an answer)
    std::function<void()> check;
};

// The frame reads back with its kind, sequence and fields; cut anywhere past its header it is
// refused.
template <class F>
void ExpectRoundTrip(const std::vector<uint8_t>& data, Kind kind, const F& sample) {
    // The Reader takes the kind and the sequence from the frame's header, before any field is
    // read.
    Reader in(data.data(), data.size());
    EXPECT_EQ(in.kind(), kind);
    // Every case writes sequence 0x01020304, whose four bytes all differ, so a byte put in the
    // wrong place reads back as another number.
    EXPECT_EQ(in.seq(), 0x01020304u);
    F read{};
    ASSERT_TRUE(Read(in, read));
    // Each frame type supplies Fields, so frames are compared field by field with ==.
    EXPECT_TRUE(F::Fields(read) == F::Fields(sample));
    // Lengths start at kFrameHeader, so only the body is cut: every length from an empty body up
    // to one byte short must make Read fail.
    for (size_t size = kFrameHeader; size < data.size(); ++size) {
        Reader cut(data.data(), size);
        F partial{};
        EXPECT_FALSE(Read(cut, partial)) << "cut to " << size << " of " << data.size() << " bytes";
    }
}

template <class F>
Case FrameCase(const std::string& name, F sample) {
    // The sample is copied into the lambda, so it outlives this call; Write(sample, seq) builds a
    // whole frame of the sample's own kind.
    return Case{name, F::kKind, [sample] { ExpectRoundTrip(Write(sample, 0x01020304).Data(), F::kKind, sample); }};
}

template <class A>
Case AnswerCase(const std::string& name, A sample) {
    // An answer has no frame kind of its own: it goes into a Reply writer through the two-argument
    // Write. The suffix keeps its name apart from the request case with the same name.
    return Case{name + " answer", Kind::Reply, [sample] {
                    Writer reply(Kind::Reply, 0x01020304);
                    ExpectRoundTrip(Write(reply, sample).Data(), Kind::Reply, sample);
                }};
}

// Its 64-bit values have bits set in both halves, up to the top bit, so a field written narrower
// than it is read would not read back equal.
const WindowMessage kMessage{0x0000123400000010, 0x004A, 0xFFFFFFFF00000001, 0x8000000000000002, {1, 2, 3}, 77};
// Holds a negative coordinate and the largest signed 32-bit value, to check sign and width.
const Rect kRect{-5, 0, 480, 0x7FFFFFFF};

// One case per frame kind, plus one per answer type; Describe is answered both with a window and
// without one.
std::vector<Case> Cases() {
    // The same entry is listed twice, so the answer's count is 2.
    Windows::Listed listed{0x20, 4242, "veskcontacts", u"ClassContacts", u"Contacts \u00e9", true, false, true, kRect};
    return {
        FrameCase("Hello", Hello{4242, "veskcontacts"}),
        FrameCase("AddWindow", AddWindow{0x10, 7, u"Class", u"Title", true}),
        FrameCase("RemoveWindow", RemoveWindow{0x10}),
        FrameCase("Placed", Placed{0x10, kRect, true}),
        FrameCase("SetTitle", SetTitle{0x10, u"a title"}),
        FrameCase("Raise", Raise{0x10}),
        FrameCase("Lower", Lower{0x12}),
        FrameCase("PlaceBelow", PlaceBelow{0x10, 0x14}),
        FrameCase("SetTopmost", SetTopmost{0x10, true}),
        FrameCase("IsTopmost", IsTopmost{0x10}),
        AnswerCase("IsTopmost", Flag{true}),
        FrameCase("ZOrder", ZOrder{}),
        AnswerCase("ZOrder", ZOrder::Answer{{0x10, 0x12, 0x14}}),
        FrameCase("Find", Find{true, u"Class", false, u""}),
        AnswerCase("Find", WindowAnswer{0x10}),
        FrameCase("Describe", Describe{0x10}),
        AnswerCase("Describe", Describe::Answer{Describe::Described{4242, 7, u"Class", u"Title", true}}),
        AnswerCase("Describe (unknown window)", Describe::Answer{}),
        FrameCase("Foreground", Foreground{}),
        FrameCase("SetForeground", SetForeground{0x10}),
        FrameCase("Capture", Capture{}),
        FrameCase("SetCapture", SetCapture{0x10}),
        FrameCase("SetFullScreen", SetFullScreen{0x10, 0x0A}),
        FrameCase("FullScreenState", FullScreenState{0x10}),
        AnswerCase("FullScreenState", Number{0x0A}),
        FrameCase("Post", Post{kMessage}),
        AnswerCase("Post", Delivered{1}),
        FrameCase("Send", Send{kMessage}),
        AnswerCase("Send", Send::Answer{5, {'h', 0, 'i', 0}}),
        FrameCase("SendDone", SendDone{31, 5, {'h', 0}}),
        FrameCase("Windows", Windows{}),
        AnswerCase("Windows", Windows::Answer{{listed, listed}, {{4242, "veskcontacts"}, {1, "shell32"}}}),
        FrameCase("Stop", Stop{}),
        FrameCase("RegisterHotKey", RegisterHotKey{HotKey{0x10, 3, 0x1000, 0x72}}),
        FrameCase("UnregisterHotKey", UnregisterHotKey{0x10, 3}),
        FrameCase("UnregisterHotKeys", UnregisterHotKeys{0x10}),
        FrameCase("FindHotKey", FindHotKey{0x72}),
        AnswerCase("FindHotKey", FindHotKey::Answer{HotKey{0x10, 3, 0, 0x72}}),
        FrameCase("Key", Key{0x72, true, false}),
        FrameCase("Pen", Pen{0x0201, -3, 700}),
        FrameCase("Sync", Sync{0xFFFFFFFF}),
        AnswerCase("Sync", Sync::Answer{0, {{7, "silent"}}, {{8, "busy"}, {9, ""}}}),
        FrameCase("IdleReply", IdleReply{true}),
        FrameCase("Activate", Activate{0x10, true}),
        FrameCase("Phone", Phone{2, u"+14255550123", u"Ann", 1500, 3}),
        FrameCase("ShowOther", ShowOther{0x10, 5}),
        FrameCase("Surface", Surface{0x10, 240, 320, 480, true}),
        FrameCase("Damage", Damage{0x10, kRect}),
        FrameCase("ScreenPixels", ScreenPixels{}),
        AnswerCase("ScreenPixels", ScreenPixels::Answer{240, 320, 480, 16}),
        FrameCase("PassForeground", PassForeground{0x10, 0x12}),
        FrameCase("AddHook", AddHook{0x30}),
        FrameCase("RemoveHook", RemoveHook{0x30}),
        FrameCase("HookDone", HookDone{12, 1}),
        FrameCase("PlaySound", PlaySound{u"Ring", u"\\windows\\ring.wav", u"p"}),
        FrameCase("StopSound", StopSound{u"Ring"}),
        FrameCase("CloseProgram", CloseProgram{4242}),
        FrameCase("ResizeScreen", ResizeScreen{320, 240}),
        FrameCase("DeliverPost", DeliverPost{kMessage}),
        FrameCase("DeliverKey", DeliverKey{0x10, 0x25, false, true}),
        FrameCase("DeliverPen", DeliverPen{0x10, 0x0200, 12, -1}),
        FrameCase("DeliverCaptureLost", DeliverCaptureLost{0x10, 0x12}),
        FrameCase("QueryIdle", QueryIdle{250}),
        FrameCase("DeliverActivate", DeliverActivate{0x10, true, true}),
        FrameCase("DeliverDeactivate", DeliverDeactivate{0x10, 0x12}),
        FrameCase("DeliverSend", DeliverSend{kMessage}),
        FrameCase("DeliverHook", DeliverHook{{0x30, 0x40}, 0x72, true, false}),
        FrameCase("DeliverScreen", DeliverScreen{240, 320, 320, 240}),
    };
}

TEST(WireFrames, EveryKindReadsBackAsWrittenAndIsRefusedCutShort) {
    for (const Case& c : Cases()) {
        // Each case runs under its name, so a failure inside the shared round trip says which
        // frame broke.
        SCOPED_TRACE(c.name);
        c.check();
    }
}

TEST(WireFrames, EveryKindHasItsFrame) {
    std::set<Kind> covered;
    // A case is counted under its frame's kind, and every answer case counts as Reply.
    for (const Case& c : Cases()) covered.insert(c.kind);
    // The parts of a large reply are the joiner's (below).
    covered.insert(Kind::ReplyPart);
    // Every number from Hello through ResizeScreen, and from Reply through ReplyPart, must be
    // written by some case. A number in those ranges with no case fails here.
    for (uint32_t k = uint32_t(Kind::Hello); k <= uint32_t(Kind::ResizeScreen); ++k)
        EXPECT_TRUE(covered.count(Kind(k))) << "kind " << k;
    for (uint32_t k = uint32_t(Kind::Reply); k <= uint32_t(Kind::ReplyPart); ++k)
        EXPECT_TRUE(covered.count(Kind(k))) << "kind " << k;
}

// The fields exactly as the frames have always carried them, byte for byte.
TEST(WireFrames, FieldsGoInTheirOrderWithTheirWidths) {
    // The expected layout: the handle as U64, the rectangle as four U32s (-1 becomes 0xFFFFFFFF),
    // and the flag as a U32 1.
    std::vector<uint8_t> placed = Write(Placed{0x1122334455667788, Rect{-1, 2, 3, 4}, true}, 6).Data();
    std::vector<uint8_t> expected =
        Writer(Kind::Placed, 6).U64(0x1122334455667788).U32(0xFFFFFFFF).U32(2).U32(3).U32(4).U32(1).Data();
    EXPECT_EQ(placed, expected);
    Writer sync(Kind::Reply, 3);
    // The answer {1, {}, {{7, "ab"}}} writes 1 as U64, then a count of 0 for the empty list, then
    // a count of 1 followed by 7 and "ab".
    Write(sync, Sync::Answer{1, {}, {{7, "ab"}}});
    EXPECT_EQ(sync.Data(), Writer(Kind::Reply, 3).U64(1).U32(0).U32(1).U32(7).Utf8("ab").Data());
    Writer described(Kind::Reply, 3);
    // An answer without a window is only a U32 0: nothing follows it.
    Write(described, Describe::Answer{});
    EXPECT_EQ(described.Data(), Writer(Kind::Reply, 3).U32(0).Data());
}

// A length or count that runs past the frame's end is refused, and what was read past it is empty.
TEST(WireFrames, LengthsPastTheEndAreRefused) {
    // A hand-built frame whose counts lie, paired with a reader of the type it claims to be.
    struct Garbled {
        const char* name;
        Writer frame;
        std::function<bool(Reader&)> read;
    };
    // The default frame is copied into the lambda, which is mutable so that Read can fill that
    // copy.
    auto reads = [](auto frame) { return [frame](Reader& in) mutable { return Read(in, frame); }; };
    std::vector<Garbled> cases;
    // The title length claims 0x7FFFFFFF, but no text follows it.
    cases.push_back({"a title longer than the frame", std::move(Writer(Kind::SetTitle, 1).U64(0x10).U32(0x7FFFFFFF)),
                     reads(SetTitle{})});
    // The block length claims 64 bytes, but only one U32 follows it.
    cases.push_back({"a block longer than the frame",
                     std::move(Writer(Kind::Post, 1).U64(0x10).U32(0x4A).U64(0).U64(0).U32(64).U32(0)), reads(Post{})});
    // The count claims 0xFFFFFFFF handles, but only two are present.
    cases.push_back({"more handles than the frame holds",
                     std::move(Writer(Kind::Reply, 1).U32(0xFFFFFFFF).U64(0x10).U64(0x12)), reads(ZOrder::Answer{})});
    // The 1 says a window follows, but the frame ends there.
    cases.push_back(
        {"a window said to be there but missing", std::move(Writer(Kind::Reply, 1).U32(1)), reads(Describe::Answer{})});
    cases.push_back({"more hooks than the frame holds", std::move(Writer(Kind::DeliverHook, 1).U32(3).U64(0x30)),
                     reads(DeliverHook{})});
    for (auto& c : cases) {
        Reader in(c.frame.Data().data(), c.frame.Data().size());
        EXPECT_FALSE(c.read(in)) << c.name;
    }
    // The first garbled frame is read again into a SetTitle that still holds old text.
    Reader in(cases[0].frame.Data().data(), cases[0].frame.Data().size());
    SetTitle title{0, u"left over"};
    EXPECT_FALSE(Read(in, title));
    // The handle, read before the bad length, keeps its value, while the title comes back empty
    // rather than keeping "left over".
    EXPECT_EQ(title.hwnd, 0x10u);
    EXPECT_TRUE(title.title.empty());
}

TEST(WireFrames, AReplyLargerThanAFrameGoesInPartsAndJoinsWhole) {
    Windows::Answer many;
    for (uint32_t i = 0; i < 40; ++i)
        many.windows.push_back(Windows::Listed{0x10 + 2 * i, i, "p", u"C", std::u16string(1000, u'a' + i % 26)});
    Writer whole(Kind::Reply, 44);
    std::vector<uint8_t> reply = Write(whole, many).Data();
    ASSERT_GT(reply.size(), kMaxFrame);
    // Every frame but the last is a ReplyPart with the reply's sequence 44 and at most kMaxFrame
    // bytes; the joiner takes those parts in order.
    auto frames = ReplyFrames(reply);
    ASSERT_GT(frames.size(), 1u);
    ReplyJoiner joiner;
    for (size_t i = 0; i + 1 < frames.size(); ++i) {
        Reader part(frames[i].data(), frames[i].size());
        EXPECT_EQ(part.kind(), Kind::ReplyPart);
        EXPECT_EQ(part.seq(), 44u);
        EXPECT_LE(frames[i].size(), kMaxFrame);
        ASSERT_TRUE(joiner.AddPart(frames[i]));
    }
    std::vector<uint8_t> last = frames.back();
    // Finish turns the last frame, in place, into the whole reply, byte for byte as it was
    // written.
    joiner.Finish(last);
    EXPECT_EQ(last, reply);
    Windows::Answer read;
    // The joined bytes then parse like any single-frame reply.
    ASSERT_TRUE(ReadReply(last, read));
    EXPECT_TRUE(read.windows == many.windows);
}

}  // namespace
}  // namespace hostce::wire

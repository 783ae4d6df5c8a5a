// Contact pictures: the fitted size, reading and decoding into a surface, storing from a file, and
// the pictures and files that are refused.
#include <hostce/file.h>
#include <hostce/picker.h>
#include <messageboxscript.h>
#include <phonefiles.h>
#include <picturescript.h>
#include <testpictures.h>

#include <contactscript.h>
#include "framework/qorsurface.h"
#include "pimdata/contactpicture.h"
#include "session_fixture.h"

using namespace hostce::test;

namespace {

TEST(FitPictureSize, FitsInsideOrCoversTheBoxAndStaysWithinBounds) {
    // Each case gives the box size, the picture size, fill (0 fits inside the box, 1 covers it)
    // and the expected size. Worked example: 300x200 contained in 100x100 scales by 1/3 to
    // 100x66.7, kept as 67; covered, it scales by 1/2 to 150x100. For 53x80 covered by 300x200 the
    // larger ratio, 80/200 = 0.4, wins and gives 120x80. 4096x1 in 4000x4000 scales its short side
    // to 0.98, which is kept at 1 and not rounded to 0.
    struct Case {
        int boxW, boxH, w, h, fill, expectW, expectH;
    } cases[] = {
        {100, 100, 300, 200, 0, 100, 67},
        {100, 100, 300, 200, 1, 150, 100},
        {100, 100, 200, 300, 0, 67, 100},
        {100, 100, 200, 300, 1, 100, 150},
        {100, 50, 100, 100, 0, 50, 50},
        {64, 64, 64, 64, 1, 64, 64},
        // A box that is not square is covered too: by its width, or by its height.
        {100, 50, 100, 100, 1, 100, 100},
        {53, 80, 100, 100, 1, 80, 80},
        {53, 80, 300, 200, 1, 120, 80},
        {120, 40, 200, 300, 1, 120, 180},
        // Products that overflow 32 bits, and a side that would round to 0.
        {4000, 4000, 4096, 1, 0, 4000, 1},
        {4000, 4000, 1, 4096, 1, 4000, kPictureMaxSide},
        {3000, 3000, 40000, 30000, 1, 4000, 3000},
        {5000, 5000, 100, 100, 0, kPictureMaxSide, kPictureMaxSide},
        {1, 1, 1000, 1, 0, 1, 1},
        // A thin picture fits the box in its long side, and keeps a short side of 1.
        {100, 100, 1, 300, 0, 1, 100},
        {100, 100, 300, 1, 0, 100, 1},
        {100, 40, 1, 4096, 0, 1, 40},
        {40, 100, 4096, 3, 0, 40, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << " in " << c.boxW << "x" << c.boxH << " fill "
                                        << c.fill);
        int w = c.w, h = c.h;
        // w and h are read as the picture's size and written back with the fitted size.
        FitPictureSize(c.boxW, c.boxH, &w, &h, c.fill);
        EXPECT_EQ(w, c.expectW);
        EXPECT_EQ(h, c.expectH);
    }
}

class Pictures : public SessionTest {
protected:
    void SetUp() override {
        SessionTest::SetUp();
        // Each test starts with one contact that has only a first name. The tests store pictures
        // under its oid.
        oid = Add({{&IContact::put_FirstName, u"Pic"}});
        ASSERT_NE(oid, 0);
    }
    // Writes the bytes to a phone file and stores it as the contact's picture.
    HRESULT Store(const std::string& bytes) {
        // A failed file write shows as E_FAIL, so a single check of the result covers both steps.
        if (!WritePhoneFile(u"\\picture.bin", bytes)) return E_FAIL;
        return session->SetPictureFromFile(oid, u"\\picture.bin");
    }
    LONG oid = 0;
};

TEST_F(Pictures, StoredPictureComesBackFittedToTheBox) {
    // 300 x 200: left half red, right half blue.
    ASSERT_EQ(Store(PngBytes(
                  300, 200, [](int x, int) { return x < 150 ? 0xFFFF0000u : 0xFF0000FFu; }, false)),
              S_OK);
    // Contain mode, the last argument 0: 300x200 in 100x100 gives 100x67. The pixels at x=10 and
    // x=90 lie well inside the red and blue halves after scaling.
    CQorSurface* contain = session->PictureByOid(oid, 100, 100, RGB(0, 0, 0), 0);
    ASSERT_NE(contain, nullptr);
    EXPECT_EQ(contain->Width(), 100);
    EXPECT_EQ(contain->Height(), 67);
    COLORREF left = contain->GetPixel(10, 30), right = contain->GetPixel(90, 30);
    // Colours are checked by range, which leaves room for blending from the scaling.
    EXPECT_TRUE(GetRValue(left) > 200 && GetBValue(left) < 10) << std::hex << left;
    EXPECT_TRUE(GetBValue(right) > 200 && GetRValue(right) < 10) << std::hex << right;
    delete contain;
    IItem* item = session->ItemFromOid(oid);
    // The same picture is reached through the item. Cover mode gives 150x100.
    CQorSurface* cover = session->PictureOfItem(item, 100, 100, RGB(0, 0, 0), 1);
    ASSERT_NE(cover, nullptr);
    EXPECT_EQ(cover->Width(), 150);
    EXPECT_EQ(cover->Height(), 100);
    delete cover;
    ContactRecord record;
    // Passing TRUE also fills the record's picture, contained in 50x50: 300x200 scales by 1/6 to
    // 50x33.3, kept as 33.
    ASSERT_EQ(session->FillRecord(item, &record, TRUE, 50, 50, RGB(0, 0, 0)), 1);
    ASSERT_NE(record.picture, nullptr);
    EXPECT_EQ(record.picture->Width(), 50);
    EXPECT_EQ(record.picture->Height(), 33);
    item->Release();
}

TEST_F(Pictures, CameraJpegIsStoredAndDecoded) {
    // JPEG is lossy, so the green is checked by range.
    ASSERT_EQ(Store(JpegBytes(40, 40, [](int, int) { return RGB(0, 200, 0); })), S_OK);
    CQorSurface* picture = session->PictureByOid(oid, 20, 20, RGB(0, 0, 0), 1);
    ASSERT_NE(picture, nullptr);
    COLORREF c = picture->GetPixel(10, 10);
    EXPECT_TRUE(GetGValue(c) > 180 && GetRValue(c) < 20 && GetBValue(c) < 20) << std::hex << c;
    delete picture;
}

TEST_F(Pictures, TransparentPartsShowTheBackground) {
    // Left column transparent, right column opaque white.
    ASSERT_EQ(Store(PngBytes(
                  2, 1, [](int x, int) { return x == 0 ? 0x00FF0000u : 0xFFFFFFFFu; }, true)),
              S_OK);
    // The background is RGB(0, 0, 248). The transparent pixel must come out as exactly that
    // colour. The opaque white pixel keeps a full red channel, which reads back as 248.
    CQorSurface* picture = session->PictureByOid(oid, 2, 1, RGB(0, 0, 248), 0);
    ASSERT_NE(picture, nullptr);
    ASSERT_EQ(picture->Width(), 2);
    EXPECT_EQ(picture->GetPixel(0, 0), RGB(0, 0, 248));
    EXPECT_EQ(GetRValue(picture->GetPixel(1, 0)), 248);
    delete picture;
}

TEST_F(Pictures, NoPictureAnEmptyBoxOrAnUndecodablePictureGiveNoSurface) {
    // No picture has been stored yet.
    EXPECT_EQ(session->PictureByOid(oid, 50, 50, 0, 0), nullptr) << "no picture";
    // An empty file is stored without error, but it gives no surface.
    ASSERT_EQ(Store(""), S_OK);
    EXPECT_EQ(session->PictureByOid(oid, 50, 50, 0, 0), nullptr) << "empty stream";
    ASSERT_EQ(Store(SolidPng(10, 10, RGB(1, 2, 3))), S_OK);
    // A zero box side, an unknown oid and a null item each give no surface.
    EXPECT_EQ(session->PictureByOid(oid, 0, 50, 0, 0), nullptr);
    EXPECT_EQ(session->PictureByOid(oid, 50, 0, 0, 0), nullptr);
    EXPECT_EQ(session->PictureByOid(oid + 1000, 50, 50, 0, 0), nullptr);
    EXPECT_EQ(session->PictureOfItem(nullptr, 50, 50, 0, 0), nullptr);
    std::string png = SolidPng(10, 10, RGB(1, 2, 3));
    // Each is stored without error but cannot be decoded: plain text, a PNG cut in half, and a PNG
    // one pixel wider than kPictureMaxSide.
    for (const std::string& bad : {std::string("not a picture at all"), png.substr(0, png.size() / 2),
                                   SolidPng(kPictureMaxSide + 1, 2, RGB(0, 0, 0))}) {
        ASSERT_EQ(Store(bad), S_OK);
        EXPECT_EQ(session->PictureByOid(oid, 50, 50, 0, 0), nullptr);
    }
}

TEST_F(Pictures, StoringFailsForAnUnknownContactAMissingFileOrAFileAboveTheCap) {
    ASSERT_TRUE(WritePhoneFile(u"\\ok.png", SolidPng(4, 4, RGB(9, 9, 9))));
    // Storing for an oid no contact has fails.
    EXPECT_TRUE(FAILED(session->SetPictureFromFile(oid + 1000, u"\\ok.png")));
    // A missing file, a null path and a file one byte above kPictureMaxFileBytes all give
    // E_INVALIDARG.
    EXPECT_EQ(session->SetPictureFromFile(oid, u"\\missing.png"), E_INVALIDARG);
    EXPECT_EQ(session->SetPictureFromFile(oid, nullptr), E_INVALIDARG);
    std::string big(kPictureMaxFileBytes + 1, 'x');
    ASSERT_TRUE(WritePhoneFile(u"\\big.bin", big));
    EXPECT_EQ(session->SetPictureFromFile(oid, u"\\big.bin"), E_INVALIDARG);
    // The failed stores left no picture behind.
    EXPECT_EQ(session->PictureByOid(oid, 8, 8, 0, 0), nullptr) << "nothing was stored";

    // A picture followed by 4 GB of nothing (a sparse file) is far above the cap, whatever its
    // low 32 bits of size say.
    std::string png = SolidPng(4, 4, RGB(9, 9, 9));
    ASSERT_TRUE(WritePhoneFile(u"\\huge.png", png));
    // The new size is 2^32 plus the picture's length, so its low 32 bits equal the small picture's
    // length exactly.
    ASSERT_TRUE(ExtendPhoneFile(u"\\huge.png", (uint64_t(1) << 32) + png.size()));
    EXPECT_EQ(session->SetPictureFromFile(oid, u"\\huge.png"), E_INVALIDARG);
    EXPECT_EQ(session->PictureByOid(oid, 8, 8, 0, 0), nullptr) << "nothing was stored";
}

TEST_F(Pictures, ShortStreamWriteIsAnErrorAndKeepsTheOldPicture) {
    ASSERT_EQ(Store(SolidPng(8, 8, RGB(255, 0, 0))), S_OK);
    std::string second = SolidPng(16, 16, RGB(0, 0, 255));
    {
        // In this block the picture stream takes only half of the second picture's bytes. The
        // short write must fail the store.
        PictureStreamLimit limit(second.size() / 2);
        EXPECT_TRUE(FAILED(Store(second)));
    }
    CQorSurface* picture = session->PictureByOid(oid, 8, 8, 0, 0);
    ASSERT_NE(picture, nullptr);
    // The red 8x8 picture is read at its own size. A full red channel reads back as 248, so the
    // old picture is still there whole.
    EXPECT_EQ(GetRValue(picture->GetPixel(4, 4)), 248) << "the first picture, whole";
    delete picture;
}

TEST_F(Pictures, PickedFileBecomesThePictureAndACancelIsAFailure) {
    // The script answers picker requests in the order given: first the file, then a cancel with no
    // error code, then a cancel with ERROR_CANCELLED.
    PictureScript script;
    ASSERT_TRUE(WritePhoneFile(u"\\picked.png", SolidPng(6, 6, RGB(0, 255, 0))));
    script.Pick(u"\\picked.png");
    script.CancelPick(0);
    script.CancelPick(ERROR_CANCELLED);
    // Uses the first answer. The picker is asked for the thumbnail view.
    EXPECT_EQ(session->PickPicture(oid), 1);
    EXPECT_EQ(script.LastPickerFlags(), DWORD(OFN_EXFLAG_THUMBNAILVIEW));
    CQorSurface* picture = session->PictureByOid(oid, 6, 6, 0, 0);
    ASSERT_NE(picture, nullptr);
    delete picture;
    WCHAR path[MAX_PATH];
    // Uses the second answer.
    EXPECT_EQ(PickPictureFile(path), E_FAIL) << "a cancel without an error is still a failure";
    EXPECT_EQ(PickPictureFile(path), HRESULT_FROM_WIN32(ERROR_CANCELLED));
    EXPECT_EQ(PickPictureFile(nullptr), E_OUTOFMEMORY);
    // No scripted answer is left, so the picker cancels and PickPicture returns 0.
    EXPECT_EQ(session->PickPicture(oid), 0) << "no answer left: the picker cancels";
}

TEST_F(Pictures, ACameraShotIsStoredThenDeletedAndKeptWhenItCannotBeStored) {
    PictureScript script;
    MessageBoxScript boxes;
    // The file the camera writes its shot to. After each take the test checks whether it still
    // exists.
    const char16_t* shot = u"\\My Documents\\My Pictures\\IMAGE.jpg";
    ASSERT_TRUE(WritePhoneFile(u"\\green.png", SolidPng(6, 6, RGB(0, 255, 0))));
    // This contact has a file-as name. The last case shows that a contact without one gets no
    // camera.
    LONG ann = Add({{&IContact::put_LastName, u"Lee"}, {&IContact::put_FileAs, u"Lee, Ann"}});

    script.Shoot(u"\\green.png");
    // The shot is stored as the picture, and then its file is deleted.
    EXPECT_EQ(session->TakePicture(nullptr, ann), 1);
    CQorSurface* picture = session->PictureByOid(ann, 6, 6, 0, 0);
    ASSERT_NE(picture, nullptr);
    delete picture;
    EXPECT_FALSE(PhoneFileExists(shot)) << "the stored shot is deleted";

    // A cancelled shot changes nothing and says nothing.
    script.CancelShot();
    EXPECT_EQ(session->TakePicture(nullptr, ann), 0);
    EXPECT_TRUE(boxes.Beeps().empty());

    // The contact is deleted while the camera runs: the beep, and the shot stays.
    script.Shoot(u"\\green.png", [&] { EXPECT_EQ(session->DeleteContact(ann), S_OK); });
    EXPECT_EQ(session->TakePicture(nullptr, ann), 0);
    EXPECT_EQ(boxes.Beeps(), std::vector<UINT>{MB_ICONHAND});
    EXPECT_TRUE(PhoneFileExists(shot));

    // Without a file-as name there is no camera, only the beep.
    LONG nameless = Add({{&IContact::put_Email1Address, u"zed@example.org"}});
    EXPECT_EQ(session->TakePicture(nullptr, nameless), 0);
    // Three camera requests: the stored shot, the cancelled one and the one whose contact was
    // deleted. The nameless contact asked for none.
    EXPECT_EQ(script.CameraRequests(), 3);
    EXPECT_EQ(boxes.Beeps().size(), 2u);
}

}  // namespace

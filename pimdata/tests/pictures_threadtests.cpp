// The picture path from a second thread while the first uses the session, as the contacts
// program's picture loader does (its lock keeps two picture reads apart; the session's other calls
// run on the first thread meanwhile).
#include <testpictures.h>
#include <atomic>
#include <mutex>
#include <thread>

#include "framework/qorsurface.h"
#include "session_fixture.h"

using namespace hostce::test;

namespace {

using ThreadedPictures = SessionTest;

TEST_F(ThreadedPictures, WorkerDecodesPicturesWhileTheFirstThreadReadsAndWritesContacts) {
    std::vector<LONG> oids;
    for (int i = 0; i < 4; ++i) {
        WCHAR name[8] = {u'P', WCHAR(u'0' + i), 0};
        oids.push_back(Add({{&IContact::put_FileAs, name}}));
        ASSERT_TRUE(WritePhoneFile(u"\\p.png", SolidPng(40 + i, 30, RGB(0, 0, 255))));
        ASSERT_EQ(session->SetPictureFromFile(oids.back(), u"\\p.png"), S_OK);
    }
    std::mutex loaderLock;
    std::atomic<int> decoded{0};
    std::thread worker([&] {
        // The worker never initialises COM, as the loader's thread does not.
        for (int round = 0; round < 8; ++round) {
            for (LONG oid : oids) {
                std::lock_guard lock(loaderLock);
                IItem* item = session->ItemFromOid(oid);
                if (!item) continue;
                CQorSurface* picture = session->PictureOfItem(item, 24, 24, 0, 1);
                item->Release();
                if (picture && picture->Width() >= 24 && picture->Height() == 24) ++decoded;
                delete picture;
            }
        }
    });
    for (int round = 0; round < 8; ++round) {
        LONG made = Add({{&IContact::put_FileAs, u"Z"}, {&IContact::put_MobileTelephoneNumber, u"5550100"}});
        WCHAR name[kContactNameChars];
        session->DisplayNameByOid(name, oids[round % oids.size()], 0);
        EXPECT_GE(session->FindByNumber(u"5550100"), 1);
        EXPECT_EQ(session->DeleteContact(made), S_OK);
    }
    worker.join();
    EXPECT_EQ(decoded.load(), 8 * int(oids.size()));
}

}  // namespace

// The registry on a full disk: the device is a small tmpfs of the test's own (in a mount namespace
// of its own), filled until nothing more fits.
#include <devicetest.h>

#include <stdlib.h>

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <hostce/kernel.h>
#include <hostce/reg.h>
#include <hostce/win.h>

namespace {

using hostce::test::RunChild;
using hostce::test::TempDevice;

const std::string kTool = VESK_DEVICE_TOOL;

bool WriteText(const char* path, const std::string& text) {
    std::ofstream out(path);
    out << text;
    return bool(out.flush());
}

// Mounts a tmpfs of a few megabytes on root, in a mount namespace of this process's own (and a
// user namespace, when the process may not mount otherwise); false with the reason when it cannot.
bool MountSmallDisk(const std::string& root, std::string& why) {
    uid_t uid = getuid();
    gid_t gid = getgid();
    if (unshare(CLONE_NEWNS) != 0) {
        if (unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0) {
            why = std::string("no namespace of its own: ") + std::strerror(errno);
            return false;
        }
        WriteText("/proc/self/setgroups", "deny");
        if (!WriteText("/proc/self/uid_map", "0 " + std::to_string(uid) + " 1") ||
            !WriteText("/proc/self/gid_map", "0 " + std::to_string(gid) + " 1")) {
            why = "cannot map the user";
            return false;
        }
    }
    if (mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        mount("tmpfs", root.c_str(), "tmpfs", 0, "size=4m") != 0) {
        why = std::string("cannot mount a tmpfs: ") + std::strerror(errno);
        return false;
    }
    return true;
}

// Writes a file until the disk takes no more; false when it never filled.
bool FillDisk(const std::string& path) {
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    std::vector<char> chunk(64 * 1024, 'x');
    bool full = false;
    for (size_t size = chunk.size(); size > 0 && !full;) {
        ssize_t n = write(fd, chunk.data(), size);
        if (n < 0 && errno == ENOSPC) {
            size /= 2;  // the last pages, a smaller piece at a time
            full = size == 0;
        } else if (n <= 0) {
            break;
        }
    }
    close(fd);
    return full;
}

DWORD ReadDword(const char16_t* name, LONG& rc) {
    HKEY key = nullptr;
    DWORD value = 0, size = sizeof value, type = 0;
    rc = RegOpenKeyExW(HKEY_CURRENT_USER, u"Software\\T", 0, 0, &key);
    if (rc == ERROR_SUCCESS) {
        rc = RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<BYTE*>(&value), &size);
        RegCloseKey(key);
    }
    return value;
}

TEST(FullDisk, AWriteIsNeverReportedDoneAndLostAndAProgramsWritesWaitForSpace) {
    // The test's device is made inside the small disk.
    const char* base = std::getenv("TMPDIR");
    std::string tmp = base && *base ? base : "/tmp";
    std::string disk = tmp + "/vesk-disk-XXXXXX";
    ASSERT_NE(mkdtemp(disk.data()), nullptr);
    std::string why;
    if (!MountSmallDisk(disk, why)) {
        rmdir(disk.c_str());
        GTEST_SKIP() << why;
    }
    setenv("TMPDIR", disk.c_str(), 1);
    auto device = std::make_unique<TempDevice>();
    setenv("TMPDIR", tmp.c_str(), 1);  // the children's error output stays off the full disk
    const std::string fill = device->Root() + "/fill";
    // This program's connection is open before the disk fills, as a running program's is.
    ASSERT_EQ(RunChild(kTool, {"reg", "set", "HKCU", "Software\\T", "a", "1"}), 0);
    LONG rc = 0;
    ASSERT_EQ(ReadDword(u"a", rc), 1u);
    ASSERT_TRUE(FillDisk(fill));

    // The command line says the truth: a new value and an overwrite fail, and neither is there.
    EXPECT_EQ(RunChild(kTool, {"reg", "set", "HKCU", "Software\\T", "b", "2"}), 1);
    EXPECT_EQ(RunChild(kTool, {"reg", "get", "HKCU", "Software\\T", "b"}), 1);
    EXPECT_EQ(RunChild(kTool, {"reg", "set", "HKCU", "Software\\T", "a", "5"}), 1);
    EXPECT_EQ(ReadDword(u"a", rc), 1u);

    // A program's write stays its own pending write: it reads it back, a flush says why it is not
    // committed, and no other program sees it yet.
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, u"Software\\T", 0, nullptr, 0, 0, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    DWORD three = 3;
    ASSERT_EQ(RegSetValueExW(key, u"c", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&three), sizeof three),
              ERROR_SUCCESS);
    EXPECT_EQ(RegFlushKey(key), ERROR_DISK_FULL);
    EXPECT_EQ(ReadDword(u"c", rc), 3u);
    EXPECT_EQ(rc, ERROR_SUCCESS);
    EXPECT_EQ(RegFlushKey(key), ERROR_DISK_FULL);  // the read kept it, the flush tried again
    EXPECT_EQ(RunChild(kTool, {"reg", "get", "HKCU", "Software\\T", "c"}), 1);

    // While c waits, every further write says why it cannot be kept and makes nothing, rather than
    // be reported done and lost at the program's end.
    for (int i = 0; i < 300; ++i) {
        std::u16string name = u"n" + std::u16string(1, char16_t(u'a' + i % 26)) + char16_t(u'0' + i / 26);
        DWORD value = DWORD(i);
        ASSERT_EQ(RegSetValueExW(key, name.c_str(), 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value),
                  ERROR_DISK_FULL)
            << i;
    }
    EXPECT_EQ(RegDeleteValueW(key, u"a"), ERROR_DISK_FULL);
    ReadDword(u"na0", rc);
    EXPECT_EQ(rc, ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(ReadDword(u"a", rc), 1u);

    // Space comes back: the program's next wait commits it, and every program reads it.
    ASSERT_EQ(unlink(fill.c_str()), 0);
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 0, QS_ALLINPUT);
    EXPECT_EQ(RunChild(kTool, {"reg", "get", "HKCU", "Software\\T", "c"}), 0);
    EXPECT_EQ(RegFlushKey(key), ERROR_SUCCESS);
    RegCloseKey(key);
    EXPECT_EQ(RunChild(kTool, {"reg", "set", "HKCU", "Software\\T", "b", "2"}), 0);
    EXPECT_EQ(ReadDword(u"b", rc), 2u);
    device.reset();
    umount2(disk.c_str(), MNT_DETACH);
    rmdir(disk.c_str());
}

}  // namespace

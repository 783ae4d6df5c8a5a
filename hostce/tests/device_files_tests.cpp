// Phone paths and the file calls on a temporary device.
#include <devicetest.h>
#include <hostce/file.h>
#include <hostce/kernel.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cstring>
#include <fstream>

using hostce::test::DeviceTest;

namespace {

// Reads the file straight from the host, past the phone's path mapping, so a test sees what really
// landed under the device root; a missing file gives an empty string.
std::string ReadHost(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Writes through the phone's _wfopen, so the path is mapped as a program's would be. fflush and
// fclose still run after a short write, so a failure that only shows at flush or close (as an
// injected fault can) still makes the result false.
bool WriteStream(const char16_t* path, const std::string& data) {
    FILE* f = _wfopen(path, u"wb");
    if (!f) return false;
    bool ok = fwrite(data.data(), 1, data.size(), f) == data.size();
    ok = fflush(f) == 0 && ok;
    return fclose(f) == 0 && ok;
}

}  // namespace

class PhonePaths : public DeviceTest {};

TEST_F(PhonePaths, MapIntoTheDeviceFileSystemCaseInsensitively) {
    ASSERT_TRUE(WriteStream(u"\\Windows\\Vesk_List.dat", "abc"));
    // The first spelling creates the file; every later spelling finds it.
    EXPECT_EQ(device.HostPath(u"\\windows\\vesk_list.DAT"), device.Root() + "/fs/windows/Vesk_List.dat");
    EXPECT_EQ(ReadHost(device.Root() + "/fs/windows/Vesk_List.dat"), "abc");
    // A path that starts with a forward slash maps to nothing, as the empty result shows.
    EXPECT_EQ(device.HostPath(u"/windows/x.dat"), "") << "a host path is no phone path";
    // With no leading backslash the path still resolves from the phone's root. A file that does
    // not exist yet maps to the spelling given.
    EXPECT_EQ(device.HostPath(u"windows/x.dat"), device.Root() + "/fs/windows/x.dat");
}

TEST_F(PhonePaths, RefuseEverythingThatCouldLeaveTheFileSystem) {
    // Parent and current-folder parts, a drive letter, ':' or '*' inside a name, the empty string
    // and null are each refused twice: HostPath returns an empty string, and an open for writing
    // fails with a last error.
    const char16_t* refused[] = {u"\\windows\\..\\..\\registry.db",
                                 u"\\..\\x",
                                 u"\\windows\\.\\x",
                                 u"C:\\x",
                                 u"\\windows\\a:b",
                                 u"\\windows\\a*b",
                                 u"",
                                 nullptr};
    for (const char16_t* path : refused) {
        EXPECT_EQ(device.HostPath(path), "");
        // Clearing the error first lets the non-zero check below prove that this open set it.
        SetLastError(0);
        EXPECT_EQ(_wfopen(path, u"wb"), nullptr);
        EXPECT_NE(GetLastError(), 0u);
    }
    // A link planted inside fs/ that points outside is not followed.
    ASSERT_EQ(symlink("/tmp", (device.Root() + "/fs/out").c_str()), 0);
    // The link resolves to /tmp, outside fs/, so no path through it maps to a host path.
    EXPECT_EQ(device.HostPath(u"\\out\\x"), "");
    ASSERT_EQ(symlink((device.Root() + "/nowhere").c_str(), (device.Root() + "/fs/dangling").c_str()), 0);
    // The link's target does not exist and lies outside fs/, and the open must not create it
    // through the link.
    EXPECT_EQ(_wfopen(u"\\dangling", u"wb"), nullptr);
}

TEST_F(PhonePaths, StreamsReadWriteSeekAndTell) {
    ASSERT_TRUE(WriteStream(u"\\windows\\s.dat", "0123456789"));
    FILE* f = _wfopen(u"\\WINDOWS\\S.DAT", u"rb");
    ASSERT_TRUE(f);
    // Seeking to the end and telling gives the length, 10. From offset 4, three bytes read "456",
    // and the zeroed fourth byte of the buffer ends the string.
    ASSERT_EQ(fseek(f, 0, SEEK_END), 0);
    EXPECT_EQ(ftell(f), 10);
    ASSERT_EQ(fseek(f, 4, SEEK_SET), 0);
    char buffer[4] = {};
    EXPECT_EQ(fread(buffer, 1, 3, f), 3u);
    EXPECT_EQ(std::string(buffer), "456");
    fclose(f);
    SetLastError(0);
    // A missing file in an existing folder reports ERROR_FILE_NOT_FOUND; a missing folder reports
    // ERROR_PATH_NOT_FOUND instead.
    EXPECT_EQ(_wfopen(u"\\windows\\missing.dat", u"rb"), nullptr);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_FILE_NOT_FOUND));
    EXPECT_EQ(_wfopen(u"\\nofolder\\x.dat", u"wb"), nullptr);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_PATH_NOT_FOUND));
}

TEST_F(PhonePaths, DeleteMoveAndAttributesFollowThePhone) {
    ASSERT_TRUE(WriteStream(u"\\windows\\a.dat", "a"));
    ASSERT_TRUE(WriteStream(u"\\windows\\b.dat", "b"));
    // A plain file reports exactly the archive attribute, and a folder exactly the directory
    // attribute.
    EXPECT_EQ(GetFileAttributesW(u"\\windows\\A.DAT"), DWORD(FILE_ATTRIBUTE_ARCHIVE));
    EXPECT_EQ(GetFileAttributesW(u"\\windows"), DWORD(FILE_ATTRIBUTE_DIRECTORY));
    EXPECT_EQ(GetFileAttributesW(u"\\windows\\none"), INVALID_FILE_ATTRIBUTES);
    EXPECT_FALSE(MoveFileW(u"\\windows\\a.dat", u"\\windows\\b.dat")) << "MoveFile never replaces";
    EXPECT_EQ(GetLastError(), DWORD(ERROR_ALREADY_EXISTS));
    // The delete spells the name in another case. Once b.dat is gone the move succeeds, and a.dat
    // no longer exists, so deleting it fails.
    EXPECT_TRUE(DeleteFileW(u"\\windows\\B.dat"));
    EXPECT_TRUE(MoveFileW(u"\\windows\\a.dat", u"\\windows\\b.dat"));
    EXPECT_EQ(ReadHost(device.HostPath(u"\\windows\\b.dat")), "a");
    EXPECT_FALSE(DeleteFileW(u"\\windows\\a.dat"));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_FILE_NOT_FOUND));
}

TEST_F(PhonePaths, DeleteAndRenameFileReplacesAnExistingFileOnly) {
    ASSERT_TRUE(WriteStream(u"\\windows\\old.dat", "old"));
    ASSERT_TRUE(WriteStream(u"\\windows\\new.dat", "new"));
    // The first argument is the file replaced and the second the file whose contents move into it,
    // so old.dat ends up holding "new".
    EXPECT_TRUE(DeleteAndRenameFile(u"\\windows\\OLD.dat", u"\\windows\\new.dat"));
    EXPECT_EQ(ReadHost(device.HostPath(u"\\windows\\old.dat")), "new");
    EXPECT_EQ(GetFileAttributesW(u"\\windows\\new.dat"), INVALID_FILE_ATTRIBUTES) << "the source goes";
    // Both must exist; a failure changes neither.
    ASSERT_TRUE(WriteStream(u"\\windows\\new.dat", "newer"));
    // A missing first file, a missing second file and a folder as the first argument each fail;
    // the two reads after them show that neither file changed.
    EXPECT_FALSE(DeleteAndRenameFile(u"\\windows\\absent.dat", u"\\windows\\new.dat"));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_FILE_NOT_FOUND));
    EXPECT_FALSE(DeleteAndRenameFile(u"\\windows\\old.dat", u"\\windows\\absent.dat"));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_FILE_NOT_FOUND));
    EXPECT_FALSE(DeleteAndRenameFile(u"\\windows", u"\\windows\\new.dat"));
    EXPECT_EQ(ReadHost(device.HostPath(u"\\windows\\old.dat")), "new");
    EXPECT_EQ(ReadHost(device.HostPath(u"\\windows\\new.dat")), "newer");
}

TEST_F(PhonePaths, Win32FileHandlesReadWriteAndDieOnClose) {
    HANDLE h = CreateFileW(u"\\windows\\h.dat", GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    DWORD written = 0;
    EXPECT_TRUE(WriteFile(h, "hello", 5, &written, nullptr));
    EXPECT_EQ(written, 5u);
    // The size already counts the 5 bytes written while the handle is still open.
    EXPECT_EQ(GetFileSize(h, nullptr), 5u);
    EXPECT_TRUE(CloseHandle(h));
    EXPECT_FALSE(CloseHandle(h)) << "a second close is caught";
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_HANDLE));
    // Writing through the closed handle fails as well.
    EXPECT_FALSE(WriteFile(h, "x", 1, &written, nullptr));

    // CREATE_NEW refuses an existing file with ERROR_FILE_EXISTS, not the ERROR_ALREADY_EXISTS
    // that MoveFileW gives.
    EXPECT_EQ(CreateFileW(u"\\windows\\h.dat", GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr),
              INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_FILE_EXISTS));
    // The file is reopened by its upper-case name. After seeking to 1, a read asking for 8 bytes
    // gets the 4 that remain, "ello".
    h = CreateFileW(u"\\windows\\H.DAT", GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    EXPECT_EQ(SetFilePointer(h, 1, nullptr, FILE_BEGIN), 1u);
    char buffer[8] = {};
    DWORD read = 0;
    EXPECT_TRUE(ReadFile(h, buffer, sizeof buffer, &read, nullptr));
    EXPECT_EQ(std::string(buffer, read), "ello");
    CloseHandle(h);
}

TEST_F(PhonePaths, InjectedFaultsMakeWritesFailEvenForRoot) {
    // The open still succeeds. The fault shows up later, while the 10 bytes are written out.
    device.FailWrites(u"\\windows\\full", 4);
    FILE* f = _wfopen(u"\\windows\\full.dat", u"wb");
    ASSERT_TRUE(f);
    fwrite("0123456789", 1, 10, f);
    EXPECT_NE(fclose(f), 0) << "the failed write shows at the latest when the stream closes";
    // With -1 the open itself is refused, with ERROR_ACCESS_DENIED.
    device.FailWrites(u"\\windows\\locked", -1);
    EXPECT_EQ(_wfopen(u"\\windows\\locked.dat", u"wb"), nullptr);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_ACCESS_DENIED));
    // A file matching neither fault path writes normally.
    EXPECT_TRUE(WriteStream(u"\\windows\\other.dat", "fine"));
    device.ClearFileFaults();
    EXPECT_TRUE(WriteStream(u"\\windows\\full.dat", "0123456789"));
}

TEST_F(PhonePaths, FindFilesMatchesWildcardsCaseInsensitively) {
    ASSERT_TRUE(CreateDirectoryW(u"\\windows\\rings", nullptr));
    ASSERT_TRUE(WriteStream(u"\\windows\\rings\\Alpha.wav", "a"));
    ASSERT_TRUE(WriteStream(u"\\windows\\rings\\beta.WAV", "b"));
    ASSERT_TRUE(WriteStream(u"\\windows\\rings\\notes.txt", "c"));
    WIN32_FIND_DATAW data;
    // The pattern and folder names differ in case from the stored ones, yet both .wav and .WAV
    // names match. Names come back in their stored spelling, and notes.txt is skipped.
    HANDLE find = FindFirstFileW(u"\\Windows\\Rings\\*.wav", &data);
    ASSERT_NE(find, INVALID_HANDLE_VALUE);
    std::u16string names = data.cFileName;
    while (FindNextFileW(find, &data)) names += u"," + std::u16string(data.cFileName);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_NO_MORE_FILES));
    EXPECT_TRUE(FindClose(find));
    EXPECT_EQ(names, u"Alpha.wav,beta.WAV");
    // With no match the first call already returns INVALID_HANDLE_VALUE.
    EXPECT_EQ(FindFirstFileW(u"\\windows\\rings\\*.mp3", &data), INVALID_HANDLE_VALUE);
}

TEST_F(PhonePaths, AChildProcessWritesTheSameDevice) {
    // The child process writes through the same device root, so the parent finds the file on the
    // host.
    EXPECT_EQ(hostce::test::RunChild(HOSTCE_CHILD, {"writefile", "\\windows\\child.txt", "from child"}), 0);
    EXPECT_EQ(ReadHost(device.HostPath(u"\\windows\\child.txt")), "from child");
}

// What the Contacts pane's and the Options page's device tests share besides the steps every
// contacts device test takes: the device CLI's output, and reference pictures of the main window
// laid out and painted on the test's own desktop, at the device's screen, against the same store
// the program reads.
#pragma once

#include <devicetest.h>
#include <inputinjector.h>
#include <pixels.h>
#include <runningdevice.h>
#include <waituntil.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <hostce/deviceprocess.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "contacts/contactsmainwnd.h"
#include "contacts/paneindex.h"
#include "contactsteps.h"
#include "framework/qordraw.h"
#include "framework/qorhardwarekeys.h"
#include "framework/qorpage.h"
#include "gdi/png.h"
#include "pimdata/poomsession.h"

extern char** environ;

namespace hostce::test::ondevice {

// What the device CLI printed; empty when it failed.
inline std::string ToolOutput(const std::vector<std::string>& args) {
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) return "";
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_adddup2(&files, fds[1], 1);
    std::vector<std::string> all{kTool};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    int error = posix_spawn(&pid, kTool.c_str(), &files, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&files);
    close(fds[1]);
    std::string out;
    char buffer[4096];
    for (ssize_t n; error == 0 && (n = read(fds[0], buffer, sizeof(buffer))) > 0;) out.append(buffer, size_t(n));
    close(fds[0]);
    int status = 0;
    if (error != 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return "";
    return out;
}

inline std::shared_ptr<Surface> DeviceShot(const std::string& path) {
    if (!Sync() || !SaveDeviceScreenshot(path)) return nullptr;
    return LoadPng(path);
}

// Whether the two pictures agree inside the rectangle.
inline bool SameIn(const Surface& a, const Surface& b, const RECT& r) {
    if (a.width != b.width || a.height != b.height) return false;
    for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x)
            if (a.Read(x, y) != b.Read(x, y)) return false;
    return true;
}

// The main window on the test's own desktop, on the pane, after the step; its screen as a picture.
struct Reference {
    std::shared_ptr<Surface> screen;
    RECT pane{}, listArea{}, slider{}, letters{};
    RECT tabs[4]{};
};

inline Reference MakeReference(const std::string& path, int pane,
                               const std::function<void(CContactsMainWnd&)>& step = nullptr) {
    Reference ref;
    UseScreen(kWidth, kHeight);
    QorForgetDisplayBpp();
    CQorPage::SetTemplateId(kQorContactsPageTemplate);
    {
        CContactsMainWnd main(pane);
        if (main.Create(kContactsTitle, nullptr, GetModuleHandleW(nullptr), kContactsClass, 0, 0, kWidth, kHeight, 0,
                        WS_VISIBLE) != 1)
            return ref;
        PumpMessages();
        SendMessageW(main.window, kPaneSwitchMessage, WPARAM(pane), 0);
        PumpMessages();
        if (step) step(main);
        InvalidateRect(main.window, nullptr, FALSE);
        UpdateWindow(main.window);
        PumpMessages();
        for (int i = 0; i < 4; ++i) ref.tabs[i] = main.TabBar().m_tabs[i];
        ref.pane = main.ContactsPane().m_rect;
        ref.listArea = main.ContactsPane().m_listArea;
        ref.slider = main.ContactsPane().m_sliderRect;
        ref.letters = main.ContactsPane().m_letterRect;
        HDC screen = GetDC(nullptr);
        bool saved = SavePng(screen, path);
        ReleaseDC(nullptr, screen);
        if (saved) ref.screen = LoadPng(path);
    }
    CQorHardwareKeys::Release();
    CPoomSession::Shutdown();
    QorForgetDisplayBpp();
    return ref;
}

// The main window kept open on the test's own desktop beside the program on the device: it hears
// the store's changes as the program does and takes the same keys and pen, so its screen is what
// the device's must show.
class LiveReference {
public:
    explicit LiveReference(int pane) : main_(std::make_unique<CContactsMainWnd>(pane)) {
        UseScreen(kWidth, kHeight);
        QorForgetDisplayBpp();
        CQorPage::SetTemplateId(kQorContactsPageTemplate);
        ok_ = main_->Create(kContactsTitle, nullptr, GetModuleHandleW(nullptr), kContactsClass, 0, 0, kWidth, kHeight, 0,
                           WS_VISIBLE) == 1;
        if (ok_) SendMessageW(main_->window, kPaneSwitchMessage, WPARAM(pane), 0);
        PumpMessages();
    }
    ~LiveReference() {
        if (ok_) DestroyWindow(main_->window);
        PumpMessages();
        // The window goes before the session: what it saves as it ends is saved through this one.
        main_.reset();
        CQorHardwareKeys::Release();
        CPoomSession::Shutdown();
        QorForgetDisplayBpp();
    }
    bool Ok() const { return ok_; }
    CContactsMainWnd& Main() { return *main_; }
    // The screen once what has arrived is handled.
    std::shared_ptr<Surface> Screen(const std::string& path) {
        PumpMessages();
        UpdateWindow(main_->window);
        PumpMessages();
        HDC screen = GetDC(nullptr);
        bool saved = SavePng(screen, path);
        ReleaseDC(nullptr, screen);
        return saved ? LoadPng(path) : nullptr;
    }

private:
    std::unique_ptr<CContactsMainWnd> main_;
    bool ok_ = false;
};

}  // namespace hostce::test::ondevice

// The phone's run-time modules: "\windows\ossvcs.dll", the sound service, with its entry points
// 84 (sound a category by name) and 86 (stop it).
#include <hostce/kernel.h>
#include <hostce/module.h>
#include <hostce/resource.h>

#include <mutex>

#include "core/boundary.h"
#include "core/handles.h"
#include "device/device.h"
#include "device/phonepath.h"
#include "ossvcs/categoryplayer.h"
#include "sound/soundservice.h"

namespace hostce {

namespace {

constexpr WORD kPlayCategoryOrdinal = 84;
constexpr WORD kStopCategoryOrdinal = 86;

struct LoadedModule {
    int loads = 0;
};

struct Modules {
    std::mutex mutex;
    HandleTable<LoadedModule> table{HandleKind::Module};
    HMODULE soundService = nullptr;  // while loaded
};

Modules& Loaded() {
    static auto* modules = new Modules;  // never destroyed: programs may free modules after main
    return *modules;
}

bool IsSoundServicePath(const std::u16string& path) {
    std::u16string folded = FoldName(path);
    return folded == FoldName(u"\\windows\\ossvcs.dll") || folded == FoldName(u"\\windows\\ossvcs") ||
           folded == FoldName(u"ossvcs.dll") || folded == FoldName(u"ossvcs");
}

// Sounds the category now, with the sound and script it holds now; it never waits for the sound.
DWORD WINAPI PlayCategory(LPCWSTR category, DWORD) {
    return Guarded<DWORD>(ERROR_NOT_ENOUGH_MEMORY, [&]() -> DWORD {
        if (!category) return ERROR_INVALID_PARAMETER;
        return Device::Current()->Service<CategoryPlayer>().Play(category) ? ERROR_SUCCESS : ERROR_FILE_NOT_FOUND;
    });
}

DWORD WINAPI StopCategory(LPCWSTR category) {
    return Guarded<DWORD>(ERROR_NOT_ENOUGH_MEMORY, [&]() -> DWORD {
        if (!category) return ERROR_INVALID_PARAMETER;
        Device::Current()->Service<CategoryPlayer>().Stop(category);
        return ERROR_SUCCESS;
    });
}

}  // namespace

}  // namespace hostce

using namespace hostce;

HMODULE LoadLibraryW(LPCWSTR lpLibFileName) {
    return Guarded<HMODULE>(nullptr, [&]() -> HMODULE {
        if (!lpLibFileName || !IsSoundServicePath(lpLibFileName)) {
            SetLastError(ERROR_MOD_NOT_FOUND);
            return nullptr;
        }
        // The fresh phone's sounds and volumes are in place before a category sounds.
        Device::Current()->Service<SoundService>().EnsureLaidOut();
        Modules& modules = Loaded();
        std::lock_guard lock(modules.mutex);
        if (!modules.soundService) {
            modules.soundService = static_cast<HMODULE>(modules.table.Insert(std::make_shared<LoadedModule>()));
        }
        ++modules.table.Get(modules.soundService)->loads;
        return modules.soundService;
    });
}

BOOL FreeLibrary(HMODULE hLibModule) {
    return Guarded<BOOL>(FALSE, [&]() -> BOOL {
        Modules& modules = Loaded();
        std::lock_guard lock(modules.mutex);
        auto module = modules.table.Get(hLibModule);
        if (!module) {
            SetLastError(ERROR_INVALID_HANDLE);
            return FALSE;
        }
        if (--module->loads == 0) {
            modules.table.Remove(hLibModule);
            modules.soundService = nullptr;
        }
        return TRUE;
    });
}

FARPROC GetProcAddressW(HMODULE hModule, LPCWSTR lpProcName) {
    return Guarded<FARPROC>(nullptr, [&]() -> FARPROC {
        Modules& modules = Loaded();
        std::lock_guard lock(modules.mutex);
        if (!modules.table.Get(hModule)) {
            SetLastError(ERROR_INVALID_HANDLE);
            return nullptr;
        }
        // The sound service exports its entries by ordinal only.
        if (lpProcName && IS_INTRESOURCE(lpProcName)) {
            WORD ordinal = WORD(reinterpret_cast<uintptr_t>(lpProcName));
            if (ordinal == kPlayCategoryOrdinal) return reinterpret_cast<FARPROC>(&PlayCategory);
            if (ordinal == kStopCategoryOrdinal) return reinterpret_cast<FARPROC>(&StopCategory);
        }
        SetLastError(ERROR_PROC_NOT_FOUND);
        return nullptr;
    });
}

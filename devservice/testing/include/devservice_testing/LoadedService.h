// Test helper: the service library opened exactly as the programs open it
// ("<program folder>/<name>.dll" through the platform's loader, with the
// program folder pointed at build/bin for the moment of the load), its two
// exports resolved by name; and a root service created on a port with it,
// released and unloaded at the end of the scope.
#pragma once

#include "DevService.h"
#include "platform/LibraryLoader.h"
#include "platform/Paths.h"
#include "platform_testing/ScopedProgramPath.h"

#include <string>

namespace devservice_testing {

class LoadedLibrary {
public:
    // "DevService.dll" or "Relayer.dll".
    bool Load(const std::string &dllName = "DevService.dll")
    {
        bool loaded;
        {
            platform_testing::ScopedProgramPath inBuild(std::string(SUITE_BIN_DIR) + "/CardDash");
            loaded = library.Load(platform::Paths::ProgramFolder() + dllName);
        }
        if (!loaded) return false;
        create = library.Export<CreateDMServiceFunction>(kCreateDMServiceExport);
        release = library.Export<ReleaseDMServiceFunction>(kReleaseDMServiceExport);
        return create && release;
    }
    std::string LastError() const { return library.LastError(); }

    platform::Library library;
    CreateDMServiceFunction create = nullptr;
    ReleaseDMServiceFunction release = nullptr;
};

class LoadedService {
public:
    LoadedService() = default;
    ~LoadedService() { Close(); }
    LoadedService(const LoadedService &) = delete;
    LoadedService &operator=(const LoadedService &) = delete;

    // Loads the library and creates the root service; false when either fails.
    bool Open(const std::string &port, int baud = 115200, const std::string &dllName = "DevService.dll")
    {
        if (!lib.Load(dllName)) return false;
        service = lib.create(port, baud);
        return service != nullptr;
    }
    void Close()
    {
        if (service) lib.release(service);
        service = nullptr;
        lib.library.Free();
    }
    std::string LastError() const { return lib.LastError(); }

    LoadedLibrary lib;
    IDMService *service = nullptr;
};

} // namespace devservice_testing

// The service library of the device session ("DevService.dll" or
// "Relayer.dll" in the program folder) behind a small interface, so that the
// session's retry windows can be tested with a library that answers at once.
#pragma once

#include "DevService.h"
#include "platform/LibraryLoader.h"

#include <string>

namespace carddash {

class IServiceLibrary {
public:
    virtual ~IServiceLibrary() = default;
    // Loads the library file (a name such as "DevService.dll"); false when
    // it cannot be loaded.
    virtual bool Load(const std::string &libraryFile) = 0;
    virtual bool IsLoaded() const = 0;
    // CreateDMService of the loaded library; null when none is loaded.
    virtual IDMService *Create(const std::string &port, int baud) = 0;
    virtual void Release(IDMService *service) = 0;
    virtual void Free() = 0;
};

// The real one: the platform's library loader and the two exports.
class CServiceLibrary : public IServiceLibrary {
public:
    bool Load(const std::string &libraryFile) override;
    bool IsLoaded() const override { return m_create != nullptr; }
    IDMService *Create(const std::string &port, int baud) override;
    void Release(IDMService *service) override;
    void Free() override;

private:
    platform::Library m_library;
    CreateDMServiceFunction m_create = nullptr;
    ReleaseDMServiceFunction m_release = nullptr;
};

} // namespace carddash

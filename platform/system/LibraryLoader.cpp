// The run-time library loader on dlopen/dlsym/dlclose.
#include "platform/LibraryLoader.h"

#include "platform/AsciiCase.h"

#include <algorithm>
#include <cctype>
#include <dlfcn.h>
#include <utility>

namespace platform {
namespace {

// ".so" or ".so.<digits and dots>" at the end of a file name.
bool IsSharedObjectName(const std::string &name)
{
    // The last ".so" is used, and one at position 0 is rejected: libx.so and libx.so.1.2 pass,
    // while libx.so.1a and libx.sox fail.
    size_t at = name.rfind(".so");
    if (at == std::string::npos || at == 0) return false;
    std::string rest = name.substr(at + 3);
    if (rest.empty()) return true;
    return rest[0] == '.' && std::all_of(rest.begin(), rest.end(), [](char c) {
               return c == '.' || std::isdigit(static_cast<unsigned char>(c));
           });
}

} // namespace

std::string SharedLibraryPath(const std::string &libraryFile)
{
    std::string path = libraryFile;
    std::replace(path.begin(), path.end(), '\\', '/');
    size_t slash = path.rfind('/');
    std::string folder = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    // Examples: plugins\Foo.dll gives plugins/libFoo.so, Foo gives libFoo.so, and libFoo.so.2 is
    // kept as it is.
    if (name.empty() || IsSharedObjectName(name)) return path;
    // The .dll match ignores case, so Foo.DLL also loses its extension.
    if (EndsWithNoCase(name, ".dll")) name.resize(name.size() - 4);
    return folder + "lib" + name + ".so";
}

Library::~Library()
{
    Free();
}

// The source is left with a null handle, so its destructor does not close the library.
Library::Library(Library &&other) noexcept
    : m_handle(std::exchange(other.m_handle, nullptr)), m_error(std::move(other.m_error))
{
}

Library &Library::operator=(Library &&other) noexcept
{
    // Self-assignment is skipped, since Free would otherwise close the handle that is about to be
    // kept.
    if (this != &other) {
        Free();
        m_handle = std::exchange(other.m_handle, nullptr);
        m_error = std::move(other.m_error);
    }
    return *this;
}

bool Library::Load(const std::string &libraryFile)
{
    Free();
    m_error.clear();
    const std::string path = SharedLibraryPath(libraryFile);
    // dlopen searches the system's folders for a name without a slash; the
    // programs always mean a file in a given folder.
    const std::string target = path.find('/') == std::string::npos ? "./" + path : path;
    // RTLD_NOW resolves every symbol during the load, so missing ones fail here with dlerror's
    // message; RTLD_LOCAL keeps this library's symbols from resolving libraries loaded later.
    m_handle = dlopen(target.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!m_handle) {
        const char *error = dlerror();
        m_error = error ? error : "cannot load " + target;
        return false;
    }
    return true;
}

void *Library::Symbol(const char *name) const
{
    if (!m_handle || !name) return nullptr;
    return dlsym(m_handle, name);
}

void Library::Free()
{
    if (m_handle) {
        dlclose(m_handle);
        // Clearing the handle lets Free run again, from Load or from the destructor, without a
        // second dlclose.
        m_handle = nullptr;
    }
}

} // namespace platform

// Run-time loading of the suite's own shared libraries, in the terms the
// programs use: they ask for "DevService.dll" or "Relayer.dll" in their
// folder and resolve exports by name. Here a library named "X.dll" is the
// shared object "libX.so" in the same folder; it is opened with every
// symbol bound at once (a missing dependency fails the load, not a later
// call) and kept private to its user (its symbols do not join the global
// namespace, so two libraries may export the same names).
#pragma once

#include <string>

namespace platform {

// The shared object that stands for a library file of the programs:
// "<folder>/X.dll" (any case of ".dll", or no extension at all) becomes
// "<folder>/libX.so"; backslashes count as folder separators. A path that
// already names a shared object (".so", ".so.N") is returned unchanged.
std::string SharedLibraryPath(const std::string &libraryFile);

// One loaded library, freed when the object goes (or by Free).
class Library {
public:
    Library() = default;
    ~Library();
    Library(const Library &) = delete;
    Library &operator=(const Library &) = delete;
    Library(Library &&other) noexcept;
    Library &operator=(Library &&other) noexcept;

    // Loads the library (mapped with SharedLibraryPath), freeing the one held
    // before. False when it cannot be loaded; LastError says why.
    bool Load(const std::string &libraryFile);
    bool IsLoaded() const { return m_handle != nullptr; }
    // The address of an export, or null (also when nothing is loaded).
    void *Symbol(const char *name) const;
    template <class Function> Function Export(const char *name) const
    {
        return reinterpret_cast<Function>(Symbol(name));
    }
    // Unloads the library; nothing happens when none is loaded.
    void Free();
    const std::string &LastError() const { return m_error; }

private:
    void *m_handle = nullptr;
    std::string m_error;
};

} // namespace platform

// The Paths service: every folder the programs use (their own folder, the
// user's application-data, documents and profile folders, the Windows and
// system folders, the runtime folder) comes from here, read from the
// environment at each call so that a test can point all of them at a
// temporary folder.
//
//   program folder       folder of /proc/self/exe (tests may override it)
//   application data     $XDG_CONFIG_HOME, else ~/.config
//   documents            $XDG_DOCUMENTS_DIR, else ~/Documents
//   profile              $HOME
//   system root          $CARDDASH_SYSTEM_ROOT, else $XDG_STATE_HOME/velmarit-system
//                        (else ~/.local/state/velmarit-system)
//   Windows folder       <system root>/Windows
//   system folder        <system root>/Windows/system32
//   runtime              $XDG_RUNTIME_DIR/velmarit, else /tmp/velmarit-<uid>
//                        when that is free or the user's own folder, else
//                        $XDG_CACHE_HOME/velmarit-runtime (else
//                        ~/.cache/velmarit-runtime): a name under /tmp that
//                        another user took must not stop the programs
#pragma once

#include <string>
#include <string_view>

namespace platform {

class Paths {
public:
    // Full path of the running program.
    static std::string ProgramPath();
    // Folder of the running program, with its trailing separator.
    static std::string ProgramFolder();
    // Replaces the running program's path (tests); an empty path restores it.
    // Returns the override that was in force (empty: none).
    static std::string OverrideProgramPath(const std::string &path);

    static std::string AppDataFolder();
    static std::string DocumentsFolder();
    static std::string ProfileFolder();
    static std::string SystemRoot();
    static std::string WindowsFolder();
    static std::string SystemFolder();
    // There are no drive letters here: the system root stands in for the root
    // of every drive, so "the drive of a path" + "\\X" becomes <system root>/X.
    static std::string DriveRoot();
    // Per-user folder that vanishes at restart (volatile registry keys, locks).
    static std::string RuntimeFolder();

    // Joins a folder and a relative path written with '/' or '\\' and
    // resolves its ".." steps lexically.
    static std::string Resolve(std::string_view folder, std::string_view relative);
    // Creates the folder and its parents; true when it exists afterwards.
    static bool EnsureFolder(const std::string &folder);
    // Creates the folder (its parents as EnsureFolder) with mode 0700; true
    // when it is then a real folder (not a link) of this user that nobody
    // else can enter: a folder of the user's own with a wider mode is
    // tightened, one of another user is refused.
    static bool EnsurePrivateFolder(const std::string &folder);
};

} // namespace platform

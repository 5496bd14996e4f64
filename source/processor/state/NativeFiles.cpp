/*
 * Implements FileHandle and the free path functions twice: over Win32 handles and UTF-16 paths,
 * and over POSIX descriptors and byte paths. The two move operations at the end are shared by
 * both. A FileHandle owns one open handle or descriptor, stored as an integer where -1 means none,
 * and closes it when destroyed or move-assigned. Callers open one through openForReading or
 * createNew, then read or write, flush and close it, checking each result. The free functions
 * answer questions about a path (regular file, on-disk spelling, device name, user folder) or
 * rename and delete entries without going through JUCE's File.
 */
#include "processor/state/NativeFiles.h"

#if JUCE_WINDOWS
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <shlobj.h>
#include <windows.h>
#else
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <algorithm>

namespace morvane::native
{
#if JUCE_WINDOWS

namespace
{
    // The path as UTF-16, alive as long as this is.
    class WidePath
    {
    public:
        // The wide pointer from get points into this String, so each WidePath must outlive the
        // call it is passed to, as the named locals below do.
        explicit WidePath (const juce::File& file) : text (file.getFullPathName()) {}
        const wchar_t* get() const { return text.toWideCharPointer(); }

    private:
        juce::String text;
    };

    // FileHandle keeps the handle as an integer; these casts convert both ways, with
    // INVALID_HANDLE_VALUE becoming -1.
    HANDLE handleOf (std::intptr_t value) { return reinterpret_cast<HANDLE> (value); }
    std::intptr_t valueOf (HANDLE handle) { return reinterpret_cast<std::intptr_t> (handle); }

    // The file type is checked first, so a pipe, console or other device fails before its
    // information is asked for.
    bool isRegular (HANDLE handle)
    {
        BY_HANDLE_FILE_INFORMATION info{};
        return GetFileType (handle) == FILE_TYPE_DISK && GetFileInformationByHandle (handle, &info) != 0 &&
               (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
    }

    // Openers let others read, write and delete the file meanwhile, so reading a preset does not
    // lock other users out of it.
    constexpr DWORD shareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
} // namespace

// A handle dropped without close() still releases the file, but the result of that close is lost.
FileHandle::~FileHandle() { close(); }

FileHandle FileHandle::openForReading (const juce::File& file)
{
    const WidePath path (file);
    return FileHandle (valueOf (
        CreateFileW (path.get(), GENERIC_READ, shareAll, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr)));
}

FileHandle FileHandle::createNew (const juce::File& file, bool& somethingWasThere)
{
    const WidePath path (file);
    // CREATE_NEW fails when anything exists at the path, which makes the existence check and the
    // creation one step; while the file is open, others may only read it.
    const auto handle =
        CreateFileW (path.get(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    // The error is read at once. It is true only when the create failed because an entry was
    // there; other failures, such as no access or no folder, report false.
    const auto error = GetLastError();
    somethingWasThere = handle == INVALID_HANDLE_VALUE && (error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS);
    return FileHandle (valueOf (handle));
}

bool FileHandle::isOpen() const { return handleOf (native) != INVALID_HANDLE_VALUE; }

std::int64_t FileHandle::regularFileSize() const
{
    LARGE_INTEGER size{};
    // A closed handle, a file that is not a regular disk file, and a failed size query all give
    // -1, in that order.
    if (!isOpen() || !isRegular (handleOf (native)) || GetFileSizeEx (handleOf (native), &size) == 0)
        return -1;
    return static_cast<std::int64_t> (size.QuadPart);
}

std::int64_t FileHandle::read (void* buffer, std::size_t size)
{
    DWORD got = 0;
    // ReadFile takes a DWORD count, so each call is capped at 1 GiB; asking for 3 GiB returns at
    // most 1 GiB, and the caller reads again.
    const auto wanted = static_cast<DWORD> (std::min<std::size_t> (size, 1u << 30));
    if (ReadFile (handleOf (native), buffer, wanted, &got, nullptr) == 0)
        return -1;
    return static_cast<std::int64_t> (got);
}

bool FileHandle::writeAll (const void* data, std::size_t size)
{
    auto* bytes = static_cast<const char*> (data);
    while (size > 0)
    {
        DWORD written = 0;
        // The same 1 GiB cap per call; the loop carries on from where the last write stopped, so 3
        // GiB take at least three calls.
        const auto chunk = static_cast<DWORD> (std::min<std::size_t> (size, 1u << 30));
        // A write that reports success but moves no bytes counts as a failure, since repeating it
        // would loop forever.
        if (WriteFile (handleOf (native), bytes, chunk, &written, nullptr) == 0 || written == 0)
            return false;
        bytes += written;
        size -= written;
    }
    return true;
}

// FlushFileBuffers needs a handle with write access, as createNew gives.
bool FileHandle::flushToDisk() { return FlushFileBuffers (handleOf (native)) != 0; }

bool FileHandle::close()
{
    if (!isOpen())
        return true;
    const auto ok = CloseHandle (handleOf (native)) != 0;
    // Marked invalid even when CloseHandle fails, so a later close or the destructor never reaches
    // this handle again.
    native = valueOf (INVALID_HANDLE_VALUE);
    return ok;
}

bool isRegularFile (const juce::File& file)
{
    // No access asked for: only what the file is. Opened, so that a link counts as what it leads to.
    const WidePath path (file);
    // CreateFileW opens a directory only with FILE_FLAG_BACKUP_SEMANTICS, so a folder gets opened
    // and is then rejected by isRegular.
    const auto handle =
        CreateFileW (path.get(), 0, shareAll, nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        return false;
    const auto regular = isRegular (handle);
    CloseHandle (handle);
    return regular;
}

bool replaceFile (const juce::File& source, const juce::File& target)
{
    const WidePath from (source), to (target);
    // MOVEFILE_WRITE_THROUGH makes the call return only once the move is on the disk.
    return MoveFileExW (from.get(), to.get(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
}

MoveResult moveWithoutReplacing (const juce::File& source, const juce::File& target)
{
    const WidePath from (source), to (target);
    // Without MOVEFILE_REPLACE_EXISTING the move fails on an existing target, and without
    // MOVEFILE_COPY_ALLOWED it fails across volumes; the error code tells which.
    if (MoveFileExW (from.get(), to.get(), MOVEFILE_WRITE_THROUGH) != 0)
        return MoveResult::moved;
    // Both existence codes become targetExists, and a different volume becomes otherVolume, so
    // that moveVerified can copy instead.
    switch (GetLastError())
    {
        case ERROR_FILE_EXISTS:
        case ERROR_ALREADY_EXISTS:
            return MoveResult::targetExists;
        case ERROR_NOT_SAME_DEVICE:
            return MoveResult::otherVolume;
        default:
            return MoveResult::failed;
    }
}

bool removeFile (const juce::File& file)
{
    const WidePath path (file);
    return DeleteFileW (path.get()) != 0;
}

juce::String nameOnDisk (const juce::File& file)
{
    // A name without wildcards finds just the entry it reaches, under the folder's own spelling.
    const WidePath path (file);
    WIN32_FIND_DATAW found{};
    const auto search = FindFirstFileW (path.get(), &found);
    if (search == INVALID_HANDLE_VALUE)
        return file.getFileName();
    FindClose (search);
    // The search also matches an entry's short 8.3 name: only an entry whose own name is this one counts.
    const juce::String name (found.cFileName);
    return sameEntry (name, file.getFileName()) ? name : file.getFileName();
}

bool sameEntry (const juce::String& a, const juce::String& b)
{
    // A length of -1 means each string ends at its terminating zero; TRUE asks for the compare
    // that ignores case.
    return CompareStringOrdinal (a.toWideCharPointer(), -1, b.toWideCharPointer(), -1, TRUE) == CSTR_EQUAL;
}

bool isDeviceName (const juce::String& fileName)
{
    // Windows looks at the part before the first dot, without the spaces that end it.
    const auto stem = fileName.upToFirstOccurrenceOf (".", false, false).trimCharactersAtEnd (" ").toUpperCase();
    // Reserved names must match the whole stem: "con.txt" and "Con . log" both give the stem
    // "CON".
    for (const auto* device : {"CON", "PRN", "AUX", "NUL", "CONIN$", "CONOUT$"})
        if (stem == device)
            return true;
    // COM and LPT count only with exactly one character after them: "LPT1" has length 4, while
    // "COM10" has length 5 and is an ordinary name.
    if (stem.length() != 4 || !(stem.startsWith ("COM") || stem.startsWith ("LPT")))
        return false;
    const auto digit = stem[3];
    // Digits 1 to 9 only, never 0, plus three further character values that Windows also counts as
    // digits.
    return (digit >= '1' && digit <= '9') || digit == 0xb9 || digit == 0xb2 || digit == 0xb3;
}

juce::File userFolder (UserFolder folder)
{
    // The call JUCE's special locations make; its path is checked here before anything is built on it.
    WCHAR path[MAX_PATH + 256] = {};
    // CSIDL_PERSONAL is the Documents folder and CSIDL_APPDATA the roaming application data; FALSE
    // means a missing folder is not created.
    const auto type = folder == UserFolder::documents ? CSIDL_PERSONAL : CSIDL_APPDATA;
    if (SHGetSpecialFolderPathW (nullptr, path, type, FALSE) == 0)
        return {};
    const juce::String text (path);
    // A drive path needs a letter, a colon and a backslash, as in "C:\Users"; a share needs two
    // leading backslashes and more after them. "Users" or "\Users" gives no folder.
    const auto onDrive = juce::CharacterFunctions::isLetter (text[0]) && text[1] == ':' && text[2] == '\\';
    const auto onShare = text.startsWith ("\\\\") && text.length() > 2;
    return onDrive || onShare ? juce::File (text) : juce::File();
}

#else

namespace
{
    const char* pathOf (const juce::File& file) { return file.getFullPathName().toRawUTF8(); }
} // namespace

FileHandle::~FileHandle() { close(); }

FileHandle FileHandle::openForReading (const juce::File& file)
{
    // O_NONBLOCK keeps open from waiting for a writer on a FIFO, O_NOCTTY keeps a terminal from
    // becoming the controlling terminal, and O_CLOEXEC keeps the descriptor out of child
    // processes.
    return FileHandle (::open (pathOf (file), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
}

FileHandle FileHandle::createNew (const juce::File& file, bool& somethingWasThere)
{
    // O_CREAT with O_EXCL fails with EEXIST when anything is at the path, a dangling symbolic link
    // included; the 0644 mode is then narrowed by the umask.
    const int fd = ::open (pathOf (file), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    somethingWasThere = fd < 0 && errno == EEXIST;
    return FileHandle (fd);
}

bool FileHandle::isOpen() const { return native >= 0; }

std::int64_t FileHandle::regularFileSize() const
{
    struct stat info
    {
    };
    // fstat looks at what was actually opened, so a path that turned into a FIFO or device after
    // an earlier check still gives -1.
    if (!isOpen() || ::fstat (static_cast<int> (native), &info) != 0 || !S_ISREG (info.st_mode))
        return -1;
    return static_cast<std::int64_t> (info.st_size);
}

std::int64_t FileHandle::read (void* buffer, std::size_t size)
{
    for (;;)
    {
        // One read call: an interruption by a signal is retried, and any other result, a short
        // count included, goes straight back to the caller.
        const auto got = ::read (static_cast<int> (native), buffer, size);
        if (got < 0 && errno == EINTR)
            continue;
        return static_cast<std::int64_t> (got);
    }
}

bool FileHandle::writeAll (const void* data, std::size_t size)
{
    auto* bytes = static_cast<const char*> (data);
    while (size > 0)
    {
        const auto written = ::write (static_cast<int> (native), bytes, size);
        if (written < 0 && errno == EINTR)
            continue;
        // Zero bytes written with no error is a failure, as retrying it would never end.
        if (written <= 0)
            return false;
        bytes += written;
        size -= static_cast<std::size_t> (written);
    }
    return true;
}

// fsync returns once the file's data and metadata have reached the storage device.
bool FileHandle::flushToDisk() { return ::fsync (static_cast<int> (native)) == 0; }

bool FileHandle::close()
{
    if (!isOpen())
        return true;
    const auto ok = ::close (static_cast<int> (native)) == 0;
    // Set to -1 even when close fails, so the destructor never closes this number a second time.
    native = -1;
    return ok;
}

bool isRegularFile (const juce::File& file)
{
    struct stat info
    {
    };
    // stat, unlike lstat, follows symbolic links, so a link to a regular file counts.
    return ::stat (pathOf (file), &info) == 0 && S_ISREG (info.st_mode);
}

bool replaceFile (const juce::File& source, const juce::File& target)
{
    // On one file system, rename replaces an existing target in a single step.
    return std::rename (pathOf (source), pathOf (target)) == 0;
}

MoveResult moveWithoutReplacing (const juce::File& source, const juce::File& target)
{
    // errno is read when the lambda runs, so it must be called right after the failing call.
    const auto failure = [] { return errno == EXDEV ? MoveResult::otherVolume : MoveResult::failed; };
#if JUCE_LINUX
    // A file that appears at target meanwhile (another instance saving) is never replaced.
    if (::renameat2 (AT_FDCWD, pathOf (source), AT_FDCWD, pathOf (target), RENAME_NOREPLACE) == 0)
        return MoveResult::moved;
    // EEXIST here is the refusal RENAME_NOREPLACE gives for an existing target.
    if (errno == EEXIST)
        return MoveResult::targetExists;
    // File systems without the flag: the look first is all there is.
    if (errno != EINVAL && errno != ENOSYS)
        return failure();
#endif
    struct stat info
    {
    };
    // lstat does not follow links, so a dangling symbolic link at target also counts as existing.
    if (::lstat (pathOf (target), &info) == 0)
        return MoveResult::targetExists;
    // failure() maps EXDEV to otherVolume, which is where moveVerified falls back to a verified
    // copy.
    return std::rename (pathOf (source), pathOf (target)) == 0 ? MoveResult::moved : failure();
}

bool removeFile (const juce::File& file) { return ::unlink (pathOf (file)) == 0; }

// Names here are compared exactly, as sameEntry below does, so the path's own name is already the
// one on disk.
juce::String nameOnDisk (const juce::File& file) { return file.getFileName(); }

bool sameEntry (const juce::String& a, const juce::String& b) { return a == b; }

bool isDeviceName (const juce::String&) { return false; }

juce::File userFolder (UserFolder folder)
{
    // JUCE builds both from HOME (or, without it, the account's home) as it stands: an empty one puts them
    // under /, a relative one under the working folder.
    const char* home = std::getenv ("HOME");
    // getpwuid is asked only when HOME is unset; an empty or relative value, such as "" or
    // "home/me", gives no folder.
    if (home == nullptr)
        if (const auto* account = ::getpwuid (::getuid()))
            home = account->pw_dir;
    if (home == nullptr || home[0] != '/')
        return {};
    return juce::File::getSpecialLocation (folder == UserFolder::documents ? juce::File::userDocumentsDirectory
                                                                           : juce::File::userApplicationDataDirectory);
}

#endif

// The moved-from handle is left at -1, so its destructor closes nothing and only this object owns
// the descriptor or HANDLE.
FileHandle::FileHandle (FileHandle&& other) noexcept : native (other.native) { other.native = -1; }

FileHandle& FileHandle::operator= (FileHandle&& other) noexcept
{
    if (this != &other)
    {
        // The current handle is closed before the other one is taken, so it is not lost; the self
        // check keeps a self-move from closing its own handle.
        close();
        native = other.native;
        other.native = -1;
    }
    return *this;
}
} // namespace morvane::native

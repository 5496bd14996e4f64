#include "processor/state/UserPresetFixture.h"

#include <gtest/gtest.h>

// The user preset store's guards that only POSIX systems can show: FIFOs, devices and symbolic links in the
// folder, a file size limit standing in for a full disk, a writer killed in the middle, a second file system.
// Windows leaves them out (the list in tests/CMakeLists.txt) and has tests of its own.
#if !JUCE_WINDOWS

#include <cerrno>
#include <csignal>
#include <cstddef>
#include <cstdlib>
#include <fcntl.h>
#include <optional>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#if JUCE_LINUX
#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#endif

using namespace morvane_test;

namespace
{
// Makes every write past the given size fail, as a full disk does, while it lives (the whole process).
class FileSizeLimit
{
public:
    explicit FileSizeLimit (rlim_t bytes)
    {
        getrlimit (RLIMIT_FSIZE, &previous);
        previousHandler = std::signal (SIGXFSZ, SIG_IGN); // a failed write instead of the end of the process
        const rlimit limit{bytes, previous.rlim_max};
        setrlimit (RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit()
    {
        setrlimit (RLIMIT_FSIZE, &previous);
        std::signal (SIGXFSZ, previousHandler);
    }

private:
    rlimit previous{};
    void (*previousHandler) (int) = nullptr;
};

// HOME set to the given text (or unset) while this lives.
class ScopedHome
{
public:
    explicit ScopedHome (const char* value)
    {
        if (const char* home = std::getenv ("HOME"))
            previous = home;
        if (value != nullptr)
            setenv ("HOME", value, 1);
        else
            unsetenv ("HOME");
    }
    ~ScopedHome()
    {
        if (previous.has_value())
            setenv ("HOME", previous->c_str(), 1);
        else
            unsetenv ("HOME");
    }
    ScopedHome (const ScopedHome&) = delete;
    ScopedHome& operator= (const ScopedHome&) = delete;

private:
    std::optional<std::string> previous;
};

#if JUCE_LINUX && defined(__x86_64__)
// From here on every fsync and fdatasync of this process fails with EIO, as when the disk cannot take the data;
// false when the system refuses the filter. For a child process only: a filter is never taken off again.
bool failEveryFlush()
{
    sock_filter filter[] = {
        BPF_STMT (BPF_LD | BPF_W | BPF_ABS, offsetof (seccomp_data, arch)),
        BPF_JUMP (BPF_JMP | BPF_JEQ | BPF_K, AUDIT_ARCH_X86_64, 1, 0),
        BPF_STMT (BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
        BPF_STMT (BPF_LD | BPF_W | BPF_ABS, offsetof (seccomp_data, nr)),
        BPF_JUMP (BPF_JMP | BPF_JEQ | BPF_K, __NR_fsync, 2, 0),
        BPF_JUMP (BPF_JMP | BPF_JEQ | BPF_K, __NR_fdatasync, 1, 0),
        BPF_STMT (BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
        BPF_STMT (BPF_RET | BPF_K, SECCOMP_RET_ERRNO | (EIO & SECCOMP_RET_DATA)),
    };
    const sock_fprog program{static_cast<unsigned short> (sizeof (filter) / sizeof (filter[0])), filter};
    return prctl (PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 && prctl (PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) == 0;
}
#endif

dev_t deviceOf (const juce::File& file)
{
    struct stat info
    {
    };
    return stat (file.getFullPathName().toRawUTF8(), &info) == 0 ? info.st_dev : 0;
}

// A new folder on another file system than the given one (a move there is a copy and a delete), removed
// when it goes; none when no such place is writable.
class FolderElsewhere
{
public:
    explicit FolderElsewhere (const juce::File& than)
    {
        for (const char* place : {"/dev/shm", "/run/shm", "/var/tmp", "/run/user"})
        {
            const juce::File candidate (place);
            if (!candidate.isDirectory() || deviceOf (candidate) == deviceOf (than))
                continue;
            auto pattern = candidate.getChildFile ("morvane-elsewhere-XXXXXX").getFullPathName().toStdString();
            if (mkdtemp (pattern.data()) != nullptr)
            {
                folder = juce::File (pattern);
                return;
            }
        }
    }
    ~FolderElsewhere() { folder.deleteRecursively(); }

    juce::File folder;
};
} // namespace

// A FIFO never returns from a read, a device never ends, a huge file takes seconds and gigabytes: only
// regular files are listed, and only small ones are read.
TEST_F (UserPresets, OnlySmallRegularFilesAreListedAndLoaded)
{
    constexpr int limit = 1024 * 1024;
    const juce::String head ("<MORVANE><PARAM id=\"droneLevel\" value=\"0.625\"/>");
    const auto atLimit = head + juce::String::repeatedString (" ", limit - head.length() - 10) + "</MORVANE>";
    ASSERT_EQ (atLimit.getNumBytesAsUTF8(), (size_t) limit);
    write (preset ("At Limit.wrellpreset"), atLimit);
    write (preset ("Over Limit.wrellpreset"), atLimit + " ");
    write (preset ("Real.wrellpreset"), presetWith (0.25f));
    const auto path = [this] (const char* name) { return preset (name).getFullPathName().toStdString(); };
    ASSERT_EQ (mkfifo (path ("Pipe.wrellpreset").c_str(), 0644), 0);
    ASSERT_EQ (symlink ("/dev/zero", path ("Zero.wrellpreset").c_str()), 0);
    ASSERT_EQ (symlink ("nowhere", path ("Dangling.wrellpreset").c_str()), 0);
    ASSERT_EQ (symlink (path ("Real.wrellpreset").c_str(), path ("Link.wrellpreset").c_str()), 0);

    MorvaneProcessor processor;
    ASSERT_EQ (processor.getUserPresetNames(), juce::StringArray ({"At Limit", "Link", "Over Limit", "Real"}));

    processor.setCurrentProgram (23);
    EXPECT_FLOAT_EQ (valueInUnits (processor, "droneLevel"), 0.625f);
    processor.setCurrentProgram (24);
    EXPECT_EQ (processor.getCurrentProgram(), 24);
    EXPECT_FLOAT_EQ (valueInUnits (processor, "droneLevel"), 0.25f);

    // Refused without a change; also what was a regular file at the scan and is something else by the load.
    ASSERT_TRUE (preset ("Real.wrellpreset").deleteFile());
    ASSERT_EQ (mkfifo (path ("Real.wrellpreset").c_str(), 0644), 0);
    ASSERT_TRUE (preset ("At Limit.wrellpreset").deleteFile());
    ASSERT_EQ (symlink ("/dev/zero", path ("At Limit.wrellpreset").c_str()), 0);
    setInUnits (processor, "droneLevel", 0.125f);
    const auto values = normalisedValues (processor);
    for (const int program : {25, 26, 24, 23})
    {
        SCOPED_TRACE (processor.getProgramName (program));
        const auto started = juce::Time::getMillisecondCounterHiRes();
        processor.setCurrentProgram (program);
        EXPECT_LT (juce::Time::getMillisecondCounterHiRes() - started, 100.0);
        EXPECT_EQ (processor.getCurrentProgram(), 24);
        EXPECT_EQ (normalisedValues (processor), values);
    }
}

// JUCE's writer reported a cut file as written when the disk filled up, and replaced the old preset with it.
TEST_F (UserPresets, SaveOntoAFullDiskFailsAndKeepsTheOldFile)
{
    MorvaneProcessor processor;
    setInUnits (processor, "droneLevel", 0.25f);
    ASSERT_TRUE (processor.saveUserPreset ("Night"));
    const auto before = preset ("Night.wrellpreset").loadFileAsString();
    ASSERT_GT (before.length(), 1000);

    setInUnits (processor, "droneLevel", 0.75f);
    {
        const FileSizeLimit full (1000);
        EXPECT_FALSE (processor.saveUserPreset ("Night"));
        EXPECT_FALSE (processor.saveUserPreset ("Dawn"));
    }
    EXPECT_EQ (preset ("Night.wrellpreset").loadFileAsString(), before);
    EXPECT_EQ (filesInPresetFolder(), juce::StringArray ("Night.wrellpreset"));
    EXPECT_EQ (processor.getUserPresetNames(), juce::StringArray ("Night"));
}

// A process that dies in the middle of a save leaves the writer's temporary file behind; it is no preset.
TEST_F (UserPresets, TemporaryFileOfADeadWriterIsNeverListed)
{
    MorvaneProcessor processor;
    ASSERT_TRUE (processor.saveUserPreset ("Night"));

    const auto child = fork();
    ASSERT_GE (child, 0);
    if (child == 0)
    {
        // The first byte written ends this process, as a crash in the middle of the write would.
        std::signal (SIGXFSZ, SIG_DFL);
        rlimit none{};
        getrlimit (RLIMIT_FSIZE, &none);
        none.rlim_cur = 0;
        setrlimit (RLIMIT_FSIZE, &none);
        processor.saveUserPreset ("Night");
        _exit (0);
    }
    int status = 0;
    ASSERT_EQ (waitpid (child, &status, 0), child);
    EXPECT_TRUE (WIFSIGNALED (status) && WTERMSIG (status) == SIGXFSZ) << status;

    EXPECT_EQ (filesInPresetFolder().size(), 2) << filesInPresetFolder().joinIntoString (", ");
    processor.scanUserPresets();
    EXPECT_EQ (processor.getUserPresetNames(), juce::StringArray ("Night"));
}

// Across file systems a move is a copy and a delete; on a full disk JUCE's copy failed to flush, reported
// success, and the legacy presets were deleted with only empty or cut copies left.
TEST_F (UserPresets, MigrationOntoAFullDiskKeepsEveryLegacyFile)
{
    const FolderElsewhere elsewhere (home.folder());
    if (elsewhere.folder == juce::File())
        GTEST_SKIP() << "no second file system to keep the documents folder on";
    ASSERT_TRUE (elsewhere.folder.getChildFile ("Documents").createDirectory());
    ASSERT_TRUE (elsewhere.folder.getChildFile ("Documents")
                     .createSymbolicLink (home.folder().getChildFile ("Documents"), false));

    const juce::StringArray names{"Ash", "Bone", "Crypt"};
    juce::StringArray texts;
    for (int i = 0; i < names.size(); ++i)
    {
        write (legacy (names[i] + ".wrellpreset"), presetWith (0.25f * (float) (i + 1)));
        texts.add (legacy (names[i] + ".wrellpreset").loadFileAsString());
    }
    ASSERT_NE (deviceOf (home.legacyFolder()), deviceOf (home.folder()));

    {
        const FileSizeLimit full (1000);
        MorvaneProcessor processor;
        EXPECT_TRUE (processor.getUserPresetNames().isEmpty());
    }
    for (int i = 0; i < names.size(); ++i)
        EXPECT_EQ (legacy (names[i] + ".wrellpreset").loadFileAsString(), texts[i]);
    EXPECT_TRUE (filesInPresetFolder().isEmpty()) << filesInPresetFolder().joinIntoString (", ");

    // With room again the next scan moves them whole and removes the emptied folders.
    MorvaneProcessor processor;
    EXPECT_EQ (processor.getUserPresetNames(), names);
    for (int i = 0; i < names.size(); ++i)
        EXPECT_EQ (preset (names[i] + ".wrellpreset").loadFileAsString(), texts[i]);
    EXPECT_FALSE (home.legacyFolder().exists());
}

// A save whose flush to the disk fails has not saved: it says so, and the old file stays whole with nothing
// beside it. Made to fail in a child process, whose fsync a seccomp filter refuses.
TEST_F (UserPresets, SaveWhoseFlushFailsKeepsTheOldFile)
{
#if JUCE_LINUX && defined(__x86_64__)
    MorvaneProcessor processor;
    setInUnits (processor, "droneLevel", 0.25f);
    ASSERT_TRUE (processor.saveUserPreset ("Night"));
    const auto before = preset ("Night.wrellpreset").loadFileAsString();

    const auto child = fork();
    ASSERT_GE (child, 0);
    if (child == 0)
    {
        if (!failEveryFlush())
            _exit (2);
        const int probe = ::open (preset ("Night.wrellpreset").getFullPathName().toRawUTF8(), O_RDONLY);
        if (probe < 0 || fsync (probe) == 0 || errno != EIO)
            _exit (3);
        ::close (probe);
        setInUnits (processor, "droneLevel", 0.75f);
        const auto night = processor.saveUserPreset ("Night");
        const auto dawn = processor.saveUserPreset ("Dawn");
        _exit (night || dawn ? 1 : 0);
    }
    int status = 0;
    ASSERT_EQ (waitpid (child, &status, 0), child);
    ASSERT_TRUE (WIFEXITED (status)) << status;
    EXPECT_NE (WEXITSTATUS (status), 2) << "the seccomp filter was refused";
    EXPECT_NE (WEXITSTATUS (status), 3) << "fsync did not fail under the filter";
    EXPECT_EQ (WEXITSTATUS (status), 0) << "a save was reported as done";

    EXPECT_EQ (preset ("Night.wrellpreset").loadFileAsString(), before);
    EXPECT_EQ (filesInPresetFolder(), juce::StringArray ("Night.wrellpreset"));
    processor.scanUserPresets();
    EXPECT_EQ (processor.getUserPresetNames(), juce::StringArray ("Night"));
#else
    GTEST_SKIP() << "the flush is refused through a seccomp filter for x86-64 Linux";
#endif
}

// With HOME empty or relative there is no preset folder: JUCE would take the path against / or the working
// folder, where the user never finds the presets again. Nothing is saved, listed or migrated then.
TEST_F (UserPresets, NoAbsoluteHomeMeansNoPresetFolder)
{
    const auto working = home.folder().getChildFile ("working");
    const auto stray = working.getChildFile ("elsewhere/.config/Kestrane/Morvane/Presets/Stray.wrellpreset");
    const auto old = working.getChildFile ("elsewhere/Documents/Kestrane Music Company/WRELL/Presets/Old.wrellpreset");
    write (stray, presetWith (0.25f));
    write (old, presetWith (0.5f));
    const WorkingDirectory inWorking (working);

    for (const char* value : {"elsewhere", "", "./elsewhere"})
    {
        SCOPED_TRACE (value);
        const ScopedHome changed (value);
        expectNoPresetFolder ("Stray");
    }
    EXPECT_EQ (entriesOf (stray.getParentDirectory()), juce::StringArray ("Stray.wrellpreset"));
    EXPECT_EQ (entriesOf (old.getParentDirectory()), juce::StringArray ("Old.wrellpreset"));
    EXPECT_EQ (entriesOf (working), juce::StringArray ("elsewhere"));
}

#endif

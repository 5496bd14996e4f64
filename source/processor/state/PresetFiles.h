#pragma once

#include <juce_core/juce_core.h>

#include <optional>

// File system steps of the preset store that JUCE's File does not give safely: paths that take a name as it
// stands, reads that never block or run away, and writes that are checked before anything is replaced or
// deleted. The platform's own calls are in NativeFiles.
namespace morvane
{
// A saved preset is about 3 KB; anything past this is not one and is never read.
constexpr juce::int64 maxPresetFileBytes = 1024 * 1024;

// The entry of that name directly inside the folder; none when the folder is none. JUCE's getChildFile takes a
// leading "~" for a home folder and "../" for the parent; here a name is only ever a name.
juce::File childFile (const juce::File& folder, const juce::String& fileName);

// A regular file, also one reached through symbolic links; no folder, FIFO, socket or device.
bool isRegularFile (const juce::File& file);

// The bytes of a regular file of at most maxBytes; nothing for anything else, without blocking on a FIFO
// and without reading more than maxBytes + 1 bytes of anything.
std::optional<juce::MemoryBlock> readRegularFile (const juce::File& file, juce::int64 maxBytes);

// Writes data to a new hidden temporary file beside target (named so that no preset pattern matches it, and
// never longer than target's name), reads it back, and only when it holds exactly the data puts it in target's place in
// one step. False leaves target as it was and no temporary file behind.
bool replaceWithVerifiedData (const juce::File& target, const juce::MemoryBlock& data);

// Moves a regular file to target, which must not exist and is never replaced. Within one volume a rename;
// across volumes a verified copy (as replaceWithVerifiedData makes) after which the source is deleted. False
// leaves the source where it was.
bool moveVerified (const juce::File& source, const juce::File& target);

// The entry a path reaches under the spelling its folder holds it by: where file names ignore case,
// ".../dark.wrellpreset" may be ".../Dark.wrellpreset". The path itself where nothing is there.
juce::File existingSpelling (const juce::File& file);
} // namespace morvane

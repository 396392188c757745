// File names and files of the console tools: log placement, the prompt-and-open loop and the
// output writer that never destroys an existing file.
#pragma once

#include <cstdio>
#include <initializer_list>
#include <string>
#include <string_view>

namespace tools {

// The folder of program_path (as started) joined with base and extension; a "/" is inserted after
// a folder that lacks one and a "." before an extension that lacks one. No folder: a bare name.
std::string LogPath(std::string_view program_path, std::string_view base, std::string_view extension);

// The forms of PromptOpen: Open returns the stream; Check only settles the name (the file is opened
// again later); Reread returns the stream of a file that is read more than once or rewritten.
enum class PromptForm { Open, Check, Reread };

// Longest file name accepted (the 260-character path buffer less its terminator).
constexpr std::size_t PATH_MAX_CHARS = 259;

// Settles a file name in `path`: if path is not empty it is tried in `mode`; on failure the console
// gets "Error! Failed to open: <path>\nTry again.\n"; then "<prompt>: " is written and one word is
// read from standard input, and the loop repeats. End of standard input at the prompt ends the
// process with exit status 1 after one line on standard error.
//
// Read modes ("r", "rb"): the file is opened (a folder does not count as opened); the open and
// reread forms return the stream, the check form closes it and returns nullptr. The check and
// reread forms refuse a pipe or socket unopened, with
// "Error! Input file cannot be read a second time: <path>\nTry again.\n".
// Write modes ("w", "wb"): nothing is truncated. The name is accepted when CanCreate(path) holds
// and it is not the same file as any of `inputs` (refused with
// "Error! Output file is the same file as input: <path>\nTry again.\n") nor as the open log
// ("Error! Output file is the program's log: <path>\nTry again.\n"). The open form returns
// OpenOutput(path, mode): a stream onto a temporary file beside the target, to be finished with
// CommitOutput. The check form returns nullptr; write the file later with OpenOutput.
FILE* PromptOpen(std::string_view prompt, std::string& path, const char* mode,
                 PromptForm form = PromptForm::Open, std::initializer_list<std::string_view> inputs = {});

// True when `a` and `b` name the same existing file (same device and inode).
bool SameFile(const std::string& a, const std::string& b);

// True when `path` could be written without truncating anything now: an existing regular file is
// writable, or a new file can be created in its folder (the folder exists and is writable). A
// symbolic link counts as the file it names; a device, pipe or /dev/stdout only has to be writable.
bool CanCreate(const std::string& path);

// Safe output: a stream onto a new temporary file in the target's folder ("w" text, "wb" binary;
// identical on this system). nullptr on failure, errno set. Nothing at `target` is touched.
// A symbolic link is followed: the file it names is replaced and the link stays. A target that is
// not a regular file (terminal, pipe, device, /dev/stdout) is opened and written in place.
FILE* OpenOutput(const std::string& target, const char* mode);

// Flushes, fsyncs and closes the stream and renames the temporary over the target, keeping an
// existing target's permissions. Returns false on any failure; the temporary is then removed and
// an existing target is left as it was.
bool CommitOutput(FILE* stream);

// Hands what has been written to the stream so far to the system's write-back now (a hint; the
// commit's fsync stays), so that the disk works while the rest is still being formed.
void StartWriteback(FILE* stream);

// Closes the stream and removes its temporary; the target is untouched.
void DiscardOutput(FILE* stream);

// Removes every temporary of an output not yet committed (also done at process exit).
void DiscardAllOutputs();

}  // namespace tools

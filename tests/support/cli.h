// Runs the ruvelo executable under test in a clean environment.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "support/process.h"

namespace testing_support {

// The executable under test: the build's own, or the one the build was
// configured to test (a Windows build's ruvelo.exe, run under Wine).
const char* RuveloBinary();

// Whether the executable under test is a Windows one. Tests of what Windows
// does not have skip there, each with one of these reasons.
bool UnderWindows();
inline constexpr const char* kNoPseudoTerminals =
    "Windows has no pseudo-terminals: its console is another device, which these tests cannot drive";
// And where Wine falls short of Windows: Wine 8 shows a program a symbolic
// link to a file as that file, with no reparse point to tell it is a link
// (a link to a folder it does show as one).
inline constexpr const char* kWineHidesFileLinks =
    "Wine shows a symbolic link to a file as the file itself, so a Windows program cannot tell it is a link";
// A Windows program under Wine gets the PATH of the prefix, not the one it
// was started with, and no program of this machine is on it.
inline constexpr const char* kWineHasNoPrograms =
    "Wine gives a Windows program the PATH of its prefix, on which no program of this machine (git) is";
// And of this machine: its shells start Windows executables only through
// Wine, never by their name.
inline constexpr const char* kShellsCannotStartWindowsPrograms =
    "the shells of this machine cannot start a Windows executable by its name";

// How the executable under test names a file of this machine, given its
// absolute path here, when it names the file in full (one it found, or
// one it was given and made whole): a Windows executable under Wine sees
// this machine's root as drive Z: and separates names with backslashes.
std::string ShownPath(const std::string& path);
// How it names the file name in dir, a folder it was given as it is (such
// as RUVELO_CONFIG_DIR): dir unchanged, then its system's separator.
std::string ShownJoin(const std::string& dir, const std::string& name);

// The invocation that runs a ruvelo executable (RuveloBinary() or a copy of
// it) with these arguments: through the program that runs it, when the
// build names one, and with what that program needs of the environment
// added to env.
Invocation RuveloInvocation(const std::string& program, std::vector<std::string> args,
                            std::map<std::string, std::string> env);

struct Ruvelo {
  std::map<std::string, std::string> env;  // added to a minimal environment
  std::string cwd;
  std::string program;  // empty: the executable under test

  Outcome operator()(std::vector<std::string> args, std::string input = "") const;
  // What operator() runs, for tests that start the process themselves.
  Invocation invocation(std::vector<std::string> args, std::string input = "") const;
};

}  // namespace testing_support

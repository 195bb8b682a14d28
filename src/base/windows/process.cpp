/*
 * Runs child programs with chosen standard streams, either collecting what one prints or feeding
 * one its input. Both ways go through startProcess, which passes on copies of just the given
 * handles and returns a process handle that the caller must close. ProgramOutput drains a pipe
 * until its writers are gone or the time is up, then judges the exit code. FeedProgram holds the
 * pipe's write end as a C descriptor beside the process handle; Wait closes the first before it
 * waits on the second, since a child that reads to the end of its input would otherwise never
 * finish.
 */
#include "base/process.h"

#include <io.h>

#include <cerrno>
#include <fcntl.h>

#include "base/fd_stream.h"
#include "base/fs.h"
#include "base/process_start.h"
#include "base/windows/command_line.h"
#include "base/windows/win32.h"

namespace base {

namespace {

std::string environmentValue(std::string_view name) { return EnvironmentValue(name).value_or(""); }

// Starts application with commandLine, its standard streams the handles
// given (each may be null), and no other handle of this process: another
// thread's pipe inherited by accident would keep that pipe open.
Result<HANDLE> startProcess(const std::string& application, const std::string& commandLine, const std::string& dir,
                            HANDLE in, HANDLE out, HANDLE err) {
  // The handles a child inherits must be inheritable; copies are, and
  // the originals stay as they were.
  std::vector<OwnedHandle> copies;
  // A handle that is absent or cannot be copied becomes null, and the child starts without that
  // stream. The copies close when startProcess returns.
  auto inheritable = [&](HANDLE h) -> HANDLE {
    HANDLE copy = nullptr;
    if (h == nullptr || h == INVALID_HANDLE_VALUE ||
        !DuplicateHandle(GetCurrentProcess(), h, GetCurrentProcess(), &copy, 0, TRUE, DUPLICATE_SAME_ACCESS)) {
      return nullptr;
    }
    copies.emplace_back(copy);
    return copy;
  };
  STARTUPINFOEXW info{};
  info.StartupInfo.cb = sizeof info;
  info.StartupInfo.dwFlags = STARTF_USESTDHANDLES;
  info.StartupInfo.hStdInput = inheritable(in);
  info.StartupInfo.hStdOutput = inheritable(out);
  info.StartupInfo.hStdError = inheritable(err);
  std::vector<HANDLE> handles;
  for (const OwnedHandle& h : copies) handles.push_back(h.get());

  SIZE_T size = 0;
  // This call is meant to fail: it only reports the size that a list of one attribute needs.
  InitializeProcThreadAttributeList(nullptr, 1, 0, &size);
  std::vector<unsigned char> attributes(size);
  info.lpAttributeList = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(attributes.data());
  if (!InitializeProcThreadAttributeList(info.lpAttributeList, 1, 0, &size)) return WindowsError(GetLastError());
  // An empty handle list is not accepted, so with no streams the attribute is left out and
  // inheritance is turned off below.
  const bool listed = handles.empty() || UpdateProcThreadAttribute(info.lpAttributeList, 0,
                                                                   PROC_THREAD_ATTRIBUTE_HANDLE_LIST, handles.data(),
                                                                   handles.size() * sizeof(HANDLE), nullptr, nullptr);
  // CreateProcessW may write to the command line, so it gets a buffer of its own.
  std::wstring line = Widen(commandLine);
  const std::wstring where = Widen(dir);
  PROCESS_INFORMATION started{};
  const BOOL ok = listed && CreateProcessW(Widen(application).c_str(), line.data(), nullptr, nullptr, !handles.empty(),
                                           EXTENDED_STARTUPINFO_PRESENT | CREATE_UNICODE_ENVIRONMENT, nullptr,
                                           dir.empty() ? nullptr : where.c_str(), &info.StartupInfo, &started);
  // Taken before the cleanup, which could overwrite it. It also covers a failed
  // UpdateProcThreadAttribute, as CreateProcessW is then not called.
  const DWORD failure = GetLastError();
  DeleteProcThreadAttributeList(info.lpAttributeList);
  if (!ok) return WindowsPathError("run", application, failure);
  CloseHandle(started.hThread);
  return started.hProcess;
}

// A pipe whose one end is inheritable as the child's stream.
struct pipeEnds {
  OwnedHandle read, write;
};

Result<pipeEnds> makePipe() {
  HANDLE r = nullptr, w = nullptr;
  // Neither end is inheritable as made; startProcess copies the one that the child needs.
  if (!CreatePipe(&r, &w, nullptr, 0)) return WindowsError(GetLastError());
  pipeEnds p;
  p.read.reset(r);
  p.write.reset(w);
  return p;
}

// Reads from NUL end at once and writes to it are dropped. A failed open gives
// INVALID_HANDLE_VALUE, which startProcess treats as no stream.
HANDLE openNul(DWORD access) {
  return CreateFileW(L"NUL", access, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
}

}  // namespace

Result<std::string> ProgramOutput(const std::vector<std::string>& args, const std::string& dir,
                                  std::chrono::milliseconds limit) {
  if (args.empty()) return New("no program to run");
  const std::optional<std::string> program =
      FindProgram(args[0], environmentValue("PATH"), environmentValue("PATHEXT"));
  if (!program) return PathError("run", args[0], ENOENT);
  Result<pipeEnds> out = makePipe();
  if (!out.ok()) return out.error();
  const OwnedHandle nothingIn(openNul(GENERIC_READ)), nothingOut(openNul(GENERIC_WRITE));
  const Result<HANDLE> started =
      startProcess(*program, QuoteCommandLine(args), dir, nothingIn.get(), out->write.get(), nothingOut.get());
  if (!started.ok()) return started.error();
  const OwnedHandle process(*started);
  // The child has its own copy by now. While this one stayed open, the peek below would never
  // report that the writers are gone.
  out->write.reset();

  // The pipe is peeked at between waits, so that a program that neither
  // writes nor ends is seen when the time is up.
  const auto deadline = std::chrono::steady_clock::now() + limit;
  std::string output;
  char buf[4096];
  while (true) {
    DWORD available = 0;
    if (!PeekNamedPipe(out->read.get(), nullptr, 0, nullptr, &available, nullptr)) break;  // every writer is gone
    if (available > 0) {
      DWORD n = 0;
      // Asking for no more than is there keeps the read from blocking: 5000 waiting bytes are
      // taken as 4096, then 904.
      if (!::ReadFile(out->read.get(), buf, std::min<DWORD>(available, sizeof buf), &n, nullptr)) break;
      output.append(buf, n);
      continue;
    }
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) {
      TerminateProcess(process.get(), 1);
      WaitForSingleObject(process.get(), INFINITE);
      return New(args[0] + " did not finish within " + std::to_string(limit.count()) + " ms");
    }
    // Waits at most 10 ms, or less near the deadline, and wakes early if the program ends.
    WaitForSingleObject(process.get(), static_cast<DWORD>(std::min<long long>(left.count(), 10)));
  }
  // A program can close its output before it exits, and the exit code is not final until then.
  WaitForSingleObject(process.get(), INFINITE);
  DWORD code = 1;
  if (!GetExitCodeProcess(process.get(), &code) || code != 0) return New(args[0] + " failed");
  return output;
}

// PAGER is a command line of the shell's; on Windows that shell is cmd,
// whose /s takes what follows /c as it is, the outer quotes aside.
Result<std::unique_ptr<FeedProgram>> FeedProgram::StartShell(const std::string& command) {
  std::string shell = environmentValue("ComSpec");
  if (shell.empty()) shell = JoinPath(environmentValue("SystemRoot"), "System32\\cmd.exe");
  Result<pipeEnds> in = makePipe();
  if (!in.ok()) return in.error();
  // The command is not quoted further, so that cmd interprets it: less -R becomes cmd /d /s /c
  // "less -R". /d skips the AutoRun commands of the registry.
  const Result<HANDLE> started = startProcess(shell, "cmd /d /s /c \"" + command + "\"", "", in->read.get(),
                                              GetStdHandle(STD_OUTPUT_HANDLE), GetStdHandle(STD_ERROR_HANDLE));
  if (!started.ok()) return started.error();
  const int input = _open_osfhandle(reinterpret_cast<intptr_t>(in->write.get()), _O_WRONLY);
  if (input < 0) {
    // The process handle is still a bare one here, so it is closed by hand; the pipe ends close
    // themselves.
    TerminateProcess(*started, 1);
    CloseHandle(*started);
    return SystemError(errno);
  }
  // The descriptor owns the handle from here on; without the release it would be closed twice.
  in->write.release();
  return std::unique_ptr<FeedProgram>(new FeedProgram(reinterpret_cast<intptr_t>(*started), input));
}

// Blocks until the program has ended, which for a pager means until the user quits it.
FeedProgram::~FeedProgram() { Wait(); }

Error FeedProgram::Write(std::string_view data) {
  // After Wait there is no input left, which is reported as a broken pipe.
  if (input_ < 0) return SystemError(EPIPE);
  return FdWriter(input_).Write(data);
}

// Both members are reset, so a second call, such as the destructor's after an explicit one, does
// nothing.
void FeedProgram::Wait() {
  if (input_ >= 0) _close(input_);
  input_ = -1;
  if (process_ != 0) {
    const auto h = reinterpret_cast<HANDLE>(process_);
    WaitForSingleObject(h, INFINITE);
    CloseHandle(h);
  }
  process_ = 0;
}

Result<std::string> ExecutablePath() {
  std::wstring path(MAX_PATH, L'\0');
  while (true) {
    const DWORD n = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (n == 0) return WindowsError(GetLastError());
    if (n < path.size()) {
      path.resize(n);
      return Narrow(path);
    }
    // When the name is cut short, the call returns the buffer's size and not the length needed, so
    // the buffer doubles: 260, 520, 1040.
    path.resize(path.size() * 2);
  }
}

}  // namespace base

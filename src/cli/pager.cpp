#include "cli/pager.h"

#include <algorithm>
#include <filesystem>

#include "base/text.h"
#include "cli/command.h"

namespace cli {
namespace {

// The screen height where the terminal does not say: the classic 24 lines.
constexpr int kDefaultRows = 24;

std::optional<std::string> lookup(const IO& io, std::string_view name) {
  if (io.LookupEnv) return io.LookupEnv(name);
  std::string value = io.Getenv(name);
  if (value.empty()) return std::nullopt;
  return value;
}

// Whether an executable of this name is in one of PATH's directories.
bool onPath(const IO& io, std::string_view name) {
  for (const std::string& dir : base::Split(io.Getenv("PATH"), ":")) {
    if (dir.empty()) continue;
    std::error_code ec;
    const auto status = std::filesystem::status(std::filesystem::path(dir) / name, ec);
    if (!ec && std::filesystem::is_regular_file(status) &&
        (status.permissions() & std::filesystem::perms::others_exec) != std::filesystem::perms::none) {
      return true;
    }
  }
  return false;
}

size_t screenLines(const IO& io) {
  int rows = io.StdoutSize ? io.StdoutSize().rows : 0;
  if (rows <= 0) rows = std::atoi(io.Getenv("LINES").c_str());
  return static_cast<size_t>(rows > 0 ? rows : kDefaultRows);
}

}  // namespace

std::string pagerCommand(const IO& io, const Command& cmd) {
  if (!io.StdoutIsTTY || cmd.noPager || cmd.hidden || !io.StartPager) return "";
  for (const std::string_view variable : {"RUVELO_PAGER", "PAGER"}) {
    if (const std::optional<std::string> set = lookup(io, variable)) {
      const std::string command(base::TrimSpace(*set));
      return command == "cat" ? "" : command;
    }
  }
  return onPath(io, "less") ? "less -FRX" : "";
}

pagingWriter::pagingWriter(const IO& io, std::string command)
    : out_(*io.Stdout), start_(io.StartPager), command_(std::move(command)), screenLines_(screenLines(io)) {}

base::Error pagingWriter::Write(std::string_view data) {
  if (pager_) {
    (void)pager_->Write(data);  // a pager that quit takes no more, and that is no error
    return base::Error();
  }
  if (decided_) return out_.Write(data);
  held_.append(data);
  lines_ += static_cast<size_t>(std::count(data.begin(), data.end(), '\n'));
  // The line after the output holds the shell's prompt.
  if (lines_ < screenLines_) return base::Error();
  decided_ = true;
  if (auto pager = start_(command_); pager.ok()) {
    pager_ = std::move(*pager);
    (void)pager_->Write(std::exchange(held_, {}));
    return base::Error();
  }
  return out_.Write(std::exchange(held_, {}));
}

base::Error pagingWriter::finish() {
  pager_.reset();
  return out_.Write(std::exchange(held_, {}));
}

}  // namespace cli

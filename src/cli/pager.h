// Output longer than the screen goes through a pager when standard output
// is a terminal, as people expect of git and gh: RUVELO_PAGER, else PAGER,
// else `less -FRX` where less is installed.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "base/io.h"
#include "cli/io.h"
#include "cli/render/table.h"

namespace cli {

struct Command;

// The pager's command line for this command, or empty for none: none for
// commands that stream or talk with the user, nor off a terminal. An empty
// RUVELO_PAGER or PAGER, or "cat", turns paging off.
std::string pagerCommand(const IO& io, const Command& cmd);

// Holds back what is written until it is longer than the screen, then
// starts the pager and sends everything through it; a pager that cannot be
// started, or quits early, takes the rest silently.
class pagingWriter final : public base::Writer {
 public:
  // Writes to io's standard output as it is now.
  pagingWriter(const IO& io, std::string command);
  base::Error Write(std::string_view data) override;
  // Writes what was held back, or ends the pager's input and waits for it
  // to quit.
  base::Error finish();

 private:
  base::Writer& out_;
  std::function<base::Result<std::unique_ptr<base::Writer>>(const std::string&)> start_;
  std::string command_;
  size_t screenLines_;
  std::string held_;
  size_t lines_ = 0;
  bool decided_ = false;  // the output was long enough to choose
  std::unique_ptr<base::Writer> pager_;
};

// Standard output at a terminal, telling the tables written to it the
// terminal's width so that they fit.
class terminalWriter final : public base::Writer, public render::TerminalWidth {
 public:
  terminalWriter(base::Writer& out, size_t columns) : out_(out), columns_(columns) {}
  base::Error Write(std::string_view data) override { return out_.Write(data); }
  size_t Columns() const override { return columns_; }

 private:
  base::Writer& out_;
  size_t columns_;
};

}  // namespace cli

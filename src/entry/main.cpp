// ruvelo: the command-line client of the Ruvelo service.
#include <string>
#include <vector>

#include "base/console.h"
#include "base/context.h"
#include "base/fs.h"
#include "base/process_start.h"
#include "base/signals.h"
#include "cli/app.h"
#include "entry/process_io.h"

int main(int argc, char** argv) {
  // The first interrupt or termination request cancels the command's
  // context, so what it waits for ends through the ordinary error path; a
  // second one, a hang-up or a quit ends the process at once, without the
  // temporary files of writes in progress.
  const base::Context ctx = base::Context().WithFlag(base::NotifyInterrupts());

  const base::Result<std::string> cwd = base::WorkingDirectory();
  if (!cwd.ok()) {
    (void)base::StandardError().Write("ruvelo: " + cwd.error().Message() + "\n");
    return 1;
  }
  const std::vector<std::string> args = base::CommandLineArguments(argc, argv);
  const int code = cli::Run(ctx, args, entry::processIO(*cwd, ctx));
  base::StopNotifyingInterrupts();
  return code;
}

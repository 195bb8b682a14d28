#include "cli/update_check.h"

#include "buildinfo/buildinfo.h"
#include "cli/app.h"
#include "cli/config/resolve.h"
#include "cli/update/release.h"
#include "cli/update/state.h"
#include "cli/update/version.h"

namespace cli {
namespace {

constexpr auto kCheckInterval = std::chrono::hours(24);
// How long a command may be kept waiting for the notice, counted from the
// start of the check.
constexpr auto kCheckTimeLimit = std::chrono::seconds(2);

bool wanted(const App& app, const Command& cmd) {
  return app.io.StderrIsTTY && !cmd.hidden && cmd.name != "mcp" && cmd.name != "update" && app.io.Getenv("CI").empty() &&
         !config::Truthy(app.io.Getenv("RUVELO_NO_UPDATE_CHECK"));
}

// Whether the last successful check is a day old, or lies in the future
// because the clock was set back since.
bool due(const std::string& stateFile) {
  const auto age = base::WallClock::now() - update::LoadState(stateFile).checkedAt;
  return age >= kCheckInterval || age < std::chrono::seconds(0);
}

// Fetches the latest release and records it in the state file; the notice
// when it is newer than current, else "". A failed fetch leaves the state
// as it was, so the next command tries again. What the Debian package
// installed, `ruvelo update` refuses to replace: the package manager
// updates it.
std::string fetchNotice(const update::Client& releases, const base::Context& ctx, const std::string& current,
                        const std::string& stateFile) {
  const base::Result<update::Release> latest = releases.Latest(ctx);
  if (!latest.ok()) return "";
  (void)update::SaveState(stateFile, base::WallClock::now(), latest->Version);
  if (update::Compare(latest->Version, current) <= 0) return "";
  return "ruvelo: " + latest->Version + " is available (you have " + current + "); " +
         (buildinfo::InstalledByPackage() ? "update it with your package manager" : "run `ruvelo update`");
}

}  // namespace

std::unique_ptr<updateCheck> startUpdateCheck(const base::Context& ctx, App& app, const Command& cmd) {
  if (!wanted(app, cmd)) return nullptr;
  // Without a release site there is nobody to ask, and without a key
  // nothing that could be installed.
  base::Result<update::Client> releases = app.updateClient(buildinfo::ReleaseSite(), buildinfo::ReleaseKeys());
  if (!releases.ok()) return nullptr;
  std::string current = buildinfo::String();
  std::string stateFile = app.updateStateFile();
  if (!update::Valid(current) || stateFile.empty() || !due(stateFile)) return nullptr;

  auto check = std::make_unique<updateCheck>();
  check->deadline = base::Clock::now() + kCheckTimeLimit;
  std::promise<std::string> done;
  check->done = done.get_future();
  check->fetch =
      std::thread([releases = std::move(*releases), ctx = ctx.WithDeadline(check->deadline),
                   current = std::move(current), stateFile = std::move(stateFile), done = std::move(done)]() mutable {
        done.set_value(fetchNotice(releases, ctx, current, stateFile));
      });
  return check;
}

void finish(updateCheck* check, App& app) {
  if (check == nullptr || check->done.wait_until(check->deadline) != std::future_status::ready) return;
  // The fetch has ended; its thread only has to wind down, which it must
  // do before the process exits so that what it holds is released.
  check->fetch.join();
  const std::string notice = check->done.get();
  if (!notice.empty()) (void)app.io.Stderr->Write(notice + "\n");
}

}  // namespace cli

/*
 * Replaces the running ruvelo with a release, or only reports whether one is available.
 * updateCommand collects the facts about the build and runUpdate works through them in a fixed
 * order: a client with trusted keys and a site, the release lookup, the report for --check,
 * refusals that depend on how the build was installed, the version and server checks, then signed
 * checksums, download and replacement. The App methods supply the client, the executable's path,
 * the state file and the server check. The executable is left alone until every earlier step has
 * passed.
 */
#include "cli/commands/update.h"

#include <cerrno>
#include <filesystem>

#include "base/fs.h"
#include "buildinfo/buildinfo.h"
#include "cli/app.h"
#include "cli/args.h"
#include "cli/classify.h"
#include "cli/config/user.h"
#include "cli/errors.h"
#include "cli/groups.h"
#include "cli/output/record.h"
#include "cli/update/release.h"
#include "cli/update/replace.h"
#include "cli/update/state.h"
#include "cli/update/version.h"
#include "json/record_values.h"

namespace cli {
namespace {

// Everything an update does, downloads included, ends within this time.
constexpr auto kUpdateTimeLimit = std::chrono::seconds(300);

// The JSON form of a --check report. The names in Fields are what readers of the JSON output see,
// so renaming one changes that output.
struct checkView {
  std::string Current;
  std::string Latest;
  bool UpdateAvailable = false;

  static constexpr auto Fields() {
    return json::fields(json::field("current", &checkView::Current), json::field("latest", &checkView::Latest),
                        json::field("update_available", &checkView::UpdateAvailable));
  }
};

// The JSON form of a finished update: Previous is the build that ran the update, Version the
// release now installed, Path the file that was replaced.
struct updatedView {
  std::string Previous;
  std::string Version;
  std::string Path;

  static constexpr auto Fields() {
    return json::fields(json::field("previous", &updatedView::Previous), json::field("version", &updatedView::Version),
                        json::field("path", &updatedView::Path));
  }
};

// "12.3 MiB".
std::string mebibytes(size_t bytes) {
  // Counts whole tenths in integers, so the value is cut off, not rounded: 12,900,000 bytes give
  // 123 tenths, "12.3 MiB", and anything below 104,858 bytes shows as "0.0 MiB".
  const size_t tenths = bytes * 10 / (1 << 20);
  return std::to_string(tenths / 10) + "." + std::to_string(tenths % 10) + " MiB";
}

// The download's progress on one line of a terminal, rewritten in place as
// bytes arrive; nothing at all on anything else.
class progressLine {
 public:
  // Keeps a reference to the writer, which must outlive this object.
  progressLine(base::Writer& w, bool terminal, std::string version)
      : w_(w), terminal_(terminal), version_(std::move(version)) {}

  void show(size_t received, size_t total) {
    if (!terminal_ || (received == 0 && total == 0)) return;
    std::string line = "ruvelo: downloading " + version_ + ": " + mebibytes(received);
    // A total of 0 leaves out the size and percentage, which also keeps the division from dividing
    // by zero. 512 of 2048 bytes gives 25%.
    if (total > 0) line += " of " + mebibytes(total) + " (" + std::to_string(received * 100 / total) + "%)";
    // Amounts are cut to tenths, so many calls in a row produce the same text; those are dropped
    // instead of redrawing the line.
    if (line == last_) return;
    last_ = line;
    (void)w_.Write("\r" + line + "\x1b[K");  // the rest of a longer earlier line goes
  }

  // Ends the line, so what follows starts on its own.
  void end() {
    // An empty last_ means no line was drawn, so nothing is written off a terminal. Clearing it
    // makes a second call do nothing.
    if (!last_.empty()) (void)w_.Write("\n");
    last_.clear();
  }

 private:
  base::Writer& w_;
  bool terminal_;
  std::string version_;
  std::string last_;
};

// A requested version counts as available whenever it differs from the installed one, older
// versions included; the latest one must be strictly newer. With v1.2.0 installed, asking for
// v1.1.0 reports "yes", while a latest release of v1.1.0 reports "no".
base::Error emitCheck(App& app, const runningBuild& self, const update::Release& rel, bool requested) {
  const bool available = requested ? rel.Version != self.version : update::Compare(rel.Version, self.version) > 0;
  const checkView view{self.version, rel.Version, available};
  // The text label changes between "Requested" and "Latest", but the JSON key is "latest" in both
  // cases.
  return output::Record(*app.io.Stdout, app.format, "Update",
                        {{"Installed", self.version},
                         {requested ? "Requested" : "Latest", rel.Version},
                         {"Update available", yesNo(available)}},
                        json::Encode(view));
}

base::Error fromSourceError(const std::string& version) {
  return usageError(
      "this ruvelo was built from a source release and installed with `cmake --install` or by a package manager; "
      "update it the same way, e.g. build the ruvelo " +
      version + " source release and run `cmake --install build` in it");
}

// The Debian package of a release: "ruvelo_1.3.0~rc.1_amd64.deb" for
// v1.3.0-rc.1 (a "~" sorts a pre-release before its release in Debian's
// version order, as "-" does in ours).
std::string debianPackageFile(const std::string& version) {
  // Drops the leading "v". The version must not be empty, since substr(1) throws on an empty
  // string.
  std::string debianVersion = version.substr(1);
  // Only the first dash becomes "~"; a version without one stays as it is.
  if (const size_t dash = debianVersion.find('-'); dash != std::string::npos) debianVersion[dash] = '~';
  // Debian calls 32-bit x86 "i386"; other architecture names go into the file name unchanged.
  const std::string_view arch = buildinfo::Arch() == "386" ? "i386" : buildinfo::Arch();
  return "ruvelo_" + debianVersion + "_" + std::string(arch) + ".deb";
}

// The "./" in the advice matters: apt takes a name with a path as a local file, and a bare name as
// a package to look up.
base::Error fromPackageError(const std::string& version) {
  const std::string file = debianPackageFile(version);
  return usageError("this ruvelo was installed by its Debian package; update it with the package manager, e.g. "
                    "download " + file + " from the release site and run `sudo apt install ./" + file + "`");
}

// Swaps the new executable in, saying what to do when the directory is
// not writable. Windows keeps a running executable from being replaced or
// removed, so there the copy the last update moved aside cannot go while a
// ruvelo started before that update (a long-lived MCP server) still runs
// from it.
base::Error install(const std::string& path, const std::string& bytes) {
  base::Error e = update::Replace(path, bytes);
  if (!e) return e;
  // Only the two permission errors get advice on rights; other failures fall through to the plain
  // message at the end.
  if (base::IsOSError(e, EACCES) || base::IsOSError(e, EPERM)) {
    const bool windows = buildinfo::OS() == "windows";
    // runUpdate calls CleanupOld before install, so a .old file still present here is one that
    // could not be removed. That points to a running process rather than to missing rights.
    if (windows && base::EntryExists(path + ".old")) {
      return base::Wrap(e, "cannot replace " + path + ": " + e.Message() + "; " + path +
                               ".old, left by the last update, is in use while a ruvelo started before that update "
                               "still runs: end it and update again");
    }
    return base::Wrap(e, "cannot replace " + path + ": " + e.Message() +
                             "; run the update with the rights to write there (" +
                             (windows ? "e.g. from a terminal run as administrator" : "e.g. sudo") +
                             "), or reinstall ruvelo into a directory you own");
  }
  return base::Wrap(e, "replace " + path + ": " + e.Message());
}

// An Executable callback in io takes precedence. Without one the path comes from the
// /proc/self/exe link, and where that cannot be read the system error is returned.
base::Result<std::string> runningExecutable(const IO& io) {
  if (io.Executable) return io.Executable();
  std::error_code ec;
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) return base::SystemError(ec.value());
  return self.string();
}

}  // namespace

base::Error runUpdate(const base::Context& parent, App& app, const Args& args, const updateOptions& o,
                      const runningBuild& self) {
  if (args.size() > 1) return usageError("update takes at most one argument, the version");
  const bool requested = args.size() == 1;
  // Checked before a client is made, so a malformed version costs no request.
  if (requested && !update::Valid(args[0])) return usageErr(update::NotAReleaseVersion(args[0]));

  base::Result<update::Client> releases = app.updateClient(self.releaseSite, self.releaseKeys);
  if (!releases.ok()) return releases.error();
  // One deadline covers the lookup, the server check, the checksums and the download, because they
  // all receive this ctx. The replacement itself does not take it.
  const base::Context ctx = parent.WithTimeout(kUpdateTimeLimit);
  const base::Result<update::Release> rel = requested ? releases->Release(ctx, args[0]) : releases->Latest(ctx);
  if (!rel.ok()) return rel.error();
  // Stands before the refusals below so that --check also works for source, packaged and
  // development builds.
  if (o.check) return emitCheck(app, self, *rel, requested);

  // These two refusals come before o.force is looked at, so --force does not override them.
  if (self.fromSource) return fromSourceError(rel->Version);
  if (self.fromPackage) return fromPackageError(rel->Version);
  // A development version is not a valid release version, so "newer than this" cannot be decided
  // and the user has to name the target. Naming one skips this test.
  if (!requested && !update::Valid(self.version)) {
    return usageError("this is a development build (" + self.version +
                      "); pass the version to install, e.g. `ruvelo update " + rel->Version + "`");
  }
  if (!o.force) {
    // The same version stops here whether requested or not, but an older one stops only when it is
    // merely the latest. With v1.2.0 installed, `update v1.1.0` goes on and downgrades.
    if (rel->Version == self.version || (!requested && update::Compare(rel->Version, self.version) < 0)) {
      return app.io.Stderr->Write("ruvelo " + self.version + " is up to date\n");
    }
    if (base::Error e = app.checkServerSupports(ctx, *rel)) return e;
  }

  const base::Result<std::string> path = app.executable();
  if (!path.ok()) return base::Wrap(path.error(), "locate the running ruvelo: " + path.error().Message());
  // Has to run before install, which reads a remaining .old file as a sign that the file is in
  // use.
  update::CleanupOld(*path);

  const base::Result<update::SignedSums> sums = releases->Sums(ctx, rel->Version);
  if (!sums.ok()) return sums.error();
  // Goes to stderr so that stdout carries only the final record. A failed write ends the update
  // before the download starts.
  if (base::Error e = app.io.Stderr->Write("ruvelo: " + rel->Version + " is signed by release key " +
                                           sums->signer.fingerprint + "\n")) {
    return e;
  }
  progressLine progress(*app.io.Stderr, app.io.StderrIsTTY, rel->Version);
  // The callback refers to the local progress object, so Download must be called while that object
  // is alive.
  releases->Progress = [&](size_t received, size_t total) { progress.show(received, total); };
  const base::Result<std::string> exe =
      releases->Download(ctx, rel->Version, *sums, buildinfo::OS(), buildinfo::Arch());
  // Ends the progress line before the result is examined, so an error message does not land on the
  // same line.
  progress.end();
  if (!exe.ok()) return exe.error();
  if (base::Error e = install(*path, *exe)) return e;

  // The new executable is already in place, so a failure to save the state is ignored instead of
  // failing the update. An empty path means there is no user directory to write to.
  if (const std::string state = app.updateStateFile(); !state.empty()) {
    (void)update::SaveState(state, base::WallClock::now(), rel->Version);
  }
  const updatedView view{self.version, rel->Version, *path};
  return output::Record(*app.io.Stdout, app.format, "Updated",
                        {{"Previous", view.Previous}, {"Installed", view.Version}, {"Path", view.Path}},
                        json::Encode(view));
}

base::Result<update::Client> App::updateClient(std::string_view builtInSite,
                                              const std::vector<std::string>& trustedKeys) const {
  // Whoever can write to a release site could ship anything through its
  // checksum list, so a build that cannot check the makers' signature
  // takes nothing from any site, RUVELO_RELEASES_URL's included.
  if (trustedKeys.empty()) {
    return usageError(
        "this build of ruvelo trusts no release signing key, so it cannot tell a release its makers signed from any "
        "other: build ruvelo with -DRUVELO_RELEASE_KEYS naming their public keys; a ruvelo installed by a package "
        "manager is updated with the package manager");
  }
  std::vector<update::PublicKey> keys;
  for (const std::string& text : trustedKeys) {
    // Every configured key has to parse: one unreadable key fails the whole call, even when others
    // are good.
    base::Result<update::PublicKey> key = update::ParsePublicKey(text);
    if (!key.ok()) {
      return usageError("this build of ruvelo trusts a release signing key it cannot read (" + key.error().Message() +
                        "); rebuild it with -DRUVELO_RELEASE_KEYS naming the makers' public keys");
    }
    keys.push_back(std::move(*key));
  }
  // The environment variable wins over the site built in, and an empty value counts as unset.
  std::string site = io.Getenv("RUVELO_RELEASES_URL");
  if (!site.empty()) {
    if (base::Error e = update::CheckSite(site)) return usageErr(base::Wrap(e, "RUVELO_RELEASES_URL " + e.Message()));
  } else if (builtInSite.empty()) {
    return usageError(
        "this build of ruvelo names no release site to update from: set RUVELO_RELEASES_URL=https://... to name one "
        "for a single run, or build ruvelo with -DRUVELO_RELEASE_SITE=https://...; a ruvelo installed by a package "
        "manager is updated with the package manager");
  } else {
    site = builtInSite;
  }
  return update::Client{.Base = std::move(site), .UserAgent = userAgent(), .Keys = std::move(keys)};
}

// Resolves symbolic links so that the update replaces the real file and not a link pointing to it.
// When resolving fails, the unresolved path is used.
base::Result<std::string> App::executable() const {
  base::Result<std::string> path = runningExecutable(io);
  if (!path.ok()) return path;
  std::error_code ec;
  const std::filesystem::path resolved = std::filesystem::canonical(*path, ec);
  return ec ? *path : resolved.string();
}

std::string App::updateStateFile() const {
  const base::Result<std::string> dir = config::UserDir(io.Getenv);
  return dir.ok() ? base::JoinPath(*dir, "update-check.json") : "";
}

// Blocks only on a known mismatch. With no server configured, no client, or no answer to the
// version query the update goes ahead. A release needing level 5 is refused by a server at 4 and
// accepted by one at 5.
base::Error App::checkServerSupports(const base::Context& ctx, const update::Release& release) {
  if (settings.Server.empty()) return base::Error();
  const base::Result<client::Client> c = newClient(false);
  if (!c.ok()) return base::Error();
  const base::Result<client::ServerVersion> server = c->Version(ctx);
  if (!server.ok() || server->APILevel >= release.APILevel) return base::Error();
  return exitErr(1, base::New("ruvelo " + release.Version + " needs API level " + std::to_string(release.APILevel) +
                              ", but the server at " + c->Server() + " implements " + std::to_string(server->APILevel) +
                              "; upgrade the server first, or pass --force"));
}

Command updateCommand() {
  auto o = std::make_shared<updateOptions>();
  return Command{
      .name = "update",
      .args = "[VERSION]",
      .summary = "update ruvelo to the newest release, or to VERSION; --check only reports",
      .noPager = true,
      .flags =
          [o](FlagSet& fs) {
            fs.Bool("check", &o->check, "only report whether a newer release exists");
            fs.Bool("force", &o->force,
                    "reinstall the same version, or install one the configured server does not support");
          },
      .run =
          [o](const base::Context& ctx, App& app, const Args& args) {
            // The fields are positional and two neighbours are both bool, so swapping them would
            // still compile and give the wrong refusal.
            return runUpdate(ctx, app, args, *o,
                             runningBuild{buildinfo::String(), buildinfo::InstalledFromSource(),
                                          buildinfo::InstalledByPackage(), std::string(buildinfo::ReleaseSite()),
                                          buildinfo::ReleaseKeys()});
          },
  };
}

}  // namespace cli

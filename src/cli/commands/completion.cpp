/*
 * Provides the two halves of shell completion: a public command that prints a script for bash, zsh
 * or fish, and a hidden one that prints product names for a single source. The hidden command
 * looks in a cache file first and asks the service only when that gives no list, then filters and
 * stores the answer. Failures there end silently with success, so that pressing Tab never puts an
 * error at the prompt.
 */
#include <chrono>

#include "base/text.h"
#include "cli/app.h"
#include "cli/completion_cache.h"
#include "cli/errors.h"
#include "cli/groups.h"
#include "cli/ops/completion_words.h"
#include "cli/ops/session.h"
#include "docs/completion.h"

namespace cli {
namespace {

// The time one press of Tab may wait for the service.
constexpr std::chrono::seconds kCompletionTimeLimit{1};

// A word that would move the cursor or split into two lines at the
// shell's prompt is not offered.
bool offerable(std::string_view word) {
  for (const char c : word) {
    // The cast matters where char is signed: a UTF-8 byte such as 0xC3 would compare as -61, fall
    // below 0x20 and wrongly rule out accented names.
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) return false;
  }
  // An empty word would come out as a blank line in a list that has one name a line.
  return !word.empty();
}

}  // namespace

Command completionCommand() {
  return Command{
      .name = "completion",
      .args = "bash|zsh|fish",
      .summary = "print the shell completion script, e.g. `source <(ruvelo completion bash)`",
      .noPager = true,
      .run = [](const base::Context&, App& app, const Args& args) -> base::Error {
        const std::string shell = args.size() == 1 ? args[0] : "";
        // A missing, extra or unknown operand leaves this pointer null, so one check below covers
        // all three cases.
        std::string (*script)(const docs::Tree&) = shell == "bash"   ? docs::BashCompletion
                                                   : shell == "zsh"  ? docs::ZshCompletion
                                                   : shell == "fish" ? docs::FishCompletion
                                                                     : nullptr;
        if (script == nullptr) return usageError("usage: ruvelo completion bash|zsh|fish");
        return app.io.Stdout->Write(script(docs::Describe()));
      },
      .details = [] {
        return std::string(
            "Turn completion on for the current shell, or add the line to its start-up file:\n"
            "  bash (~/.bashrc):                    source <(ruvelo completion bash)\n"
            "  zsh (~/.zshrc, after compinit):      source <(ruvelo completion zsh)\n"
            "  fish (~/.config/fish/config.fish):   ruvelo completion fish | source\n"
            "The Debian package installs the three scripts where each shell finds them.\n");
      },
  };
}

Command completeCommand() {
  return Command{
      .name = "__complete",
      .args = "<source>",
      .summary = "print names from the product for shell completion, one a line",
      .hidden = true,
      .run = [](const base::Context& ctx, App& app, const Args& args) -> base::Error {
        // Without a server, a login or an answer there is simply nothing to
        // offer: the shell shows no error at the prompt.
        if (args.size() != 1) return base::Error();
        // Has to be set before the session is opened, so that the flag already stands while that
        // happens.
        app.warnedTokenDestination = true;
        auto s = app.session();
        if (!s.ok()) return base::Error();
        // Server, product and source together pick the file, so names of one product are not
        // offered for another. The product ID comes from the session, which is why one is opened
        // even when the cache can answer.
        const std::string cache = completionCacheFile(app.io.Getenv, app.settings.Server, (*s)->ProductID, args[0]);
        std::optional<std::vector<std::string>> words;
        if (!cache.empty()) words = readFreshWords(cache, kCompletionCacheAge);
        // Tests for a missing list, not an empty one: a cached list without words is a valid
        // answer and causes no new request.
        if (!words) {
          auto fetched = ops::CompletionWords(ctx.WithTimeout(kCompletionTimeLimit), **s, args[0]);
          // Returning here leaves the cache as it was, so a timeout is not remembered as an empty
          // list.
          if (!fetched.ok()) return base::Error();
          words.emplace();
          for (std::string& w : *fetched) {
            // Filtering happens before storing, which is why words read from the cache are printed
            // without another check.
            if (offerable(w)) words->push_back(std::move(w));
          }
          if (!cache.empty()) storeWords(cache, *words);
        }
        std::string out;
        for (const std::string& w : *words) out += w + "\n";
        (void)app.io.Stdout->Write(out);
        return base::Error();
      },
  };
}

}  // namespace cli

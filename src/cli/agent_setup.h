// Preparing a repository for AI coding agents: the MCP server registered in
// .mcp.json and the agent guide in CLAUDE.md or AGENTS.md. Both files are
// changed through config::UpdateRepositoryFile: under a lock, replaced
// whole, never through a link that leads out of the repository.
#pragma once

#include <string>

#include "base/result.h"
#include "json/record.h"

namespace cli {

inline constexpr const char* kAgentGuideMarker = "<!-- ruvelo:agent-guide -->";

// A file that set-up looked after and what happened to it.
struct agentFile {
  std::string File;
  std::string State;

  static constexpr auto Fields() {
    return json::fields(json::field("file", &agentFile::File), json::field("state", &agentFile::State));
  }
};

// Registers the read-only MCP server as "ruvelo" in dir/.mcp.json, keeping
// every other key and server: "created", "updated", or "kept" when an entry
// is there and force is false (the file is then not written).
base::Result<agentFile> writeMCPConfig(const std::string& dir, bool force);

// Appends the marker and the guide to dir/CLAUDE.md when that exists, else
// to dir/AGENTS.md: "created", "appended", or "kept" when the file already
// holds the marker (a guide there is never replaced).
base::Result<agentFile> appendAgentGuide(const std::string& dir);

}  // namespace cli

// Preparing a repository for AI coding agents: the MCP server registered in
// the file of each agent host (.mcp.json, .vscode/mcp.json, ...) and the
// agent guide in CLAUDE.md or AGENTS.md. The files are changed through
// config::UpdateRepositoryFile: under a lock, replaced whole, never through
// a link that leads out of the repository.
#pragma once

#include <string>
#include <string_view>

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

// An agent host and the file of the repository in which it finds its MCP
// servers.
struct agentHost {
  std::string_view name;     // as --host names it
  std::string_view label;    // in what init prints
  std::string_view folder;   // the host's folder: set up by default where it exists; "" always
  std::string_view file;     // its name in the folder (at the repository root without one)
  std::string_view servers;  // the key of the object of server entries
  bool typed;                // entries name their transport ("type": "stdio")
};

// Every host that init --agents sets up, the one of .mcp.json first.
inline constexpr agentHost kAgentHosts[] = {
    {"claude", "MCP", "", ".mcp.json", "mcpServers", false},
    {"vscode", "VS Code", ".vscode", "mcp.json", "servers", true},
    {"cursor", "Cursor", ".cursor", "mcp.json", "mcpServers", false},
    {"gemini", "Gemini CLI", ".gemini", "settings.json", "mcpServers", false},
};

// Registers the read-only MCP server as "ruvelo" in the host's file below
// dir, keeping every other key and server: "created", "updated", or "kept"
// when an entry is there and force is false (the file is then not
// written).
base::Result<agentFile> writeMCPConfig(const std::string& dir, const agentHost& host, bool force);

// Appends the marker and the guide to dir/CLAUDE.md when that exists, else
// to dir/AGENTS.md: "created", "appended", or "kept" when the file already
// holds the marker (a guide there is never replaced).
base::Result<agentFile> appendAgentGuide(const std::string& dir);

}  // namespace cli

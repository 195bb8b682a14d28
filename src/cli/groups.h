// Builders of the top-level commands, one per command or group; each lives
// in the file of its command under commands/.
#pragma once

#include <string>

#include "cli/command.h"

namespace cli {

Command versionCommand();
Command updateCommand();
Command loginCommand();
Command logoutCommand();
Command whoamiCommand();
Command initCommand();
Command apiCommand();
Command contextCommand();
// req and task: the same subcommands; task fixes the kind to "task".
Command requirementGroup(const std::string& name, const std::string& summary, const std::string& kind);
Command constraintGroup();
Command docGroup();
Command componentGroup();
Command capabilityGroup();
Command defectGroup();
Command testGroup();
Command campaignGroup();
Command productGroup();
Command commentGroup();
Command utestCommand();
Command exportCommand();
Command agentGuideCommand();
Command mcpCommand();
Command completionCommand();
// The hidden command behind the completion scripts' names from the product.
Command completeCommand();

}  // namespace cli

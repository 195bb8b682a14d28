#include "cli/command.h"
#include "cli/errors.h"
#include "cli/groups.h"

namespace cli {

std::vector<Command> commands() {
  std::vector<Command> list;
  list.reserve(25);
  list.push_back(versionCommand());
  list.push_back(updateCommand());
  list.push_back(loginCommand());
  list.push_back(logoutCommand());
  list.push_back(whoamiCommand());
  list.push_back(initCommand());
  list.push_back(apiCommand());
  list.push_back(contextCommand());
  list.push_back(requirementGroup("req", "requirements and tasks", ""));
  list.push_back(requirementGroup("task", "tasks (shorthand for `req … --kind task`)", "task"));
  list.push_back(constraintGroup());
  list.push_back(docGroup());
  list.push_back(componentGroup());
  list.push_back(capabilityGroup());
  list.push_back(defectGroup());
  list.push_back(testGroup());
  list.push_back(campaignGroup());
  list.push_back(productGroup());
  list.push_back(commentGroup());
  list.push_back(utestCommand());
  list.push_back(exportCommand());
  list.push_back(agentGuideCommand());
  list.push_back(mcpCommand());
  list.push_back(completionCommand());
  list.push_back(completeCommand());
  return list;
}

}  // namespace cli

// The official MCP TypeScript SDK as a client of `ruvelo mcp`: it connects
// over stdio, lists the tools, and calls every read tool, or with "write"
// every write tool of a server that is not read-only. The SDK checks each
// structured result against the tool's output schema and fails the call
// when it does not match.
//
// usage: node client.mjs <ruvelo executable> [write]   (RUVELO_* in the environment)
import { Client } from "@modelcontextprotocol/sdk/client/index.js";
import { StdioClientTransport } from "@modelcontextprotocol/sdk/client/stdio.js";

const readTools = [
  ["get_context", {}],
  ["list_requirements", {}],
  ["get_requirement", { ref: "FR-2" }],
  ["list_constraints", { compliance: "met" }],
  ["get_constraint", { ref: "SC-1" }],
  ["get_structure", {}],
  ["export_specification", { tasks: true }],
  ["get_capability", { ref: "Expense splitting" }],
  ["list_defects", {}],
  ["get_defect", { ref: "DF-5" }],
  ["list_test_cases", {}],
  ["get_test_case", { ref: "example.com/app/calc.TestSplitEvenly" }],
  ["campaign_status", {}],
  ["list_documents", {}],
  ["get_document", { ref: "DOC-1" }],
  ["document_revisions", { ref: "DOC-1" }],
  ["document_diff", { ref: "DOC-1" }],
];

// In order: later calls use what earlier ones created.
const test = "example.com/app/calc.TestSplitEvenly";
const writeTools = [
  ["set_requirement_status", { ref: "FR-4", status: "In Progress" }],
  ["create_backlog_item", { title: "Round half to even", parent: "FR-2" }],
  ["create_defect", { title: "Crash on empty group", requirement: "FR-2" }],
  ["set_defect_status", { ref: "DF-3", status: "Confirmed" }],
  ["add_comment", { ref: "FR-1", body: "Agreed" }],
  ["create_component", { name: "Billing" }],
  ["update_component", { ref: "Billing", description: "Invoices" }],
  ["create_capability", { name: "Receipts", component: "Billing" }],
  ["update_capability", { ref: "Receipts", component: "" }],
  ["link_capability", { capability: "Receipts", items: ["FR-4", "SC-1"] }],
  ["unlink_capability", { capability: "Receipts", items: ["SC-1"] }],
  ["link_test_case", { test_case: test, requirement: "FR-1" }],
  ["unlink_test_case", { test_case: test, requirement: "FR-1" }],
  ["sync_test_cases", { test_identifiers: ["example.com/app/calc.TestRound"] }],
  ["create_constraint", { title: "Logs carry no tokens", compliance: "met" }],
  ["update_constraint", { ref: "AC-1", compliance: "violated" }],
  ["create_document", { title: "Rates API", format: "json", body: "{}\n" }],
  ["update_document", { ref: "DOC-3", state: "current" }],
  ["link_document", { document: "DOC-3", items: ["FR-4"] }],
  ["unlink_document", { document: "DOC-3", items: ["FR-4"] }],
  ["restore_document", { ref: "DOC-1", revision: 1 }],
];

const writes = process.argv[3] === "write";

function fail(message) {
  console.error(message);
  process.exit(1);
}

const transport = new StdioClientTransport({
  command: process.argv[2],
  args: writes ? ["mcp"] : ["mcp", "--read-only"],
  env: process.env,
  stderr: "inherit",
});
const client = new Client({ name: "ruvelo-sdk-test", version: "1.0.0" });
await client.connect(transport);

const server = client.getServerVersion();
if (server?.name !== "ruvelo") fail(`server identity: ${JSON.stringify(server)}`);

const { tools } = await client.listTools();
const names = tools.map((t) => t.name);
const wanted = (writes ? [...readTools, ...writeTools] : readTools).map(([name]) => name);
if (JSON.stringify(names) !== JSON.stringify(wanted)) fail(`tools: ${names.join(", ")}`);

for (const [name, args] of writes ? writeTools : readTools) {
  let result;
  try {
    result = await client.callTool({ name, arguments: args });
  } catch (e) {
    fail(`${name}: ${e.message}`);
  }
  if (result.isError) fail(`${name}: ${result.content[0]?.text}`);
  if (typeof result.structuredContent !== "object") fail(`${name}: no structured content`);
  if (result.content.length !== 1 || result.content[0].type !== "text") fail(`${name}: content ${JSON.stringify(result.content)}`);
  console.log(`${name}: ok`);
}
await client.close();

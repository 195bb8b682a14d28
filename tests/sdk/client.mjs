// The official MCP TypeScript SDK as a client of `ruvelo mcp --read-only`:
// it connects over stdio, lists the tools, and calls every read tool. The
// SDK checks each structured result against the tool's output schema and
// fails the call when it does not match.
//
// usage: node client.mjs <ruvelo executable>   (RUVELO_* in the environment)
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

function fail(message) {
  console.error(message);
  process.exit(1);
}

const transport = new StdioClientTransport({
  command: process.argv[2],
  args: ["mcp", "--read-only"],
  env: process.env,
  stderr: "inherit",
});
const client = new Client({ name: "ruvelo-sdk-test", version: "1.0.0" });
await client.connect(transport);

const server = client.getServerVersion();
if (server?.name !== "ruvelo") fail(`server identity: ${JSON.stringify(server)}`);

const { tools } = await client.listTools();
const names = tools.map((t) => t.name);
const wanted = readTools.map(([name]) => name);
if (JSON.stringify(names) !== JSON.stringify(wanted)) fail(`tools: ${names.join(", ")}`);

for (const [name, args] of readTools) {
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

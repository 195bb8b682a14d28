// The official MCP TypeScript SDK as a client of `ruvelo mcp`: it connects
// over stdio, lists the tools, and calls every read tool, or with "write"
// every write tool of a server that is not read-only, or with "narrow" one
// tool of a read-only server narrowed to three tool groups. The SDK checks
// each structured result against the tool's output schema and fails the
// call when it does not match.
//
// Without a mode this is SDK 1.32.2, which always speaks the handshake
// revisions and passes the environment as it is (RUVELO_* included). With
// one it is SDK 2.5.0, negotiating the protocol revision as the mode says
// ("legacy": the handshake only; "auto": MCP 2026-07-28 where the server
// offers it; "pin": MCP 2026-07-28 or nothing), with the environment it
// passes by default (HOME, PATH and a few more): settings then come from
// the files, as an agent host's would.
//
// With "large" the service holds a generated product far larger than the
// result budget: every read tool without arguments answers within the
// budget, a list that was cut says "N of M" in its text and in its
// structured content, and paging with offset and limit through
// list_requirements returns every item exactly once.
//
// The server is started by the command after "--": the ruvelo executable,
// or the program that runs it (Wine) and the executable.
//
// usage: node client.mjs [write|narrow|large] [legacy|auto|pin] -- <command> [<argument>...]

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

// The tools of `--tools context,backlog,documents --read-only`.
const narrowed = [
  "get_context",
  "list_requirements",
  "get_requirement",
  "list_constraints",
  "get_constraint",
  "export_specification",
  "list_documents",
  "get_document",
  "document_revisions",
  "document_diff",
];

const separator = process.argv.indexOf("--");
const options = process.argv.slice(2, separator < 0 ? undefined : separator);
const [command, ...commandArgs] = separator < 0 ? [] : process.argv.slice(separator + 1);
const writes = options.includes("write");
const narrow = options.includes("narrow");
const large = options.includes("large");
const mode = options.find((a) => a !== "write" && a !== "narrow" && a !== "large");
const negotiation = { legacy: "legacy", auto: "auto", pin: { pin: "2026-07-28" } }[mode];

function fail(message) {
  console.error(message);
  process.exit(1);
}

if (mode !== undefined && negotiation === undefined) fail(`unknown mode ${mode}`);
if (command === undefined) fail("no command after --");
const sdk =
  mode === undefined
    ? { client: "@modelcontextprotocol/sdk/client/index.js", stdio: "@modelcontextprotocol/sdk/client/stdio.js" }
    : { client: "@modelcontextprotocol/client", stdio: "@modelcontextprotocol/client/stdio" };
const { Client } = await import(sdk.client);
const { StdioClientTransport, getDefaultEnvironment } = await import(sdk.stdio);

// Wine's own variables (the prefix it runs in) belong to the system the
// server runs on, not to the settings a host passes, so they pass too.
const wine = Object.fromEntries(Object.entries(process.env).filter(([name]) => name.startsWith("WINE")));
const transport = new StdioClientTransport({
  command,
  args: [
    ...commandArgs,
    ...(writes ? ["mcp"] : ["mcp", "--read-only", ...(narrow ? ["--tools", "context,backlog,documents"] : [])]),
  ],
  env: mode === undefined ? process.env : { ...getDefaultEnvironment(), ...wine },
  stderr: "inherit",
});
const client = new Client(
  { name: "ruvelo-sdk-test", version: "1.0.0" },
  mode === undefined ? {} : { versionNegotiation: { mode: negotiation } },
);
await client.connect(transport);

const server = client.getServerVersion();
if (server?.name !== "ruvelo") fail(`server identity: ${JSON.stringify(server)}`);
if (mode !== undefined) {
  const expected = mode === "legacy" ? "2025-11-25" : "2026-07-28";
  const negotiated = client.getNegotiatedProtocolVersion();
  if (negotiated !== expected) fail(`negotiated ${negotiated}, not ${expected}`);
}

const { tools } = await client.listTools();
const names = tools.map((t) => t.name);
const wanted = narrow ? narrowed : (writes ? [...readTools, ...writeTools] : readTools).map(([name]) => name);
if (JSON.stringify(names) !== JSON.stringify(wanted)) fail(`tools: ${names.join(", ")}`);

// SDK 2.5.0 skips its own check when it cannot find the tool's schema: this
// one cannot be skipped.
const checker =
  mode === undefined ? undefined : new (await import("@modelcontextprotocol/client/validators/ajv")).AjvJsonSchemaValidator();
const outputSchemas = new Map(tools.map((t) => [t.name, t.outputSchema]));

async function call(name, args) {
  let result;
  try {
    result = await client.callTool({ name, arguments: args });
  } catch (e) {
    fail(`${name}: ${e.message}`);
  }
  if (result.isError) fail(`${name}: ${result.content[0]?.text}`);
  if (typeof result.structuredContent !== "object") fail(`${name}: no structured content`);
  if (result.content.length !== 1 || result.content[0].type !== "text") fail(`${name}: content ${JSON.stringify(result.content)}`);
  const check = checker?.getValidator(outputSchemas.get(name))(result.structuredContent);
  if (check && !check.valid) fail(`${name}: structured content does not match the output schema: ${check.errorMessage}`);
  return result;
}

// The characters a result costs: its text and its structured content.
const budget = 60000;
const size = (r) => r.content[0].text.length + JSON.stringify(r.structuredContent).length;

if (large) {
  for (const t of tools) {
    if (t.inputSchema.required?.length) continue;
    const r = await call(t.name, {});
    if (size(r) > budget) fail(`${t.name}: ${size(r)} characters`);
    const s = r.structuredContent;
    if (s.truncated) {
      const notice = `${s.items.length} of ${s.total} items shown`;
      if (!r.content[0].text.trimEnd().split("\n").pop().startsWith(notice)) fail(`${t.name}: no "${notice}" at the end`);
    }
    if (t.name === "get_context" && !/export_specification/.test(r.content[0].text)) fail("get_context names no way to the rest");
    console.log(`${t.name}: ${s.truncated ? `${s.items.length} of ${s.total}` : "ok"}`);
  }
  const seen = new Set();
  let total;
  for (let offset = 0; ; ) {
    const s = (await call("list_requirements", { offset, limit: 500 })).structuredContent;
    for (const item of s.items) {
      if (seen.has(item.identifier)) fail(`list_requirements: ${item.identifier} twice`);
      seen.add(item.identifier);
    }
    if (s.truncated) total = s.total;
    if (s.items.length === 0) break;
    offset = s.truncated ? s.next_offset : offset + s.items.length;
  }
  if (seen.size !== total) fail(`list_requirements: ${seen.size} of ${total} items paged`);
  console.log(`paged: ${seen.size}`);
} else {
  const calls = writes ? writeTools : narrow ? readTools.filter(([name]) => name === "get_requirement") : readTools;
  for (const [name, args] of calls) {
    await call(name, args);
    console.log(`${name}: ok`);
  }
}
await client.close();

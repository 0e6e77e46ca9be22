// vokemu --mcp: a Model Context Protocol server on standard input and output,
// so that an AI agent (Claude Desktop, VS Code, any MCP client) drives the
// Lvov: boots it, loads programs, types, presses keys, runs frames, looks at
// the screen, reads and writes memory and registers, stops at breakpoints and
// keeps states. JSON-RPC 2.0, one message a line (the stdio transport), the
// protocol's revision 2025-11-25 (older revisions a client asks for are
// answered in their own name). The tools are uMcpTools'; this is the protocol.
#pragma once

// Serves one session on the file descriptors given; returns the exit status
// (0 once the client has closed its end).
int RunMcpServer(int in, int out);

// The session on standard input and output; standard output is the
// protocol's alone, so what else would print there goes to standard error.
int RunMcpOnStdio();

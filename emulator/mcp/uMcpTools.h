// The MCP server's tools: the machine as an agent drives it (start, load,
// type, keys, frames, screen, memory, registers, breakpoints, states). Every
// tool runs the machine only through the one frame driver (StepFrame), as
// fast as the host can; the protocol around them is uMcpServer's.
#pragma once

#include <cstdint>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

// What a tool that runs many frames asks of the session between frames.
struct McpToolContext {
  // True when the client has cancelled the request: the tool stops there.
  std::function<bool()> Cancelled;
  // Work done of the total (0: not known), for a client that asked for progress.
  std::function<void(uint64_t done, uint64_t total)> Progress;
};

// Starts the machine as the headless runner does (ROM, keys, default speed,
// BASIC started); false with the reason when it cannot start (no ROM images).
bool StartMcpMachine(std::string& error);

// The tools as tools/list lists them.
nlohmann::json McpToolList();

// Calls a tool: the result of tools/call ({"content": [...], "isError": ...}),
// or nothing when no tool has that name. A tool's own failure, and arguments
// that do not fit its schema, are results with isError set.
std::optional<nlohmann::json> CallMcpTool(const std::string& name, const nlohmann::json& args,
                                          McpToolContext& context);

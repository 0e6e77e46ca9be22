/*
 * Serves JSON-RPC over a pair of file descriptors, one message a line, on a single thread. Run
 * takes lines from pending_, which ReadInput fills; HandleLine checks each one and Request passes
 * it to the handshake, the tool list or a tool. While a tool runs it can call back through its
 * context into PollWhileRunning, which reads into the same queue, so pending_ can change in the
 * middle of a request. Tools are refused until initialize has come. RunMcpOnStdio sets the
 * process's own streams up for this first.
 */
#include "uMcpServer.h"

#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <deque>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "texts/uTextCatalogue.h"
#include "uMcpTools.h"

using nlohmann::json;

namespace {

constexpr const char* LatestRevision = "2025-11-25";
// The protocol revisions Initialize agrees to; LatestRevision must be one of them.
constexpr const char* Revisions[] = {"2025-11-25", "2025-06-18", "2025-03-26", "2024-11-05"};
constexpr size_t MaxLineBytes = size_t{32} << 20;  // a state or all of memory in base64 fits many times
// Counts nested arrays and objects together: the 65th open bracket is refused.
constexpr int MaxDepth = 64;

// JSON-RPC's error codes.
constexpr int ParseError = -32700, InvalidRequest = -32600, MethodNotFound = -32601, InvalidParams = -32602,
              InternalError = -32603;

constexpr const char* Instructions =
    "An emulator of the PK-01 Lvov, a Soviet 8-bit home computer (Intel 8080, BASIC in ROM, 256x256 screen). "
    "The machine has started into BASIC. Use type_text to type BASIC lines (\"10 PRINT 2+3\\nRUN\\n\"), "
    "screen_text or screenshot to see the result, load_program for .lvt/.sav/.VokLVE files, press_key for "
    "games, step_frames to let time pass (50 frames a second), breakpoints and read_memory to debug.";

// The depth of brackets outside strings, before the parser sees the line: a
// line of many thousand '[' is refused without recursing into it.
bool TooDeep(const std::string& line) {
  // A stray closing bracket takes this below zero, which does no harm: the parser stops at that
  // bracket, before any nesting after it.
  int depth = 0;
  bool inString = false, escaped = false;
  for (char c : line) {
    if (inString) {
      // The character after a backslash is passed over, so \" does not end the string and a
      // bracket behind it is still not counted.
      if (escaped) escaped = false;
      else if (c == '\\') escaped = true;
      else if (c == '"') inString = false;
      continue;
    }
    if (c == '"') inString = true;
    else if (c == '[' || c == '{') {
      if (++depth > MaxDepth) return true;
    } else if (c == ']' || c == '}') {
      --depth;
    }
  }
  return false;
}

class Session {
 public:
  Session(int in, int out) : in_(in), out_(out) {}

  int Run() {
    StartMcpMachine(startError_);  // a failure is told with each tool call
    for (;;) {
      // The queue is emptied before eof_ is looked at, so requests sent just before the client
      // closed its end are still handled.
      if (pending_.empty()) {
        if (eof_ || quit_) break;
        ReadInput(-1);
        continue;
      }
      // Taken off the queue before it is handled, because PollWhileRunning may add to and erase
      // from pending_ meanwhile.
      const std::string line = std::move(pending_.front());
      pending_.pop_front();
      HandleLine(line);
      if (quit_) break;
    }
    return 0;
  }

 private:
  // ---- transport: one JSON text a line
  void ReadInput(int timeoutMs) {
    // A timeout of -1 waits until something comes, 0 only looks. An interrupted wait leaves the
    // flags alone and the caller simply comes round again.
    pollfd p{in_, POLLIN, 0};
    const int ready = poll(&p, 1, timeoutMs);
    if (ready < 0) {
      if (errno != EINTR) eof_ = true;
      return;
    }
    if (ready == 0) return;
    // One read may bring several lines or a piece of one; buffer_ keeps the unfinished piece until
    // the next call.
    char chunk[65536];
    const ssize_t n = read(in_, chunk, sizeof chunk);
    if (n < 0) {
      if (errno != EINTR && errno != EAGAIN) eof_ = true;
      return;
    }
    if (n == 0) {
      eof_ = true;  // the client closed its end: a last line without its newline still counts
      if (!discarding_ && !buffer_.empty()) pending_.push_back(std::move(buffer_));
      buffer_.clear();
      return;
    }
    for (ssize_t i = 0; i < n; ++i) {
      const char c = chunk[i];
      if (c == '\n') {
        // The move leaves buffer_ with unspecified contents, so the clear after it is needed
        // before the next line is gathered.
        if (!discarding_) pending_.push_back(std::move(buffer_));
        buffer_.clear();
        discarding_ = false;
        continue;
      }
      if (discarding_) continue;
      buffer_.push_back(c);
      if (buffer_.size() > MaxLineBytes) {
        // Refused at once, read past up to its end: memory stays bounded.
        buffer_.clear();
        // Set until the next newline, so a long line is answered once however many chunks it
        // spans. The answer has a null id, as the line was never parsed.
        discarding_ = true;
        SendError(nullptr, ParseError, Text(TextId::McpTooLong, {std::to_string(MaxLineBytes)}));
      }
    }
  }

  void Send(const json& message) {
    if (quit_) return;
    // Without an indent the text holds no raw newline, since those within strings are escaped, so
    // the one added here ends the message. Invalid UTF-8 is replaced, where the default handler
    // would throw.
    const std::string text = message.dump(-1, ' ', false, json::error_handler_t::replace) + "\n";
    size_t done = 0;
    while (done < text.size()) {
      // A write may take only part of the text; done marks where the next one goes on.
      const ssize_t n = write(out_, text.data() + done, text.size() - done);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) {
        // Later sends then do nothing, PollWhileRunning returns true and Run leaves its loop.
        quit_ = true;  // the client has gone
        return;
      }
      done += static_cast<size_t>(n);
    }
  }

  void SendResult(const json& id, json result) { Send({{"jsonrpc", "2.0"}, {"id", id}, {"result", std::move(result)}}); }

  void SendError(const json& id, int code, const std::string& message) {
    Send({{"jsonrpc", "2.0"}, {"id", id}, {"error", {{"code", code}, {"message", message}}}});
  }

  // A null or fractional id is refused, and the error goes out with a null id instead.
  static bool ValidId(const json& id) { return id.is_string() || id.is_number_integer(); }

  // ---- messages
  void HandleLine(std::string line) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.find_first_not_of(" \t\r") == std::string::npos) return;  // a blank line is no message
    if (TooDeep(line)) return SendError(nullptr, InvalidRequest, Text(TextId::McpTooDeep, {std::to_string(MaxDepth)}));
    // With exceptions off, bad JSON comes back as a discarded value, which is tested next.
    const json m = json::parse(line, nullptr, false);
    if (m.is_discarded()) return SendError(nullptr, ParseError, Text(TextId::McpNotJson));
    if (m.is_array()) return SendError(nullptr, InvalidRequest, Text(TextId::McpBatch));
    if (!m.is_object()) return SendError(nullptr, InvalidRequest, Text(TextId::McpNotRequest));
    const bool hasId = m.contains("id");
    const json id = hasId && ValidId(m["id"]) ? m["id"] : json(nullptr);
    if (!m.contains("method")) {
      // A response to a request of ours: the server sends none, so it is dropped.
      if (hasId && (m.contains("result") || m.contains("error"))) return;
      return SendError(id, InvalidRequest, Text(TextId::McpNotRequest));
    }
    // A missing "jsonrpc" reads as null and so differs from "2.0" like any wrong value.
    if (m.value("jsonrpc", json()) != "2.0" || !m["method"].is_string() || (hasId && !ValidId(m["id"])))
      return SendError(id, InvalidRequest, Text(TextId::McpNotRequest));
    const std::string method = m["method"].get<std::string>();
    const json params = m.contains("params") ? m["params"] : json::object();
    // A notification gets no answer, so it leaves before the check of params could send one.
    if (!hasId) return Notification(method, params);
    if (!params.is_object()) return SendError(id, InvalidParams, Text(TextId::McpParamsNotObject, {method}));
    // What a tool or the JSON library throws becomes an error reply to this one request, and the
    // session goes on.
    try {
      Request(id, method, params);
    } catch (const std::exception& e) {
      SendError(id, InternalError, Text(TextId::McpToolFailed, {method, e.what()}));
    }
  }

  // notifications/initialized, a cancel of a request already answered,
  // progress, roots: none needs anything of this server.
  void Notification(const std::string&, const json&) {}

  void Request(const json& id, const std::string& method, const json& params) {
    // initialize and ping stand before the check of initialized_, as both must work before the
    // handshake is done.
    if (method == "initialize") return Initialize(id, params);
    if (method == "ping") return SendResult(id, json::object());
    if (!initialized_) return SendError(id, InvalidRequest, Text(TextId::McpNotInitialized));
    if (method == "tools/list") return SendResult(id, {{"tools", McpToolList()}});
    if (method == "tools/call") return CallTool(id, params);
    SendError(id, MethodNotFound, Text(TextId::McpUnknownMethod, {method}));
  }

  void Initialize(const json& id, const json& params) {
    // A revision from the list is echoed and anything else gets the latest: "2025-03-26" is
    // answered with itself, "2099-01-01" with "2025-11-25".
    std::string revision = LatestRevision;
    if (params.contains("protocolVersion") && params["protocolVersion"].is_string())
      for (const char* r : Revisions)
        if (params["protocolVersion"] == r) revision = r;
    initialized_ = true;
    SendResult(id, {{"protocolVersion", revision},
                    {"capabilities", {{"tools", {{"listChanged", false}}}}},
                    {"serverInfo", {{"name", "vokemu"}, {"title", "vokemu: PK-01 Lvov emulator"}, {"version", VOKEMU_VERSION}}},
                    {"instructions", Instructions}});
  }

  void CallTool(const json& id, const json& params) {
    if (!params.contains("name") || !params["name"].is_string())
      return SendError(id, InvalidParams, Text(TextId::McpToolNameMissing));
    const std::string name = params["name"].get<std::string>();
    const json args = params.contains("arguments") ? params["arguments"] : json(nullptr);
    if (!args.is_null() && !args.is_object())
      return SendError(id, InvalidParams, Text(TextId::McpArgumentsNotObject, {name}));
    json token = nullptr;
    if (params.contains("_meta") && params["_meta"].is_object() && params["_meta"].contains("progressToken"))
      token = params["_meta"]["progressToken"];
    // Both are set before the tool starts: PollWhileRunning compares a cancel with running_, and
    // an earlier call's cancel must not stop this one.
    running_ = id;
    cancelled_ = false;
    McpToolContext context;
    context.Cancelled = [this] { return PollWhileRunning(); };
    // Progress is reported only to a client that sent a usable token; otherwise context.Progress
    // is left as it was constructed.
    if (ValidId(token))
      context.Progress = [this, token](uint64_t done, uint64_t total) {
        json progress = {{"progressToken", token}, {"progress", done}};
        // A total of 0 is left out, so the client sees progress without a known end.
        if (total > 0) progress["total"] = total;
        Send({{"jsonrpc", "2.0"}, {"method", "notifications/progress"}, {"params", progress}});
      };
    const auto result = CallMcpTool(name, args, context);
    running_ = nullptr;
    // Only a cancel from the client silences the answer. A tool stopped because the input ended
    // still has its result sent.
    if (cancelled_) return;  // a cancelled request gets no answer
    if (!result) return SendError(id, InvalidParams, Text(TextId::McpUnknownTool, {name}));
    SendResult(id, *result);
  }

  // Between frames of a long tool: reads what came, answers pings at once and
  // takes a cancel of the running request; anything else waits its turn.
  bool PollWhileRunning() {
    size_t before = pending_.size();  // lines read earlier, already looked at for pings
    ReadInput(0);
    auto drop = [&](size_t i) {
      pending_.erase(pending_.begin() + static_cast<long>(i));
      if (i < before) --before;
    };
    for (size_t i = 0; i < pending_.size();) {
      const bool fresh = i >= before;
      const std::string& line = pending_[i];
      if (!fresh && line.find("notifications/cancelled") == std::string::npos) {
        ++i;
        continue;
      }
      // A plain text search first, so that a large request waiting in the queue is not parsed at
      // every poll. A match only makes the line worth parsing; the parsed method decides.
      if (line.find("\"ping\"") == std::string::npos && line.find("notifications/cancelled") == std::string::npos) {
        ++i;
        continue;
      }
      // A line too deep or not JSON matches neither case below and stays queued, for HandleLine to
      // answer with its error.
      const json m = TooDeep(line) ? json(json::value_t::discarded) : json::parse(line, nullptr, false);
      if (m.is_object() && m.value("method", json()) == "ping" && m.contains("id") && ValidId(m["id"])) {
        SendResult(m["id"], json::object());
        drop(i);
        continue;
      }
      // A cancel for another id also stays queued and later ends in Notification, which does
      // nothing.
      if (m.is_object() && m.value("method", json()) == "notifications/cancelled" && m.contains("params") &&
          m["params"].is_object() && m["params"].value("requestId", json()) == running_) {
        cancelled_ = true;
        drop(i);
        continue;
      }
      ++i;
    }
    // The end of the input or a failed write also tells the tool to stop, as nobody is left to
    // cancel it.
    return cancelled_ || eof_ || quit_;
  }

  int in_, out_;
  // The line being gathered, without its newline; whole lines move on to pending_.
  std::string buffer_;
  std::deque<std::string> pending_;
  bool discarding_ = false;
  bool eof_ = false;
  bool quit_ = false;
  bool initialized_ = false;
  bool cancelled_ = false;
  json running_ = nullptr;
  std::string startError_;
};

}  // namespace

// Runs one session to its end and leaves both descriptors open for the caller to close.
int RunMcpServer(int in, int out) {
  Session session(in, out);
  return session.Run();
}

int RunMcpOnStdio() {
  signal(SIGPIPE, SIG_IGN);  // a client gone is a failed write, not a killed server
  // Text printed earlier goes out to the real stdout now; left in the buffer it would come out on
  // stderr after the switch.
  std::fflush(stdout);
  // The protocol keeps a private copy of stdout, and descriptor 1 is then pointed at stderr, so
  // that a stray print anywhere in the process cannot land between the JSON lines.
  const int protocol = dup(STDOUT_FILENO);
  if (protocol < 0 || dup2(STDERR_FILENO, STDOUT_FILENO) < 0) {
    std::fprintf(stderr, "vokemu: --mcp: %s\n", std::strerror(errno));
    return 1;
  }
  const int status = RunMcpServer(STDIN_FILENO, protocol);
  close(protocol);
  return status;
}

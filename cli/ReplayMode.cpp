// tobrel-cli --replay: a server's log sent again to a fresh server.
#include "cli/ReplayMode.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <sstream>

#include "cli/Connection.h"
#include "cli/Errors.h"
#include "cli/Progress.h"
#include "cli/ReplayPlan.h"
#include "cli/ScriptOutput.h"
#include "cli/Session.h"

namespace tobrel::cli {

namespace {

using Clock = std::chrono::steady_clock;

// More remarks of one kind than this are summed up.
constexpr std::size_t kMostRemarks = 10;

std::string ReadLogFile(const std::string& path) {
  std::ostringstream text;
  if (path == "-") {
    text << std::cin.rdbuf();
    if (std::cin.bad()) throw CliError(ExitCode::kInput, "cannot read the log from standard input");
    return text.str();
  }
  std::ifstream in(path, std::ios::binary);
  if (!in) throw CliError(ExitCode::kInput, "cannot open log " + path + ": " + std::strerror(errno));
  text << in.rdbuf();
  if (in.bad()) throw CliError(ExitCode::kInput, "cannot read log " + path);
  return text.str();
}

// The instruction on one line, its control bytes written as C escapes.
std::string Escaped(const std::string& text) {
  std::string out;
  for (const char c : text) {
    switch (c) {
      case '\r': out += "\\r"; break;
      case '\n': out += "\\n"; break;
      case '\t': out += "\\t"; break;
      case '\\': out += "\\\\"; break;
      default:
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) {
          char hex[8];
          std::snprintf(hex, sizeof hex, "\\x%02x", static_cast<unsigned char>(c));
          out += hex;
        } else {
          out += c;
        }
    }
  }
  return out;
}

std::string Where(const ServerLog& log, std::size_t index) {
  return "instruction " + std::to_string(index + 1) + " (log line " + std::to_string(log.instructions[index].line) +
         ")";
}

// A script run's output, with the progress line out of its way.
class ReplayOutput : public MessageSink {
 public:
  explicit ReplayOutput(Progress& progress) : script_(stdout, stderr), progress_(progress) {}

  void OnGreeting(const std::string& text) override { script_.OnGreeting(text); }
  void OnReply(const std::string& text) override {
    Clear();
    script_.OnReply(text);
  }
  void OnStrayReply(const std::string& text) override {
    Clear();
    script_.OnStrayReply(text);
  }
  void OnEvent(const std::string& text) override {
    Clear();
    script_.OnEvent(text);
  }
  void OnFarewell() override {
    Clear();
    script_.OnFarewell();
  }
  void OnFragment(const std::string& text) override {
    Clear();
    script_.OnFragment(text);
  }
  void OnNoReply(Outcome outcome, bool greeted) override { script_.OnNoReply(outcome, greeted); }

  void Remark(const std::string& text) {
    Clear();
    std::fprintf(stderr, "tobrel-cli: %s\n", text.c_str());
  }

 private:
  void Clear() { progress_.Clear(); }

  ScriptOutput script_;
  Progress& progress_;
};

void RemarkOnTheLog(const ServerLog& log, ReplayOutput& output) {
  if (log.connections > 1) {
    output.Remark("the log shows " + std::to_string(log.connections) +
                  " client connections; their instructions are replayed in the order the server received them, "
                  "all through this one connection");
  }
  for (std::size_t i = 0; i < log.unconfirmed.size() && i < kMostRemarks; ++i) {
    output.Remark("log line " + std::to_string(log.unconfirmed[i]) +
                  " begins like a received instruction, but the server's next line for it is missing: not replayed");
  }
  if (log.unconfirmed.size() > kMostRemarks) {
    output.Remark("... and " + std::to_string(log.unconfirmed.size() - kMostRemarks) + " more such lines");
  }
}

int ListInstructions(const ServerLog& log, const ReplayPlan& plan) {
  for (std::size_t i = 0; i < plan.count; ++i) {
    const LoggedInstruction& instruction = log.instructions[i];
    std::printf("%zu\tline %zu\t%s\n", i + 1, instruction.line, Escaped(instruction.text).c_str());
  }
  return static_cast<int>(ExitCode::kOk);
}

// Replays the plan; returns how many instructions went without the reply
// they were due.
std::size_t Replay(const ServerLog& log, const ReplayPlan& plan, const Options& options, Session& session,
                   ReplayOutput& output, Progress& progress) {
  const std::vector<long> seconds = SecondsSinceFirst(log.instructions, plan.count);
  const std::string total = std::to_string(plan.count);
  const auto start = Clock::now();
  std::size_t missing = 0;
  std::size_t click = 0;
  for (std::size_t i = 0; i < plan.count; ++i) {
    for (; click < log.clicks.size() && log.clicks[click].beforeInstruction <= i; ++click) {
      output.Remark("log line " + std::to_string(log.clicks[click].line) + ": " + log.clicks[click].name +
                    " was clicked here, by the user or by the instruction before; clicks are not replayed");
    }
    const std::string where = std::to_string(i + 1) + " of " + total + " (log line " +
                              std::to_string(log.instructions[i].line) + ")";
    if (options.pace == Pace::kLog) {
      const auto due = start + std::chrono::seconds(seconds[i]);
      for (auto now = Clock::now(); now < due && !session.Closed(); now = Clock::now()) {
        const auto left = std::chrono::ceil<std::chrono::seconds>(due - now);
        progress.Show("replay: instruction " + where + " in " + std::to_string(left.count()) + " s", true);
        session.Pause(std::chrono::ceil<std::chrono::milliseconds>(
            std::min<Clock::duration>(due - now, std::chrono::seconds(1))));
      }
    }
    progress.Show("replay: instruction " + where);
    try {
      session.Exchange(log.instructions[i].text);
    } catch (const CliError& e) {
      // Without a greeting the replies go to another client: none would come.
      if (e.Code() != ExitCode::kTimeout || !session.Greeted()) {
        throw CliError(e.Code(), Where(log, i) + ": " + e.what());
      }
      output.Remark(Where(log, i) + ": " + e.what());
      ++missing;
    }
  }
  progress.Clear();
  return missing;
}

}  // namespace

int RunReplay(const Options& options) {
  const ServerLog log = ReadServerLog(ReadLogFile(*options.replayFile));
  const ReplayPlan plan = PlanReplay(log, options);
  if (options.list) return ListInstructions(log, plan);

  Progress progress(stderr);
  ReplayOutput output(progress);
  RemarkOnTheLog(log, output);
  std::size_t missing = 0;
  if (plan.count > 0) {
    Connection connection(options.host, options.port, options.replyTimeout);
    Session session(connection, output, Timing{options.replyTimeout, options.quietTime});
    missing = Replay(log, plan, options, session, output, progress);
    if (options.events > 0) {
      session.WaitForEvents(options.events, options.eventsTimeout);
    } else {
      session.Settle();
    }
  } else if (plan.stop == ReplayPlan::Stop::kEnd) {
    output.Remark("the log holds no instructions to replay");
  }
  if (plan.stop == ReplayPlan::Stop::kQuit) {
    output.Remark("stopped before " + Where(log, plan.count) + ", quit; --with-quit sends it too");
  }
  if (missing > 0) {
    throw CliError(ExitCode::kTimeout, std::to_string(missing) + " of " + std::to_string(plan.count) +
                                           " instructions did not get their reply in time");
  }
  return static_cast<int>(ExitCode::kOk);
}

}  // namespace tobrel::cli

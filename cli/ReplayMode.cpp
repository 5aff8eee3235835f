// tobrel-cli --replay: a server's log sent again to a fresh server.
#include "cli/ReplayMode.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "cli/Connection.h"
#include "cli/Errors.h"
#include "cli/JsonRequests.h"
#include "cli/JsonSession.h"
#include "cli/Progress.h"
#include "cli/ReplayLogFile.h"
#include "cli/ReplayPlan.h"
#include "cli/ScriptOutput.h"
#include "cli/Session.h"

namespace tobrel::cli {

namespace {

using Clock = std::chrono::steady_clock;

// More remarks of one kind than this are summed up.
constexpr std::size_t kMostRemarks = 10;

// The instruction on one line, its control bytes written as C escapes.
std::string Escaped(const std::string& text) {
  std::string out;
  for (const char c : text) {
    switch (c) {
      case '\r': out += "\\r"; break;
      case '\n': out += "\\n"; break;
      case '\t': out += "\\t"; break;
      // The backslash is doubled so that a logged backslash followed by n can be told from a line
      // feed.
      case '\\': out += "\\\\"; break;
      default:
        // The cast matters where char is signed: a byte from 0x80 up would be negative there and
        // count as a control byte. Such bytes, UTF-8 among them, go out unchanged, while 0x1b
        // becomes \x1b.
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

std::string Where(std::size_t index, std::size_t line) {
  return "instruction " + std::to_string(index + 1) + " (log line " + std::to_string(line) + ")";
}

// What the first reading of the log finds: what the plan needs and what is
// remarked on before the replay begins.
struct LogSurvey {
  LogOutline outline;
  std::size_t firstQuitLine = 0;
  std::size_t connections = 0;
  std::size_t jsonConnections = 0;
  std::size_t jsonOverlapLine = 0;
  std::size_t unconfirmed = 0;
  std::vector<std::size_t> firstUnconfirmed;  // the lines of the first kMostRemarks
};

LogSurvey SurveyLog(LogLines& lines) {
  ServerLogReader reader(lines);
  LogSurvey survey;
  for (LoggedItem item; reader.Next(item);) {
    if (item.kind == LoggedItem::Kind::kUnconfirmed) {
      if (survey.unconfirmed++ < kMostRemarks) survey.firstUnconfirmed.push_back(item.line);
    } else if (item.kind == LoggedItem::Kind::kInstruction) {
      if (IsQuit(item.instruction) && !survey.outline.firstQuit) {
        survey.outline.firstQuit = survey.outline.instructions;
        survey.firstQuitLine = item.instruction.line;
      }
      ++survey.outline.instructions;
      survey.jsonConnections = std::max(survey.jsonConnections, item.instruction.jsonConnection);
    }
  }
  survey.connections = reader.Connections();
  survey.jsonOverlapLine = reader.JsonOverlapLine();
  return survey;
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

// What a replayed JSON-lines connection gets, printed as a script run with
// --json prints it.
class JsonReplayOutput : public JsonSink {
 public:
  explicit JsonReplayOutput(ReplayOutput& output) : output_(output) {}
  void OnReply(const std::string& line) override { output_.OnReply(line); }
  void OnEvent(const std::string& line) override { output_.OnEvent(line); }
  void OnRemark(const std::string& text) override { output_.Remark(text); }

 private:
  ReplayOutput& output_;
};

// The JSON-lines connection that the replay speaks for the log's current
// one: opened at the log's opt-in, closed at the next one's or at the end.
struct JsonReplayConnection {
  std::size_t number = 0;  // the log's connection it stands for
  std::unique_ptr<Connection> connection;
  std::unique_ptr<JsonSession> session;
};

void RemarkOnTheLog(const LogSurvey& survey, ReplayOutput& output) {
  if (survey.connections > 1 && survey.jsonConnections > 0) {
    output.Remark("the log shows " + std::to_string(survey.connections) + " client connections, " +
                  std::to_string(survey.jsonConnections) +
                  " of them in JSON lines; each JSON-lines connection is replayed through a connection of its own, "
                  "the text instructions through one connection, all in the order the server received them");
  } else if (survey.connections > 1) {
    output.Remark("the log shows " + std::to_string(survey.connections) +
                  " client connections; their instructions are replayed in the order the server received them, "
                  "all through this one connection");
  }
  for (const std::size_t line : survey.firstUnconfirmed) {
    output.Remark("log line " + std::to_string(line) +
                  " begins like a received instruction, but the server's next line for it is missing: not replayed");
  }
  if (survey.unconfirmed > kMostRemarks) {
    output.Remark("... and " + std::to_string(survey.unconfirmed - kMostRemarks) + " more such lines");
  }
}

// Prints the instructions that a replay would send, as the log is read: up
// to the first quit (which only --with-quit includes) and before --stop-at.
int ListInstructions(LogLines& lines, const Options& options) {
  ServerLogReader reader(lines);
  std::size_t index = 0;
  for (LoggedItem item; reader.Next(item);) {
    if (item.kind != LoggedItem::Kind::kInstruction) continue;
    if (options.stopAt && index >= *options.stopAt - 1) break;
    const LoggedInstruction& instruction = item.instruction;
    const bool quit = IsQuit(instruction);
    if (quit && !options.withQuit) break;
    std::printf("%zu\tline %zu\t%s\n", ++index, instruction.line, Escaped(instruction.text).c_str());
    if (quit) break;
  }
  return static_cast<int>(ExitCode::kOk);
}

// Sends a JSON-lines connection's line: its opt-in opens a connection of its
// own, its requests wait for their replies there.
void ReplayJson(const LoggedInstruction& instruction, const Options& options, JsonReplayConnection& json,
                JsonSink& output) {
  if (instruction.jsonConnection != json.number) {
    json.session.reset();
    json.connection = std::make_unique<Connection>(options.host, options.port, options.replyTimeout);
    json.session = std::make_unique<JsonSession>(*json.connection, output, options.replyTimeout);
    json.number = instruction.jsonConnection;
  }
  if (instruction.text == kJsonOptIn) {
    json.session->OptIn();
  } else {
    json.session->Exchange(instruction.text);
  }
}

// Replays the plan as the log is read again; returns how many instructions
// went without the reply they were due.
std::size_t Replay(LogLines& lines, const ReplayPlan& plan, const Options& options, Session& session,
                   ReplayOutput& output, Progress& progress) {
  ServerLogReader reader(lines);
  LogClock clock;
  const std::string total = std::to_string(plan.count);
  const auto start = Clock::now();
  std::size_t missing = 0;
  std::size_t i = 0;
  JsonReplayConnection json;
  JsonReplayOutput jsonOutput(output);
  for (LoggedItem item; i < plan.count && reader.Next(item);) {
    if (item.kind == LoggedItem::Kind::kClick) {
      output.Remark("log line " + std::to_string(item.click.line) + ": " + item.click.name +
                    " was clicked here, by the user or by the instruction before; clicks are not replayed");
      continue;
    }
    if (item.kind != LoggedItem::Kind::kInstruction) continue;
    const LoggedInstruction& instruction = item.instruction;
    const long seconds = clock.SecondsAt(instruction.stamp);
    const std::string where =
        std::to_string(i + 1) + " of " + total + " (log line " + std::to_string(instruction.line) + ")";
    if (options.pace == Pace::kLog) {
      const auto due = start + std::chrono::seconds(seconds);
      for (auto now = Clock::now(); now < due && !session.Closed(); now = Clock::now()) {
        const auto left = std::chrono::ceil<std::chrono::seconds>(due - now);
        progress.Show("replay: instruction " + where + " in " + std::to_string(left.count()) + " s", true);
        session.Pause(std::chrono::ceil<std::chrono::milliseconds>(
            std::min<Clock::duration>(due - now, std::chrono::seconds(1))));
      }
    }
    progress.Show("replay: instruction " + where);
    try {
      if (instruction.jsonConnection != 0) {
        ReplayJson(instruction, options, json, jsonOutput);
      } else {
        session.Exchange(instruction.text);
      }
    } catch (const CliError& e) {
      // Without a greeting the replies go to another client: none would come.
      if (e.Code() != ExitCode::kTimeout || (instruction.jsonConnection == 0 && !session.Greeted())) {
        throw CliError(e.Code(), Where(i, instruction.line) + ": " + e.what());
      }
      output.Remark(Where(i, instruction.line) + ": " + e.what());
      ++missing;
    }
    ++i;
  }
  if (json.session) json.session->Settle(std::chrono::milliseconds(20));
  progress.Clear();
  return missing;
}

}  // namespace

int RunReplay(const Options& options) {
  // The log is read as it goes, twice for a replay (first for the plan and
  // the remarks that come before it), never held whole.
  LogFile file(*options.replayFile);
  if (options.list) return ListInstructions(file, options);
  const LogSurvey survey = SurveyLog(file);
  if (survey.jsonOverlapLine != 0) {
    throw CliError(ExitCode::kInput,
                   "log line " + std::to_string(survey.jsonOverlapLine) +
                       ": a JSON-lines connection opted in while another one may still have been connected; the "
                       "log does not tell their requests apart, so it cannot be replayed");
  }
  const ReplayPlan plan = PlanReplay(survey.outline, options);

  Progress progress(stderr);
  ReplayOutput output(progress);
  RemarkOnTheLog(survey, output);
  std::size_t missing = 0;
  if (plan.count > 0) {
    Connection connection(options.host, options.port, options.replyTimeout);
    Session session(connection, output, Timing{options.replyTimeout, options.quietTime});
    file.Rewind();
    missing = Replay(file, plan, options, session, output, progress);
    if (options.events > 0) {
      session.WaitForEvents(options.events, options.eventsTimeout);
    } else {
      session.Settle();
    }
  } else if (plan.stop == ReplayPlan::Stop::kEnd) {
    output.Remark("the log holds no instructions to replay");
  }
  if (plan.stop == ReplayPlan::Stop::kQuit) {
    output.Remark("stopped before " + Where(plan.count, survey.firstQuitLine) + ", quit; --with-quit sends it too");
  }
  if (missing > 0) {
    throw CliError(ExitCode::kTimeout, std::to_string(missing) + " of " + std::to_string(plan.count) +
                                           " instructions did not get their reply in time");
  }
  return static_cast<int>(ExitCode::kOk);
}

}  // namespace tobrel::cli

/*
 * Turns each message into one LogRecord and passes it to the console sink, then to the added sinks
 * in order of addition. The sink list and both switches live in a single static state, reached
 * without a lock. File and capture sinks receive records like any other; a capture adds its sink
 * on construction and removes it on destruction.
 */
#include "engine/core/log.hpp"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "engine/core/object.hpp"
#include "engine/core/time.hpp"

namespace engine {
namespace {

struct LogState {
  std::vector<std::shared_ptr<LogSink>> sinks;
  // Held apart from the list, so muting the console leaves the other sinks alone.
  std::shared_ptr<ConsoleLogSink> console = std::make_shared<ConsoleLogSink>();
  bool enabled = true;
  bool consoleEnabled = true;
};

LogState& State() {
  // Built on the first call, so static initialisers elsewhere can log or add sinks in any order.
  static LogState state;
  return state;
}

}  // namespace

std::string_view LogLevelName(LogLevel level) {
  switch (level) {
    case LogLevel::Info: return "info";
    case LogLevel::Warning: return "warning";
    case LogLevel::Error: return "error";
  }
  return "?";
}

void Log::Info(std::string_view text, const Object* context) { Write(LogLevel::Info, text, context); }
void Log::Warning(std::string_view text, const Object* context) { Write(LogLevel::Warning, text, context); }
void Log::Error(std::string_view text, const Object* context) { Write(LogLevel::Error, text, context); }

void Log::Write(LogLevel level, std::string_view text, const Object* context) {
  LogState& state = State();
  if (!state.enabled) return;
  // The record owns its text and the context's name, so a sink may keep it after the caller's
  // string or object is gone.
  LogRecord record{level, std::string(text), context ? context->GetName() : std::string(), Time::frameCount()};
  if (state.consoleEnabled) state.console->Write(record);
  // Copy: a sink may remove itself (or another) while writing.
  auto sinks = state.sinks;
  // The copied pointers also keep a sink alive through this loop: one removed midway still gets
  // this record, one added midway gets only later ones.
  for (const auto& sink : sinks) sink->Write(record);
}

void Log::AddSink(std::shared_ptr<LogSink> sink) {
  // Dropping null here lets Write call each sink unchecked. A sink added twice gets each line
  // twice.
  if (sink) State().sinks.push_back(std::move(sink));
}

void Log::RemoveSink(const LogSink* sink) {
  auto& sinks = State().sinks;
  // Erases every entry for this sink, duplicates included; an unknown pointer changes nothing.
  sinks.erase(std::remove_if(sinks.begin(), sinks.end(), [&](const auto& s) { return s.get() == sink; }),
              sinks.end());
}

void Log::SetEnabled(bool enabled) { State().enabled = enabled; }
bool Log::IsEnabled() { return State().enabled; }
void Log::SetConsoleEnabled(bool enabled) { State().consoleEnabled = enabled; }

void ConsoleLogSink::Write(const LogRecord& record) {
  std::FILE* out = record.level == LogLevel::Info ? stdout : stderr;
  if (record.context.empty()) {
    // Passing data() to %s works because LogLevelName returns views of whole literals, which end
    // in a null character.
    std::fprintf(out, "[%s] %s\n", LogLevelName(record.level).data(), record.text.c_str());
  } else {
    std::fprintf(out, "[%s] %s (%s)\n", LogLevelName(record.level).data(), record.text.c_str(),
                 record.context.c_str());
  }
  std::fflush(out);
}

FileLogSink::FileLogSink(const std::string& path) : path_(path) {
  // Cleared so that an older error is not reported as the reason for this one.
  errno = 0;
  file_ = std::fopen(path.c_str(), "a");
  if (!file_) openError_ = errno ? std::strerror(errno) : "cannot be opened";
}

FileLogSink::~FileLogSink() {
  if (file_) std::fclose(file_);
}

void FileLogSink::Write(const LogRecord& record) {
  // Also ends the recursion: the failure report below comes back to this sink through Log, and the
  // stored failure makes that nested call return here.
  if (!file_ || !writeFailure_.empty()) return;
  errno = 0;
  const int written = std::fprintf(file_, "%d [%s] %s\n", record.frame, LogLevelName(record.level).data(),
                                   record.text.c_str());
  // The line reaches the file only at the flush: that is where a full disk shows.
  if (written < 0 || std::fflush(file_) != 0 || std::ferror(file_)) {
    writeFailure_ = errno ? std::strerror(errno) : "write error";
    // Set first: this sink is among those the report goes to.
    Log::Error("Log file " + path_ + " cannot be written (" + writeFailure_ +
               "); nothing more is written to it");
  }
}

class LogCapture::Sink final : public LogSink {
 public:
  void Write(const LogRecord& record) override { records.push_back(record); }
  std::vector<LogRecord> records;
};

LogCapture::LogCapture() : sink_(std::make_shared<Sink>()) { Log::AddSink(sink_); }
LogCapture::~LogCapture() { Log::RemoveSink(sink_.get()); }

const std::vector<LogRecord>& LogCapture::Records() const { return sink_->records; }

std::vector<std::string> LogCapture::Lines() const {
  std::vector<std::string> lines;
  for (const auto& r : sink_->records) lines.push_back(r.text);
  return lines;
}

std::vector<std::string> LogCapture::Lines(LogLevel level) const {
  std::vector<std::string> lines;
  for (const auto& r : sink_->records)
    if (r.level == level) lines.push_back(r.text);
  return lines;
}

// Compares the whole text, not a part of it: "disk" does not find "disk full".
bool LogCapture::Contains(std::string_view text) const { return Count(text) > 0; }

bool LogCapture::Contains(LogLevel level, std::string_view text) const {
  return std::any_of(sink_->records.begin(), sink_->records.end(),
                     [&](const LogRecord& r) { return r.level == level && r.text == text; });
}

std::size_t LogCapture::Count(std::string_view text) const {
  return static_cast<std::size_t>(std::count_if(sink_->records.begin(), sink_->records.end(),
                                                [&](const LogRecord& r) { return r.text == text; }));
}

void LogCapture::Clear() { sink_->records.clear(); }

}  // namespace engine

#pragma once
// The engine's log: three levels, any number of sinks, one switch that silences all of them.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class Object;

enum class LogLevel : std::uint8_t { Info, Warning, Error };

std::string_view LogLevelName(LogLevel level);

struct LogRecord {
  LogLevel level = LogLevel::Info;
  std::string text;
  // Name of the optional context object, empty when none was given.
  std::string context;
  int frame = 0;
};

class LogSink {
 public:
  virtual ~LogSink() = default;
  virtual void Write(const LogRecord& record) = 0;
};

class Log {
 public:
  static void Info(std::string_view text, const Object* context = nullptr);
  static void Warning(std::string_view text, const Object* context = nullptr);
  static void Error(std::string_view text, const Object* context = nullptr);
  static void Write(LogLevel level, std::string_view text, const Object* context = nullptr);

  // Sinks are shared: the log keeps them alive until removed, their owner may keep a handle.
  static void AddSink(std::shared_ptr<LogSink> sink);
  static void RemoveSink(const LogSink* sink);

  // Off: no sink sees anything (the shipping build switches the log off at start-up).
  static void SetEnabled(bool enabled);
  static bool IsEnabled();

  // The console sink is installed by default; tests and headless runs may mute it.
  static void SetConsoleEnabled(bool enabled);
};

// Writes each line to stderr as "[level] text".
class ConsoleLogSink final : public LogSink {
 public:
  void Write(const LogRecord& record) override;
};

// Appends each line to a file, flushed per line so that a killed process keeps its log. The first line
// that cannot be written (a full disk) ends the file: one error line through the other sinks says so,
// nothing more is written to it, and WriteFailure() tells the owner.
class FileLogSink final : public LogSink {
 public:
  explicit FileLogSink(const std::string& path);
  ~FileLogSink() override;
  FileLogSink(const FileLogSink&) = delete;
  FileLogSink& operator=(const FileLogSink&) = delete;
  bool IsOpen() const { return file_ != nullptr; }
  // Why the file could not be opened (empty when it is open).
  const std::string& OpenError() const { return openError_; }
  // Why a line could not be written; empty while every line was.
  const std::string& WriteFailure() const { return writeFailure_; }
  const std::string& path() const { return path_; }
  void Write(const LogRecord& record) override;

 private:
  std::string path_;
  std::FILE* file_ = nullptr;
  std::string openError_;
  std::string writeFailure_;
};

// Records every line while alive (RAII: registers itself, removes itself on destruction). For tests.
class LogCapture {
 public:
  LogCapture();
  ~LogCapture();
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  const std::vector<LogRecord>& Records() const;
  std::vector<std::string> Lines() const;
  std::vector<std::string> Lines(LogLevel level) const;
  bool Contains(std::string_view text) const;
  bool Contains(LogLevel level, std::string_view text) const;
  std::size_t Count(std::string_view text) const;
  void Clear();

 private:
  class Sink;
  std::shared_ptr<Sink> sink_;
};

}  // namespace engine

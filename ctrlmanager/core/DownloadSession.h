#pragma once
// One board file on its way to the PC: the request, the announced length,
// the blocks appended to the output file, and the check that the file is
// whole. The session writes the file; the caller sends the frames it gives
// back and feeds it what the board answers.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace ctrlmanager {

// A board file name that may be joined to a folder: no "/", "\" or ":",
// not "." or "..", not empty.
bool isPlainFileName(std::string_view name);

class DownloadSession {
 public:
  enum State { Idle, AwaitingSize, Receiving, Complete, Failed };

  ~DownloadSession();

  // "$116|<name>#" for a file to be written as `folder` / `name`; nothing
  // (and Failed) when the name is not a plain file name.
  std::optional<std::string> RequestFile(const std::filesystem::path& folder, const std::string& name);

  // The board's "$80|<length>#": "$117|0#", or nothing (and Failed) for a
  // length that is no number or is negative, or when no file was asked for.
  std::optional<std::string> sizeAnnounced(std::string_view field);

  // The most file bytes the next block brings: min(1024, what is missing).
  std::size_t blockBytes() const;

  // Appends a block (never past the announced length): the request of the
  // next block, or nothing once the file is whole or writing it failed. An
  // empty block before the file is whole fails it: the board has no more.
  // So does a block that runs past the file's end after a short one.
  std::optional<std::string> WriteBlock(std::string_view bytes);

  // The transfer ends before the file is whole: the partial file goes.
  void abandon(const std::string& reason);

  bool running() const { return state_ == AwaitingSize || state_ == Receiving; }
  // A block has been asked for and has not come yet.
  bool awaitingBlock() const { return state_ == Receiving; }
  State state() const { return state_; }
  const std::string& name() const { return name_; }
  const std::string& error() const { return error_; }
  std::int32_t DownloadSize() const { return size_; }
  std::int32_t DownloadReceived() const { return received_; }

 private:
  void fail(const std::string& reason);

  State state_ = Idle;
  std::filesystem::path path_;
  std::string name_;
  std::string error_;
  std::int32_t size_ = 0;
  std::int32_t received_ = 0;
  bool cutShort_ = false;  // a block of this file brought fewer bytes than were missing
  std::unique_ptr<std::ofstream> DownloadFile;
};

}  // namespace ctrlmanager

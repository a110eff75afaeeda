/*
 * Helpers that let the archive tests fill a disk, run outside tools and build or read zip files
 * without the code under test. leaveFree sizes its filler from freeOn, and gatherSegments lays out
 * split copies so that a tool started through run can open them. readArchive and writeArchive go
 * through libzip and use the same name and content pairs, so what one writes can be compared with
 * what the other returns.
 */
#include "platform/zipctl/tests/ArchiveTestSupport.h"

#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <fstream>
#include <stdexcept>

#include "testsupport/ForkedChild.h"

namespace zipctl_test {

uint64_t freeOn(const fs::path& folder) {
  struct statvfs info {};
  // f_bavail counts blocks open to unprivileged users, in units of f_frsize. A failed call gives
  // 0, so leaveFree then writes no bytes.
  return statvfs(folder.c_str(), &info) == 0 ? uint64_t{info.f_bavail} * info.f_frsize : 0;
}

void leaveFree(const fs::path& folder, uint64_t room) {
  const uint64_t free = freeOn(folder);
  std::ofstream file(folder / "OTROS.DAT", std::ios::binary);
  const std::string piece = noise(4096, 99);
  // With 10000 bytes free and a room of 1000, left starts at 9000 and goes out as 4096, 4096 and
  // 808. The test on file ends the loop once a write fails.
  for (uint64_t left = free > room ? free - room : 0; left > 0 && file;) {
    const size_t n = static_cast<size_t>(std::min<uint64_t>(left, piece.size()));
    // Flushing each piece makes a full disk show in the stream's state at once, not after more
    // buffered writes.
    file.write(piece.data(), static_cast<std::streamsize>(n)).flush();
    left -= n;
  }
}

int run(const std::vector<std::string>& command, std::string* output, const fs::path& folder) {
  int pipeEnds[2];
  if (pipe(pipeEnds) != 0) throw std::runtime_error("pipe");
  const pid_t child = fork();
  if (child == 0) {
    dup2(pipeEnds[1], 1);
    dup2(pipeEnds[1], 2);
    close(pipeEnds[0]);
    if (!folder.empty() && chdir(folder.c_str()) != 0) _exit(126);
    std::vector<char*> argv;
    for (const auto& a : command) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execvp(argv[0], argv.data());
    _exit(127);
  }
  // While the parent holds a write end open, read never reports end of file.
  close(pipeEnds[1]);
  std::string text;
  std::array<char, 4096> buffer;
  ssize_t n;
  while ((n = read(pipeEnds[0], buffer.data(), buffer.size())) > 0) text.append(buffer.data(), static_cast<size_t>(n));
  close(pipeEnds[0]);
  int status = 0;
  // Waiting comes after draining the pipe, since a child blocked on a full pipe would never exit.
  waitpid(child, &status, 0);
  if (output) *output = text;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

fs::path gatherSegments(const std::vector<fs::path>& media, const fs::path& folder) {
  fs::create_directories(folder);
  for (size_t i = 0; i < media.size(); ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "COPIA.z%02zu", i + 1);
    // Three media give COPIA.z01, COPIA.z02 and COPIA.zip: the last segment takes the .zip name.
    const fs::path target = folder / (i + 1 == media.size() ? std::string("COPIA.zip") : std::string(name));
    fs::copy_file(media[i] / "COPIA.ZIP", target, fs::copy_options::overwrite_existing);
  }
  return folder / "COPIA.zip";
}

std::vector<std::pair<std::string, std::string>> readArchive(const fs::path& file) {
  std::vector<std::pair<std::string, std::string>> entries;
  int code = 0;
  zip_t* archive = zip_open(file.c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &code);
  if (!archive) throw std::runtime_error("not a zip archive: " + file.string());
  for (zip_int64_t i = 0; i < zip_get_num_entries(archive, 0); ++i) {
    zip_stat_t stat;
    zip_stat_index(archive, static_cast<zip_uint64_t>(i), 0, &stat);
    std::string bytes(stat.size, '\0');
    zip_file_t* in = zip_fopen_index(archive, static_cast<zip_uint64_t>(i), 0);
    zip_fread(in, bytes.data(), bytes.size());
    zip_fclose(in);
    entries.emplace_back(stat.name, bytes);
  }
  zip_discard(archive);
  return entries;
}

void writeArchive(const fs::path& file, const std::vector<std::pair<std::string, std::string>>& entries,
                  bool linkLast) {
  int code = 0;
  zip_t* archive = zip_open(file.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &code);
  for (size_t i = 0; i < entries.size(); ++i) {
    const auto& [name, bytes] = entries[i];
    // The final 0 leaves the bytes with the caller. libzip reads them only in zip_close, so
    // entries must stay unchanged until then.
    zip_source_t* source = zip_source_buffer(archive, bytes.data(), bytes.size(), 0);
    const zip_int64_t index = zip_file_add(archive, name.c_str(), source, ZIP_FL_ENC_RAW);
    // The Unix mode sits in the upper 16 bits of the external attributes, hence the shift.
    if (linkLast && i + 1 == entries.size())
      zip_file_set_external_attributes(archive, static_cast<zip_uint64_t>(index), 0, ZIP_OPSYS_UNIX,
                                       static_cast<zip_uint32_t>(S_IFLNK | 0777) << 16);
  }
  if (zip_close(archive) != 0) throw std::runtime_error("cannot write " + file.string());
}

}  // namespace zipctl_test

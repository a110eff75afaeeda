/*
 * Builds the command frames for the board and takes its replies apart. The network parameters make
 * a round trip: readNetworkReply fills them from a reply, checkNetworkParams judges the edited
 * texts, networkIdentifier picks the identity and setNetworkFrame packs both. The frame builders
 * do no such checking themselves, so the checks have to run first. No state is kept here between
 * calls; judgeNewBoard alone carries a value over, in the caller's variable.
 */
#include "ctrlmanager/core/BoardCommands.h"

#include <charconv>
#include <cstdio>

#include "platform/codepage/Cp1252.h"
#include "wire/Codes.h"
#include "wire/FieldValues.h"
#include "wire/FrameWriter.h"

namespace ctrlmanager {

using namespace wire;

namespace {

// The width is a minimum: padded(7, 2) gives "07", while a longer number keeps all its digits. At
// the widths used here, 2 and 4, any 32-bit int fits the buffer.
std::string padded(int value, int width) {
  char text[16];
  std::snprintf(text, sizeof text, "%0*d", width, value);
  return text;
}

// The whole text has to be the number: from_chars skips no leading space and takes no plus sign,
// and stopping before the end counts as failure, so "80 " gives nothing. So does a value too large
// for long.
std::optional<long> wholeNumber(std::string_view text) {
  long value = 0;
  const auto* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(text.data(), end, value);
  if (text.empty() || ec != std::errc() || ptr != end) return std::nullopt;
  return value;
}

bool isAddress(std::string_view text) {
  int parts = 0;
  for (std::size_t start = 0;;) {
    const auto dot = text.find('.', start);
    const auto part = text.substr(start, dot == text.npos ? text.npos : dot - start);
    // An empty part comes from a doubled, leading or trailing point, as in "10..0.1". Leading
    // zeros pass as long as the part has at most three digits.
    if (part.empty() || part.size() > 3) return false;
    const auto value = wholeNumber(part);
    if (!value || *value < 0 || *value > 255) return false;
    ++parts;
    if (dot == text.npos) break;
    start = dot + 1;
  }
  // "10.0.1" passes each part's test and is refused only here, with three parts.
  return parts == 4;
}

bool isPort(std::string_view text) {
  const auto value = wholeNumber(text);
  return value && *value >= 1 && *value <= 65535;
}

}  // namespace

std::string field(const std::vector<std::string>& fields, std::size_t i) {
  return i < fields.size() ? fields[i] : std::string();
}

std::string clockFrame(const platform::clock::LocalDateTime& c) {
  return encodeFrame(C_SETDATETIME, {padded(c.year, 4), padded(c.month, 2), padded(c.day, 2), padded(c.hour, 2),
                                     padded(c.minute, 2), padded(c.second, 2)})
      .value_or(std::string());
}

std::string clockLabel(const platform::clock::LocalDateTime& c, std::string_view dateSeparator,
                       std::string_view timeSeparator) {
  std::string text = padded(c.day, 2);
  text.append(dateSeparator).append(padded(c.month, 2)).append(dateSeparator).append(padded(c.year, 4));
  text += ' ';
  text.append(padded(c.hour, 2)).append(timeSeparator).append(padded(c.minute, 2));
  text.append(timeSeparator).append(padded(c.second, 2));
  return text;
}

NetworkReply readNetworkReply(const std::vector<std::string>& f) {
  NetworkReply reply;
  // Filled by position: field 2 goes to the first member of NetworkParams and field 12 to the
  // last. Reordering the members would put values in the wrong boxes without a compile error.
  reply.params = {field(f, 2), field(f, 3), field(f, 4),  field(f, 5),  field(f, 6), field(f, 7),
                  field(f, 8), field(f, 9), field(f, 10), field(f, 11), field(f, 12)};
  // Tested by size rather than through field(), so that a reply without a version stays distinct
  // from one whose version is empty.
  if (f.size() > 13) reply.firmwareVersion = f[13];
  return reply;
}

std::optional<std::string> checkNetworkParams(const NetworkParams& p) {
  const std::pair<const char*, const std::string*> boxes[] = {
      {"Host name", &p.HostName},     {"DHCP Enable", &p.Dhcp}, {"IP Address", &p.Ip}, {"Gateway", &p.Gateway},
      {"Network Mask", &p.Mask},      {"DNS 1", &p.Dns1},       {"DNS 2", &p.Dns2},    {"Master port", &p.MasterPort},
      {"Office Port", &p.OfficePort}, {"Seed", &p.Seed},
  };
  // This runs over the ten texts that go into the frame before any box is judged for its meaning.
  // Mac is not among them, because the frame carries the identifier as a number instead.
  for (const auto& [label, text] : boxes)
    if (holdsReservedCharacter(*text)) return std::string(label) + ": \"|\" and \"#\" are not allowed.";
  const std::pair<const char*, const std::string*> addresses[] = {{"IP Address", &p.Ip},
                                                                  {"Gateway", &p.Gateway},
                                                                  {"Network Mask", &p.Mask},
                                                                  {"DNS 1", &p.Dns1},
                                                                  {"DNS 2", &p.Dns2}};
  for (const auto& [label, text] : addresses)
    if (!isAddress(*text)) return std::string(label) + ": an address is four numbers from 0 to 255 joined by points.";
  if (!isPort(p.MasterPort)) return "Master port: a port is a number from 1 to 65535.";
  if (!isPort(p.OfficePort)) return "Office Port: a port is a number from 1 to 65535.";
  if (p.MasterPort == p.OfficePort) return "Office Port: the office port must differ from the master port.";
  const auto seed = wholeNumber(p.Seed);
  if (!seed || *seed < kMinSeed || *seed > kMaxSeed) return "Seed: a seed is a number from 99999 to 9999999.";
  return std::nullopt;
}

std::optional<std::int32_t> networkIdentifier(std::string_view mac, std::int32_t fresh) {
  // Compared as text before any conversion, so just this exact spelling is replaced by the fresh
  // identifier.
  if (mac == kUnassignedIdentity) return fresh;
  return toInt32(lenientNumber(mac));
}

std::optional<std::string> setNetworkFrame(const NetworkParams& p, std::int32_t identifier) {
  return encodeFrame(C_SETNETWORK, {p.HostName, p.Dhcp, p.Ip, p.Gateway, p.Mask, p.Dns1, p.Dns2, p.MasterPort,
                                    p.OfficePort, p.Seed, number(identifier)});
}

bool judgeNewBoard(std::string_view version, double& firmwareMinor) {
  const auto dot = version.find('.');
  // Without a point, dot is npos and the whole version is the major part.
  const std::string_view major = version.substr(0, dot);
  if (dot != version.npos) {
    const auto rest = version.substr(dot + 1);
    // Only the text up to a second point counts: "1.68.3" gives the minor part 68.
    firmwareMinor = lenientNumber(rest.substr(0, rest.find('.')));
  }
  // The major part is compared as text, where "2" and "10" both come after "1". So "2.5" is a new
  // board despite its low minor part.
  return firmwareMinor >= 68 || major > std::string_view("1");
}

std::optional<std::string> resetFrame(int mask) {
  if (mask == 0) return std::nullopt;
  // The bits add up: log files and network together are 1 + 4, so the mask is 5.
  return encodeFrame(C_RESETDATA, {number(mask)});
}

bool takesModulePosition(int deviceKind) { return deviceKind == 2 || deviceKind == 5 || deviceKind == 6; }

std::optional<std::string> firmwarePathRefusal(std::string_view path) {
  if (holdsReservedCharacter(path)) return "The firmware file's path may not hold \"|\" or \"#\".";
  for (std::size_t start = 0; start < path.size();) {
    // Takes one UTF-8 character per round: bytes of the form 10xxxxxx belong to the character
    // before them, so a two-byte letter is looked up whole. Starting at start + 1 makes each round
    // advance, even on a stray continuation byte.
    std::size_t end = start + 1;
    while (end < path.size() && (static_cast<unsigned char>(path[end]) & 0xC0) == 0x80) ++end;
    const auto character = path.substr(start, end - start);
    if (!platform::cp1252::representable(character))
      return "The firmware file's path holds \"" + std::string(character) +
             "\", which the board cannot read. Choose a file whose folders and name have no such letter.";
    start = end;
  }
  return std::nullopt;
}

std::optional<std::string> startUpFrame() { return encodeFrame(C_STARTUP, {"0"}); }

std::optional<std::string> checkFirmwareFrame(std::string_view path) {
  return encodeFrame(C_CHECKFWFILE, {std::string(path)});
}

std::optional<std::string> updateFirmwareFrame(std::string_view path, int deviceKind, std::optional<int> position) {
  std::vector<std::string> fields{std::string(path), number(deviceKind)};
  // The position goes last and is left out altogether when there is none, so the frame then has
  // one field fewer.
  if (position) fields.push_back(number(*position));
  return encodeFrame(C_UPDATESMARTFW, fields);
}

std::vector<std::string> logFileNames(const std::vector<std::string>& fields) {
  std::vector<std::string> names;
  const std::string list = field(fields, 2);
  // Needed because the loop would turn an empty list into one empty name.
  if (list.empty()) return names;
  for (std::size_t start = 0;;) {
    const auto comma = list.find(',', start);
    // "LOG1.log,LOG2.log" gives two names; an empty piece between two commas is kept as an empty
    // name.
    names.push_back(list.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  return names;
}

}  // namespace ctrlmanager

/*
 * Reads and writes the small text files of a settings folder: host, port and key=value secrets. A
 * registered embedded server affects both readers: read_server_address returns its address when
 * adrs.txt names no host, and Secrets::load reads its pelm.conf last, so that its values win. It
 * must therefore be registered before the reads that depend on it. Secrets::get falls back to the
 * built-in defaults, which is how read_server_address finds an sslmode without a settings file.
 */
#include "platform/system/server_settings.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QRandomGenerator>
#include <optional>

#include <algorithm>
#include <charconv>
#include <fstream>
#include <stdexcept>

#include "platform/system/text.h"

namespace pelm::sys {
namespace fs = std::filesystem;

namespace {
// A missing file and a blank first line both give an empty string, which the callers take as "not
// set".
std::string first_line(const fs::path& file) {
  std::ifstream in(file);
  std::string line;
  if (in) std::getline(in, line);
  return trim(line);
}

void write_line(const fs::path& file, const std::string& text) {
  fs::create_directories(file.parent_path());
  std::ofstream out(file, std::ios::trunc);
  out << text << "\n";
  if (!out) throw std::runtime_error("cannot write " + file.string());
}
}  // namespace

namespace {
std::optional<EmbeddedServerSettings>& embedded() {
  static std::optional<EmbeddedServerSettings> e;
  return e;
}
}  // namespace

void set_embedded_server(const EmbeddedServerSettings& settings) { embedded() = settings; }
void clear_embedded_server() { embedded().reset(); }
// The pointer leads into the shared slot: it is null when nothing is registered, and must not be
// kept across clear_embedded_server().
const EmbeddedServerSettings* embedded_server() { return embedded() ? &*embedded() : nullptr; }

std::string random_password(int length) {
  // Leaves out I, O, l, 0 and 1, which are easily confused in print. That makes 57 characters; the
  // size below excludes the terminating zero, and bounded() gives 0 to 56.
  static constexpr char alphabet[] = "ABCDEFGHJKLMNPQRSTUVWXYZabcdefghijkmnopqrstuvwxyz23456789";
  constexpr int size = sizeof(alphabet) - 1;
  std::string out;
  auto* source = QRandomGenerator::system();
  for (int i = 0; i < length; ++i) out += alphabet[source->bounded(size)];
  return out;
}

ServerAddress read_server_address(const fs::path& settings_dir) {
  ServerAddress address;
  if (auto host = first_line(settings_dir / "adrs.txt"); !host.empty()) {
    address.host = host;
  } else if (const auto* e = embedded_server()) {
    // Returns at once: port.txt and server.sslmode apply only when adrs.txt names a host or no
    // embedded server is registered.
    return e->address;
  }
  if (auto port_text = first_line(settings_dir / "port.txt"); !port_text.empty()) {
    int port = 0;
    auto [end, ec] = std::from_chars(port_text.data(), port_text.data() + port_text.size(), port);
    // from_chars stops at the first character that is not part of the number, so the end is
    // checked too: "5444x" fails there, while "70000" parses and fails the range.
    if (ec != std::errc() || end != port_text.data() + port_text.size() || port < 1 || port > 65535)
      throw std::runtime_error("The server port in " + (settings_dir / "port.txt").string() +
                               " is not a port number: " + port_text);
    address.port = port;
  }
  // Trimmed here because Secrets keeps values as written, so "server.sslmode= require" works. A
  // key present with nothing after '=' does not fall back to the default and is refused below.
  const std::string sslmode = trim(Secrets::load(settings_dir).get("server.sslmode"));
  static const char* const kModes[] = {"disable", "allow", "prefer", "require", "verify-ca", "verify-full"};
  if (std::find(std::begin(kModes), std::end(kModes), sslmode) == std::end(kModes))
    throw std::runtime_error("The server.sslmode in " + (settings_dir / "pelm.conf").string() +
                             " is not one of disable, allow, prefer, require, verify-ca, verify-full: " + sslmode);
  address.sslmode = sslmode;
  return address;
}

void write_server_address(const fs::path& settings_dir, const ServerAddress& address) {
  write_line(settings_dir / "adrs.txt", address.host);
  write_line(settings_dir / "port.txt", std::to_string(address.port));
}

const std::map<std::string, std::string>& Secrets::defaults() {
  static const std::map<std::string, std::string> values{
      {"role.brask", "torp"},   {"role.BRASK", "torp"},     {"role.BRASK1", "torp"},
      {"role.SYSTEM", "kur580"}, {"role.new_user", "torp"},
      {"code.makers_menu", "vurat"}, {"code.tax_change", "kelp"}, {"code.rate_change", "tolam"},
      {"code.taxation_options", "gubrel"},
      {"code.service_tools", "pobelux"},
      {"server.sslmode", "prefer"},
  };
  return values;
}

// The object holds only what the files set; the defaults are not copied in, so has() is false for
// a key that get() answers from them.
Secrets Secrets::load(const fs::path& settings_dir) {
  Secrets secrets;
  secrets.read_file(settings_dir / "pelm.conf");
  if (const auto* e = embedded_server()) secrets.read_file(e->settings_dir / "pelm.conf");
  return secrets;
}

void Secrets::read_file(const fs::path& file) {
  std::error_code ec;
  auto perms = fs::status(file, ec).permissions();
  if (ec || !fs::exists(file)) return;
  // Any single permission bit of group or others is enough: 0644 is set to 0600 before the file is
  // read.
  if ((perms & (fs::perms::group_all | fs::perms::others_all)) != fs::perms::none)
    fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write, ec);

  std::ifstream in(file);
  std::string line;
  while (std::getline(in, line)) {
    // A comment needs its '#' in the first column; with a blank before it, a line containing '='
    // is read as a setting.
    if (line.empty() || line[0] == '#') continue;
    // Split at the first '=', so a value may contain more of them: "role.x=a=b" gives "a=b". When
    // a key is repeated, the last line wins.
    auto eq = line.find('=');
    if (eq == std::string::npos) continue;
    // The value is taken as written after '=': a password may end in a blank.
    values_[trim(line.substr(0, eq))] = line.substr(eq + 1);
  }
}

std::string Secrets::get(const std::string& key) const {
  // A key set to a blank value is found here and returned blank; only an absent key reaches the
  // defaults.
  if (auto it = values_.find(key); it != values_.end()) return it->second;
  if (auto it = defaults().find(key); it != defaults().end()) return it->second;
  return {};
}

void Secrets::save(const fs::path& settings_dir) const {
  fs::create_directories(settings_dir);
  const fs::path file = settings_dir / "pelm.conf";
  // Written whole under a temporary name made owner-only before anything is
  // written into it, then renamed over the old file.
  const fs::path temp = settings_dir / ".pelm.conf.new";
  ::unlink(temp.c_str());
  const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, S_IRUSR | S_IWUSR);
  if (fd < 0) throw std::runtime_error("cannot write " + file.string());
  ::fchmod(fd, S_IRUSR | S_IWUSR);
  std::string text = "# Passwords of the program's server roles and access codes. Owner-only.\n";
  // Writes one line for each key, so a value must not contain a line break. Comments of the old
  // file are lost, and values that load() merged from the embedded server's file are written as
  // well.
  for (const auto& [key, value] : values_) text += key + "=" + value + "\n";
  const bool written = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
  // Synced before the rename, so that after a crash the final name does not lead to contents that
  // never reached the disk.
  const bool closed = ::fsync(fd) == 0 && ::close(fd) == 0;
  std::error_code ec;
  if (written && closed) fs::rename(temp, file, ec);
  // Up to a successful rename the old file is untouched, so a failure leaves the previous settings
  // in force.
  if (!written || !closed || ec) {
    fs::remove(temp, ec);
    throw std::runtime_error("cannot write " + file.string());
  }
}

bool codes_equal(const std::string& typed, const std::string& stored) {
  // Differing lengths set a bit at the start, and |= never clears one. The loop then runs over the
  // longer text with 0 for missing characters: "ab" against "abc" starts at 1 and stays non-zero.
  // Two empty texts are equal, so a caller must rule out a blank stored code itself.
  unsigned char diff = typed.size() == stored.size() ? 0 : 1;
  const std::size_t n = std::max(typed.size(), stored.size());
  for (std::size_t i = 0; i < n; ++i) {
    unsigned char a = i < typed.size() ? typed[i] : 0;
    unsigned char b = i < stored.size() ? stored[i] : 0;
    diff |= a ^ b;
  }
  return diff == 0;
}

}  // namespace pelm::sys

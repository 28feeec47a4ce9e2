#include "platform/system/server_settings.h"

#include <sys/stat.h>

#include <algorithm>
#include <charconv>
#include <fstream>
#include <stdexcept>

#include "platform/system/text.h"

namespace pelm::sys {
namespace fs = std::filesystem;

namespace {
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

ServerAddress read_server_address(const fs::path& settings_dir) {
  ServerAddress address;
  if (auto host = first_line(settings_dir / "adrs.txt"); !host.empty()) address.host = host;
  if (auto port_text = first_line(settings_dir / "port.txt"); !port_text.empty()) {
    int port = 0;
    auto [end, ec] = std::from_chars(port_text.data(), port_text.data() + port_text.size(), port);
    if (ec != std::errc() || end != port_text.data() + port_text.size() || port < 1 || port > 65535)
      throw std::runtime_error("The server port in " + (settings_dir / "port.txt").string() +
                               " is not a port number: " + port_text);
    address.port = port;
  }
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
      {"server.sslmode", "prefer"},
  };
  return values;
}

Secrets Secrets::load(const fs::path& settings_dir) {
  Secrets secrets;
  const fs::path file = settings_dir / "pelm.conf";
  std::error_code ec;
  auto perms = fs::status(file, ec).permissions();
  if (ec || !fs::exists(file)) return secrets;
  if ((perms & (fs::perms::group_all | fs::perms::others_all)) != fs::perms::none)
    fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write, ec);

  std::ifstream in(file);
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    auto eq = line.find('=');
    if (eq == std::string::npos) continue;
    // The value is taken as written after '=': a password may end in a blank.
    secrets.values_[trim(line.substr(0, eq))] = line.substr(eq + 1);
  }
  return secrets;
}

std::string Secrets::get(const std::string& key) const {
  if (auto it = values_.find(key); it != values_.end()) return it->second;
  if (auto it = defaults().find(key); it != defaults().end()) return it->second;
  return {};
}

void Secrets::save(const fs::path& settings_dir) const {
  fs::create_directories(settings_dir);
  const fs::path file = settings_dir / "pelm.conf";
  const mode_t old_mask = ::umask(077);
  std::ofstream out(file, std::ios::trunc);
  ::umask(old_mask);
  out << "# Passwords of the program's server roles and access codes. Owner-only.\n";
  for (const auto& [key, value] : values_) out << key << "=" << value << "\n";
  out.close();
  fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write);
}

bool codes_equal(const std::string& typed, const std::string& stored) {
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

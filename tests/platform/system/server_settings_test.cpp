// Server address and secrets beside the program.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/system/server_settings.h"

namespace pelm::sys {
namespace {
namespace fs = std::filesystem;

// Reads the server address and the secrets from a scratch folder, into which each test writes the
// setting files it needs. The folder is emptied before and removed after each test, so a first
// read shows the values used when no file is there. The process id in its name keeps test programs
// running at once apart.
class SettingsDir : public ::testing::Test {
 protected:
  SettingsDir() : dir(fs::temp_directory_path() / ("pelm-settings-" + std::to_string(::getpid()))) {
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  ~SettingsDir() override { fs::remove_all(dir); }
  void write(const std::string& name, const std::string& text) { std::ofstream(dir / name) << text; }
  fs::path dir;
};

TEST_F(SettingsDir, AddressAndPortComeFromTheirFiles) {
  EXPECT_EQ(read_server_address(dir).host, "127.0.0.1");
  EXPECT_EQ(read_server_address(dir).port, 5444);
  write("adrs.txt", "  192.0.2.10 \r\n");
  write("port.txt", "5433\n");
  EXPECT_EQ(read_server_address(dir).host, "192.0.2.10");
  EXPECT_EQ(read_server_address(dir).port, 5433);
}

TEST_F(SettingsDir, APortThatIsNotANumberIsAnError) {
  // Trailing letters after digits fail, and so do numbers outside 1 to 65535; none of them falls
  // back to the default port.
  for (const char* bad : {"54x", "0", "70000", "-1"}) {
    write("port.txt", bad);
    EXPECT_THROW(read_server_address(dir), std::runtime_error) << bad;
  }
}

TEST_F(SettingsDir, SslModeComesFromTheSettingsAndMustBeOneLibpqKnows) {
  EXPECT_EQ(read_server_address(dir).sslmode, "prefer");
  write("pelm.conf", "server.sslmode=verify-full \n");
  EXPECT_EQ(read_server_address(dir).sslmode, "verify-full");
  // The last value starts with a real mode, so matching only the beginning would let its second
  // keyword through.
  for (const char* bad : {"", "yes", "require' host='elsewhere"}) {
    write("pelm.conf", std::string("server.sslmode=") + bad + "\n");
    EXPECT_THROW(read_server_address(dir), std::runtime_error) << bad;
  }
}

TEST_F(SettingsDir, SecretsHaveTheirBuiltInDefaultsAndAreOwnerOnly) {
  auto s = Secrets::load(dir);
  EXPECT_EQ(s.role_password("SYSTEM"), "kur580");
  EXPECT_EQ(s.role_password("brask"), "torp");

  write("pelm.conf", "# site\nrole.SYSTEM=n3w pass \n");
  // Opened to everybody first, so the check below shows that load itself takes the rights of group
  // and others away.
  fs::permissions(dir / "pelm.conf", fs::perms::all);
  s = Secrets::load(dir);
  EXPECT_EQ(s.role_password("SYSTEM"), "n3w pass ") << "a trailing blank is part of the password";
  EXPECT_EQ(fs::status(dir / "pelm.conf").permissions() & (fs::perms::group_all | fs::perms::others_all),
            fs::perms::none);

  // Read back through a new load, so the value must have gone through the file.
  s.set("role.brask", "other");
  s.save(dir);
  EXPECT_EQ(Secrets::load(dir).role_password("brask"), "other");
  EXPECT_EQ(fs::status(dir / "pelm.conf").permissions() & (fs::perms::group_all | fs::perms::others_all),
            fs::perms::none);
}

TEST(AccessCodes, CompareWholeCodes) {
  EXPECT_TRUE(codes_equal("kur580", "kur580"));
  EXPECT_FALSE(codes_equal("kur58", "kur580"));
  EXPECT_FALSE(codes_equal("kur5800", "kur580"));
  EXPECT_FALSE(codes_equal("", "x"));
}

}  // namespace
}  // namespace pelm::sys

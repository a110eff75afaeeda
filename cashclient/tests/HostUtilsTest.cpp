/*
 * Checks how the client recognises its own machine and where it looks for the service program. The
 * first test takes the real computer name and addresses, so its table fits whichever machine runs
 * it. The second changes a test drive and a registry value step by step and asks again after each
 * change, so its order matters: nothing installed, the system folder alone, a registered folder
 * that wins over it, then the system folder again.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "cashclient/HostUtils.h"
#include "platform/registry/Registry.h"
#include "platform/winsock/LocalHost.h"
#include "testsupport/TestEnvironment.h"

using namespace tw;
namespace fs = std::filesystem;

TEST(HostUtils, AddressesOfThisPC) {
  std::string name = NomOrdinador();
  ASSERT_FALSE(name.empty());
  std::string otherCase = name;
  for (auto& c : otherCase) c = char(std::islower(static_cast<unsigned char>(c)) ? std::toupper(c) : std::tolower(c));
  const auto addresses = platform::winsock::localAddresses();
  ASSERT_FALSE(addresses.empty());
  struct Case {
    std::string address;
    bool local;
  };
  const Case cases[] =
      {
          {"127.0.0.1", true},  {"127.45.6.7", true}, {"127", false},    {"localhost", true},
          {"LocalHost", true},  {name, true},         {otherCase, true}, {addresses.back(), true},
          {"192.0.2.1", false},  // documentation range, bound to no interface here
      };
  for (const auto& c : cases) EXPECT_EQ(EsHostLocal(c.address), c.local) << c.address;
}

TEST(HostUtils, ServiceProgramFromTheRegisteredFolderThenTheSystemFolder) {
  testsupport::TestEnvironment env;
  EXPECT_TRUE(RutaServei().empty());
  EXPECT_TRUE(serviceProgram().empty());

  const auto system = env.writeFile("drive_c/windows/system32/twarden", "#!/bin/sh\n");
  EXPECT_EQ(fs::canonical(DirSistema()), fs::canonical(system.parent_path()));
  EXPECT_EQ(serviceProgram(), system) << "names match without regard to case";

  const auto registered = env.writeFile("drive_c/Tillwarden/TWarden", "#!/bin/sh\n");
  platform::registry::Value folder;
  folder.text = "C:\\Tillwarden";
  ASSERT_EQ(platform::registry::setValue("SOFTWARE\\Tillwarden", "ConfigPath", folder), platform::registry::kSuccess);
  EXPECT_EQ(fs::canonical(RutaServei()), fs::canonical(registered.parent_path()));
  EXPECT_EQ(fs::canonical(serviceProgram()), fs::canonical(registered));

  // The registry value stays, so the lookup has to test the folder itself before falling back.
  fs::remove_all(registered.parent_path());
  EXPECT_TRUE(RutaServei().empty()) << "a registered folder that is gone counts as none";
  EXPECT_EQ(serviceProgram(), system);
}

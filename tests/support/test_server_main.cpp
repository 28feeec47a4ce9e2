// pelm_test_server: starts and stops the private server of a test run.
//   pelm_test_server start <folder>   prints the PELM_TEST_* settings to export
//   pelm_test_server stop <folder>
#include <iostream>
#include <string>

#include "platform/system/local_cluster.h"
#include "platform/system/tool_runner.h"

// Runs one verb per call and reports through the exit code: 0 for success, 2 for wrong usage, 1
// when a cluster step throws. Both verbs build the same setup from the folder, so stop must be
// given the folder that start was given.
int main(int argc, char** argv) {
  using namespace pelm::sys;
  if (argc != 3) {
    std::cerr << "usage: pelm_test_server start|stop <folder>\n";
    return 2;
  }
  const std::string verb = argv[1];
  const std::filesystem::path root = argv[2];
  ClusterSetup setup{.data_dir = root / "data",
                   .socket_dir = root / "socket",
                   .port = 5432,
                   .superuser = "SYSTEM",
                   .trust_superuser_on_socket = true};
  LocalCluster cluster(setup);
  try {
    if (verb == "start") {
      // PostgreSQL refuses to run as root, so under root the folder goes to the postgres account.
      make_owned_dir(root, running_as_root() ? "postgres" : "");
      // A folder already initialised is started again with its data.
      if (!cluster.initialised()) cluster.init();
      cluster.start();
      std::cout << "export PELM_TEST_PGHOST=" << setup.socket_dir.string() << "\n"
                << "export PELM_TEST_PGPORT=" << setup.port << "\n"
                << "export PELM_TEST_PGUSER=" << setup.superuser << "\n";
    } else if (verb == "stop") {
      cluster.stop();
    } else {
      std::cerr << "unknown command " << verb << "\n";
      return 2;
    }
  } catch (const std::exception& e) {
    std::cerr << e.what() << "\n";
    return 1;
  }
  return 0;
}

// The scenario reader: any text as a scenario file.
#include "player/scenario/Scenario.h"

#include <cstdint>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::vector<std::string> errors;
  const std::vector<player::ScenarioStep> steps =
      player::ParseScenario(std::string(reinterpret_cast<const char*>(data), size), "fuzz.txt", &errors);
  (void)steps;
  return 0;
}

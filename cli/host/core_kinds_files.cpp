/*
 * Builds one record for each online processor from small files under a root directory. The hybrid
 * PMU lists are read once into a map, then each processor's own directory is read in turn. Without
 * the online list there are no records; any other missing file only leaves its field absent.
 */
#include "cli/host/core_kinds_files.h"

#include <limits>
#include <map>
#include <utility>

#include "cli/host/arm_processor_name.h"
#include "cli/host/machine_files.h"

namespace orv::cli {
namespace {

namespace fs = std::filesystem;

std::optional<std::vector<int>> ListIn(const fs::path& file) {
  const std::optional<std::string> text = TextIn(file);
  return text ? ProcessorListOf(*text) : std::nullopt;
}

std::optional<int> IntIn(const fs::path& file) {
  const std::optional<int64_t> value = WholeIn(file);
  // A value beyond int counts as unread, as the cast would change it.
  if (!value || *value > std::numeric_limits<int>::max()) return std::nullopt;
  return static_cast<int>(*value);
}

}  // namespace

std::vector<ProcessorKindFacts> ProcessorKindFactsFromFiles(const fs::path& root) {
  const fs::path cpus = root / "sys/devices/system/cpu";
  const std::optional<std::vector<int>> online = ListIn(cpus / "online");
  if (!online) return {};

  // Each PMU's processors as the kind they name.
  std::map<int, std::string> hybridTypes;
  // An absent list adds no types, so machines without these PMUs leave the map empty.
  for (const auto& [pmu, type] : {std::pair{"cpu_core", "performance"}, std::pair{"cpu_atom", "efficient"}}) {
    for (const int n : ListIn(root / "sys/devices" / pmu / "cpus").value_or(std::vector<int>{})) {
      hybridTypes[n] = type;
    }
  }

  std::map<std::pair<int64_t, int64_t>, int> coreIds;
  std::vector<ProcessorKindFacts> facts;
  for (const int n : *online) {
    const fs::path own = cpus / ("cpu" + std::to_string(n));
    ProcessorKindFacts f;
    f.processor = n;
    const std::optional<int64_t> package = WholeIn(own / "topology/physical_package_id");
    const std::optional<int64_t> core = WholeIn(own / "topology/core_id");
    if (package && core) {
      // The size is taken before the insertion, and a known pair keeps its id: (0,0), (0,1),
      // (0,0), (1,0) give 0, 1, 0, 2.
      f.core = coreIds.emplace(std::pair{*package, *core}, static_cast<int>(coreIds.size())).first->second;
    }
    if (const auto type = hybridTypes.find(n); type != hybridTypes.end()) f.hybridType = type->second;
    if (const std::optional<std::string> midr = TextIn(own / "regs/identification/midr_el1")) {
      if (const std::optional<ArmMidr> fields = MidrFromRegister(*midr)) f.part = ArmProcessorName(*fields);
    }
    f.capacity = IntIn(own / "cpu_capacity");
    f.highestPerf = IntIn(own / "acpi_cppc/highest_perf");
    f.maxMhz = MhzIn(own / "cpufreq/cpuinfo_max_freq");
    facts.push_back(f);
  }
  return facts;
}

}  // namespace orv::cli

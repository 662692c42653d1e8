// tarvolink-node.js: the show on its virtual PC under node, flat out, with nothing shown. With
// --hashes it writes the same list as the native program's --hashes, which proves the frames equal.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "host/hashes/monitor_hashes.h"
#include "host/program_name.h"
#include "machine/machine.h"
#include "show/show.h"
#include "web/web_options.h"

namespace {

constexpr int usageExitCode = 2, hostFailureExitCode = 3;  // as the native program's

// The program's name with "-node": what its messages start with.
const std::string name = std::string(host::programName) + "-node";

struct FileClose {
  void operator()(std::FILE* file) const { std::fclose(file); }
};

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string_view> arguments(argv + 1, argv + argc);
  const web::WebParse parsed = web::ParseArguments(arguments, web::Surface::Node);
  if (!parsed.options) {
    std::fprintf(stderr, "%s: %s\n", name.c_str(), parsed.error.c_str());
    return usageExitCode;
  }
  const web::WebOptions& options = *parsed.options;

  std::unique_ptr<std::FILE, FileClose> hashFile;
  std::FILE* hashOut = nullptr;
  if (options.hashes) {
    if (*options.hashes == "-") {
      hashOut = stdout;
    } else {
      hashFile.reset(std::fopen(options.hashes->c_str(), "wb"));
      if (!hashFile) {
        std::fprintf(stderr, "%s: cannot write the hashes into '%s': %s\n", name.c_str(), options.hashes->c_str(),
                     std::strerror(errno));
        return hostFailureExitCode;
      }
      hashOut = hashFile.get();
    }
  }
  host::MonitorHashes hashes([hashOut](std::string_view line) {
    std::fwrite(line.data(), 1, line.size(), hashOut);
    std::fputc('\n', hashOut);
  });
  std::vector<machine::FrontEnd*> frontEnds;
  if (hashOut != nullptr) frontEnds.push_back(&hashes);

  machine::Machine pc(options.machine, frontEnds);
  const int exitCode = pc.Run(ProgramEntry);
  if (hashOut != nullptr && (std::fflush(hashOut) != 0 || std::ferror(hashOut))) {
    std::fprintf(stderr, "%s: cannot write the hashes into '%s'\n", name.c_str(), options.hashes->c_str());
    return hostFailureExitCode;
  }
  return exitCode;
}

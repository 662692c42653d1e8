// The output file's checks before the show, and its publication after it.
#include "host/record/output_file.h"

#include <string>
#include <system_error>

#include "host/files/publishable_name.h"
#include "host/host_error.h"
#include "host/quoted.h"

namespace host {

namespace {

// Holds a recording in a temporary file until it is whole: the constructor checks the target
// before it creates anything, and Commit publishes under the same replace policy, so both ends
// agree on what --force allows.
std::string Quoted(const std::filesystem::path& path) { return host::Quoted(path.native()); }

std::string ExistsMessage(const std::filesystem::path& target) {
  return host::Quoted(target.native()) + " already exists (pass --force to overwrite it)";
}

}  // namespace

OutputFile::OutputFile(std::filesystem::path target, bool overwrite)
    : target_(std::move(target)), overwrite_(overwrite) {
  files::CheckPublishable(target_, overwrite_ ? files::Replace::Always : files::Replace::Never,
                          " (pass --force to overwrite it)");
  // A bare name such as show.mp4 has an empty parent path, so "." stands for the current
  // directory.
  const std::filesystem::path directory = target_.parent_path().empty() ? "." : target_.parent_path();
  try {
    file_.emplace(directory);
  } catch (const files::CannotCreate& failure) {
    throw HostError("cannot write the recording into " + Quoted(directory) + ": " +
                    std::error_code(failure.error, std::generic_category()).message());
  }
}

void OutputFile::Commit() {
  // A false result is reported as a taken name; removing the temporary file is left to the caller,
  // through Discard.
  if (!file_->Publish(target_, overwrite_ ? files::Replace::Always : files::Replace::Never)) {
    throw HostError(ExistsMessage(target_));
  }
}

}  // namespace host

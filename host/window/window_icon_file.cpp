// Finding the window's icon beside the program or in the installed icon theme.
#include "host/window/window_icon_file.h"

#include <system_error>

#include "host/host_error.h"

namespace host {

namespace {

constexpr const char* iconName = "tarvolink.png";
constexpr const char* iconSizes[] = {"64x64", "48x48"};

}  // namespace

std::vector<std::filesystem::path> WindowIconPlaces(const std::filesystem::path& programFolder) {
  // The installed theme is found from bin/ by the path the build worked out for this layout.
  const std::filesystem::path installed = programFolder / INTRO_INSTALLED_ICON_FOLDER;
  std::vector<std::filesystem::path> places;
  for (const char* size : iconSizes) places.push_back(programFolder / "icons" / size / "apps" / iconName);
  for (const char* size : iconSizes) places.push_back((installed / size / "apps" / iconName).lexically_normal());
  return places;
}

std::optional<std::filesystem::path> FindWindowIcon(const std::filesystem::path& programFolder) {
  for (const std::filesystem::path& place : WindowIconPlaces(programFolder)) {
    std::error_code error;
    if (std::filesystem::is_regular_file(place, error)) return place;
  }
  return std::nullopt;
}

std::optional<ArgbPicture> LoadWindowIcon(const std::filesystem::path& programFolder) {
  const std::optional<std::filesystem::path> found = FindWindowIcon(programFolder);
  if (!found) return std::nullopt;
  try {
    return DecodePngFile(*found);
  } catch (const HostError&) {
    return std::nullopt;  // a damaged icon costs the window its icon, not the show
  }
}

}  // namespace host

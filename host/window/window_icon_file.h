// The program's icon for its window: found from the program's own folder, as the build tree and
// the installed tree lay it out, and decoded for the window module.
#pragma once

#include <filesystem>
#include <optional>
#include <vector>

#include "host/png/png_decoder.h"

namespace host {

// Where a program in `programFolder` looks for its icon, in order: the build tree's
// icons/NxN/apps/tarvolink.png beside it, then the installed icon theme's
// ../share/icons/hicolor/NxN/apps/tarvolink.png; 64 × 64 before 48 × 48 in each.
std::vector<std::filesystem::path> WindowIconPlaces(const std::filesystem::path& programFolder);

// The first of those places that holds a file; none when none does.
std::optional<std::filesystem::path> FindWindowIcon(const std::filesystem::path& programFolder);

// The icon found from `programFolder`, decoded; none when it is missing or cannot be decoded (the
// window then keeps the window manager's own icon).
std::optional<ArgbPicture> LoadWindowIcon(const std::filesystem::path& programFolder);

}  // namespace host

// The scales' tables in the layout the page's shaders take: tap by tap, a row of weights a tap.
#include "web/page/gpu_picture.h"

#include <cstddef>
#include <span>

#include "host/picture/scaler.h"
#include "host/picture/tap_by_tap.h"

namespace web {

namespace {

using host::TapByTap;

// The address page.js reads a table at (wasm32's addresses are 32 bits).
template <typename T>
int32_t Address(const T* table) {
  return static_cast<int32_t>(reinterpret_cast<std::uintptr_t>(table));
}

}  // namespace

void GpuTables::For(host::Scale scale, const host::IndexedPicture& picture, host::Size size, GpuPicture& out) {
  const host::Size source{picture.width, picture.height};
  // Renamed before the comparison below, so going from nearest to sharp at a whole multiple, such
  // as 320 × 200 on 640 × 400, counts as no change and leaves the tables alone.
  if (scale == host::Scale::sharp && host::DrawsAsNearest(scale, source, size)) scale = host::Scale::nearest;
  // The whole chain of || is the condition. made_ makes the first call report a change even when
  // its scale and sizes equal the members' initial values.
  out.tablesChanged = !made_ || scale != scale_ || source != source_ || size != size_ ? 1 : 0;
  out.scale = scale == host::Scale::nearest ? 0 : scale == host::Scale::sharp ? 1 : 2;
  if (out.tablesChanged == 0) return;  // `out` holds them from the last call
  made_ = true;
  scale_ = scale;
  source_ = source;
  size_ = size;
  if (scale == host::Scale::sharp) {
    columns_ = host::SharpAxis::Between(source.width, size.width);
    rows_ = host::SharpAxis::Between(source.height, size.height);
    // The weights are laid out anew, a whole row for each tap: at a width of 640, tap 2 of column
    // 5 lands at 2 × 640 + 5 = 1285. The addresses are taken only after this, since filling a
    // vector can move its storage.
    TapByTap(std::span<const uint16_t>(columns_.weight), columns_.taps, size.width, columnWeight_);
    TapByTap(std::span<const uint16_t>(rows_.weight), rows_.taps, size.height, rowWeight_);
    out.columnTaps = columns_.taps;
    out.columnFirst = Address(columns_.first.data());
    out.columnWeight = Address(columnWeight_.data());
    out.rowTaps = rows_.taps;
    out.rowFirst = Address(rows_.first.data());
    out.rowWeight = Address(rowWeight_.data());
  }
  if (scale == host::Scale::crt) {
    const host::CrtTables tables =
        crt_.Tables(picture.width, picture.height, host::ScanLinesOf(picture), size.width, size.height);
    // Sharp keeps its row weights in this same vector, so a change between the two scales has to
    // come through here again; scale_ in the comparison above sees to that.
    TapByTap(tables.rowWeight, tables.rowTaps, size.height, rowWeight_);
    out.columnTaps = tables.columnTaps;
    out.columnFirst = Address(tables.columnFirst.data());
    out.columnWeight = Address(tables.columnWeight.data());  // already tap by tap
    out.rowTaps = tables.rowTaps;
    out.rowFirst = Address(tables.rowFirst.data());
    out.rowWeight = Address(rowWeight_.data());
    out.lineGain = Address(tables.lineGain.data());
    // An empty vector's data() need not be null, so the 0 that stands for no grille is written
    // out.
    out.maskGain = tables.maskGain.empty() ? 0 : Address(tables.maskGain.data());
    out.glowAcross = Address(tables.glowAcross.data());
    out.glowAcrossSize = static_cast<int32_t>(tables.glowAcross.size());
    out.glowDown = Address(tables.glowDown.data());
    out.glowDownSize = static_cast<int32_t>(tables.glowDown.size());
    out.glowStrength = tables.glowStrength;
  }
}

}  // namespace web

// The scales' tables in the window module's layout: tap by tap, a row of weights a tap.
#include "host/window/gpu_look.h"

#include <span>

#include "host/picture/scaler.h"
#include "host/picture/tap_by_tap.h"
#include "host/picture/sharp_scale.h"

namespace host {

namespace {

// The result only points into `first` and `weight`, so both must be filled before this is called
// and neither resized while the look is in use.
IntroWindowAxis Axis(int sourceSize, int outputSize, int taps, const std::vector<int32_t>& first,
                     const std::vector<float>& weight) {
  return IntroWindowAxis{sourceSize, outputSize, taps, first.data(), weight.data()};
}

}  // namespace

const IntroWindowLook& GpuLook::For(Scale scale, const IndexedPicture& picture, Size place) {
  const Size source{picture.width, picture.height};
  // At a whole multiple sharp is nearest: no tables to hand over.
  if (scale == Scale::sharp && DrawsAsNearest(scale, source, place)) scale = Scale::nearest;
  // Compared after sharp may have become nearest, so scale_ holds the scale really drawn. made_
  // forces the first call to build, even when its arguments equal the members' starting values.
  if (made_ && scale == scale_ && source == source_ && place == place_) return look_;
  // Read before the reset below, which would wipe the count and let a new look pass for an old
  // one.
  const uint64_t generation = look_.generation + 1;
  // Starts from an empty look, so that no pointer of the previous scale stays behind, such as the
  // CRT's mask when the scale turns to sharp.
  look_ = IntroWindowLook{};
  look_.generation = generation;
  scale_ = scale;
  source_ = source;
  place_ = place;
  made_ = true;
  switch (scale) {
    case Scale::nearest:
      look_.scale = INTRO_WINDOW_SCALE_NEAREST;
      break;
    case Scale::sharp:
      MakeSharp(source, place);
      break;
    case Scale::crt:
      MakeCrt(picture, place);
      break;
  }
  return look_;
}

// The axes are locals, so their tables are copied into members that outlive this call; the 16-bit
// weights become floats, reordered tap by tap on the way.
void GpuLook::MakeSharp(Size source, Size place) {
  look_.scale = INTRO_WINDOW_SCALE_SHARP;
  const SharpAxis columns = SharpAxis::Between(source.width, place.width);
  const SharpAxis rows = SharpAxis::Between(source.height, place.height);
  columnFirst_.assign(columns.first.begin(), columns.first.end());
  rowFirst_.assign(rows.first.begin(), rows.first.end());
  TapByTap(std::span<const uint16_t>(columns.weight), columns.taps, place.width, columnWeight_);
  TapByTap(std::span<const uint16_t>(rows.weight), rows.taps, place.height, rowWeight_);
  // The pointers are taken last, once the vectors have their final size: a later assign could move
  // their memory.
  look_.columns = Axis(source.width, place.width, columns.taps, columnFirst_, columnWeight_);
  look_.rows = Axis(source.height, place.height, rows.taps, rowFirst_, rowWeight_);
}

void GpuLook::MakeCrt(const IndexedPicture& picture, Size place) {
  look_.scale = INTRO_WINDOW_SCALE_CRT;
  const CrtTables tables = crt_.Tables(picture.width, picture.height, ScanLinesOf(picture), place.width, place.height);
  columnFirst_.assign(tables.columnFirst.begin(), tables.columnFirst.end());
  columnWeight_.assign(tables.columnWeight.begin(), tables.columnWeight.end());  // already tap by tap
  rowFirst_.assign(tables.rowFirst.begin(), tables.rowFirst.end());
  // Unlike the column weights, the row weights do not come tap by tap and are reordered here.
  TapByTap(tables.rowWeight, tables.rowTaps, place.height, rowWeight_);
  look_.columns = Axis(picture.width, place.width, tables.columnTaps, columnFirst_, columnWeight_);
  look_.rows = Axis(picture.height, place.height, tables.rowTaps, rowFirst_, rowWeight_);
  // From here on nothing is copied: the look points at the data of the tables crt_ handed out,
  // which is why it holds only until the next call.
  look_.line_gain = tables.lineGain.data();
  // data() of an empty range need not be null, so a look without a mask is given an explicit null.
  look_.mask_gain = tables.maskGain.empty() ? nullptr : tables.maskGain.data();
  look_.glow_across = tables.glowAcross.data();
  look_.glow_across_size = static_cast<int32_t>(tables.glowAcross.size());
  look_.glow_down = tables.glowDown.data();
  look_.glow_down_size = static_cast<int32_t>(tables.glowDown.size());
  look_.glow_strength = tables.glowStrength;
}

}  // namespace host

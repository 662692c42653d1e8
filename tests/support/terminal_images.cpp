// A small sixel and kitty reader, and the scripted terminal.
#include "tests/support/terminal_images.h"

#include <fcntl.h>
#include <png.h>
#include <poll.h>
#include <pty.h>
#include <sys/eventfd.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

#include "tests/support/wait_until.h"

namespace terminal_images {

namespace {

// Digits from `at`; moves `at` past them. 0 when there are none.
int Number(std::string_view body, std::size_t& at) {
  int value = 0;
  while (at < body.size() && body[at] >= '0' && body[at] <= '9') value = value * 10 + (body[at++] - '0');
  return value;
}

// Decodes what follows the `q` of a sixel sequence into one colour register per pixel, with -1
// where nothing was painted. Decoding ends at the first error, so an image with errors may be only
// partly filled.
SixelImage DecodeSixel(std::string_view body) {
  SixelImage image;
  std::size_t at = 0;
  if (at < body.size() && body[at] == '"') {
    ++at;
    int fields[4] = {};
    for (int i = 0; i < 4; ++i) {
      fields[i] = Number(body, at);
      if (i < 3 && at < body.size() && body[at] == ';') ++at;
    }
    // The first two fields are the pixel aspect and go unused: "1;1;320;200" gives a width of 320
    // and a height of 200.
    image.width = fields[2];
    image.height = fields[3];
  } else {
    image.errors.push_back("no raster attributes");
    return image;
  }
  image.registers.assign(static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height), -1);
  int x = 0, band = 0, current = 0;
  auto paint = [&](char sixel, int count) {
    // Six pixels, one above the other, with the lowest bit on top: '~' (126) gives 63 and paints
    // all six rows, 'A' (65) gives 2 and paints only the second.
    const int bits = sixel - 63;
    for (int i = 0; i < count; ++i, ++x) {
      for (int row = 0; row < 6; ++row) {
        // Clear bits are passed over before the bounds check, so a last band may reach below the
        // raster as long as it paints nothing there.
        if ((bits & (1 << row)) == 0) continue;
        const int y = band * 6 + row;
        if (x >= image.width || y >= image.height) {
          image.errors.push_back("a pixel outside the raster at " + std::to_string(x) + "," + std::to_string(y));
          return;
        }
        image.registers[static_cast<std::size_t>(y * image.width + x)] = current;
      }
    }
  };
  while (at < body.size() && image.errors.empty()) {
    const char c = body[at];
    if (c == '#') {
      ++at;
      const int reg = Number(body, at);
      // With parameters, `#` defines a register and leaves the current one alone; without them it
      // selects. "#3;2;100;0;0" makes register 3 full red in percent, and a later "#3" paints with
      // it.
      if (at < body.size() && body[at] == ';') {
        ++at;
        const int model = Number(body, at);
        int values[3] = {};
        for (int& value : values) {
          if (at < body.size() && body[at] == ';') ++at;
          value = Number(body, at);
        }
        if (model != 2) image.errors.push_back("a colour not in RGB");
        image.percent[reg] = {values[0], values[1], values[2]};
      } else {
        if (!image.percent.contains(reg)) image.errors.push_back("register " + std::to_string(reg) + " used undefined");
        current = reg;
      }
    } else if (c == '!') {
      ++at;
      const int count = Number(body, at);
      if (at >= body.size() || body[at] < 63 || body[at] > 126) {
        image.errors.push_back("a repeat without a sixel");
        break;
      }
      // "!5~" paints five full columns. A repeat without digits has a count of 0 and paints
      // nothing.
      paint(body[at++], count);
    } else if (c == '$') {
      // Back to the left edge of the same band, so that another colour can be laid over it; where
      // two colours meet, the later one stays.
      x = 0;
      ++at;
    } else if (c == '-') {
      x = 0;
      // A band is six rows high, so band 2 starts at row 12.
      ++band;
      ++at;
    } else if (c >= 63 && c <= 126) {
      paint(c, 1);
      ++at;
    } else {
      // `at` does not move here; the loop ends because the error list is no longer empty.
      image.errors.push_back(std::string("an unexpected byte ") + std::to_string(static_cast<unsigned char>(c)));
    }
  }
  return image;
}

std::vector<uint8_t> FromBase64(std::string_view text) {
  std::vector<uint8_t> bytes;
  uint32_t group = 0;
  int bits = 0;
  for (const char c : text) {
    int value;
    if (c >= 'A' && c <= 'Z') value = c - 'A';
    else if (c >= 'a' && c <= 'z') value = c - 'a' + 26;
    else if (c >= '0' && c <= '9') value = c - '0' + 52;
    else if (c == '+') value = 62;
    else if (c == '/') value = 63;
    else continue;  // padding
    // Each character adds six bits, and a byte is taken as soon as eight are waiting. For "TW" the
    // group is 19 * 64 + 22 = 1238 with 12 bits; shifting by the 4 left over gives 77, the letter
    // M. Older bits stay above and are cut off by the cast.
    group = (group << 6) | static_cast<uint32_t>(value);
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      bytes.push_back(static_cast<uint8_t>(group >> bits));
    }
  }
  return bytes;
}

// libpng's read position in a buffer it does not own; the bytes must outlive the decoding.
struct MemoryReader {
  const std::vector<uint8_t>* bytes;
  std::size_t at = 0;
};

void ReadFromMemory(png_structp png, png_bytep out, png_size_t length) {
  auto* reader = static_cast<MemoryReader*>(png_get_io_ptr(png));
  // png_error does not return: it jumps back to the setjmp in DecodeIndexedPng, so the copy below
  // never runs past the end.
  if (reader->at + length > reader->bytes->size()) png_error(png, "the PNG ends early");
  std::memcpy(out, reader->bytes->data() + reader->at, length);
  reader->at += length;
}

// Only trivially destructible objects are made after setjmp: libpng leaves by longjmp.
bool DecodeIndexedPng(const std::vector<uint8_t>& bytes, KittyImage& image) {
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  MemoryReader reader{&bytes};
  // setjmp gives 0 when first called and non-zero when libpng jumps back with an error. By then
  // `image` may be partly filled, so its contents count only when the result is true.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    return false;
  }
  png_set_read_fn(png, &reader, ReadFromMemory);
  png_read_info(png, info);
  image.width = static_cast<int>(png_get_image_width(png, info));
  image.height = static_cast<int>(png_get_image_height(png, info));
  png_colorp palette = nullptr;
  int entries = 0;
  // Only 8-bit palette images are accepted. That makes a pixel exactly one byte, its palette
  // index, so rows can be read straight into `indices` at width bytes each.
  if (png_get_color_type(png, info) != PNG_COLOR_TYPE_PALETTE || png_get_bit_depth(png, info) != 8 ||
      png_get_PLTE(png, info, &palette, &entries) == 0) {
    png_destroy_read_struct(&png, &info, nullptr);
    return false;
  }
  image.palette.resize(static_cast<std::size_t>(entries));
  for (int i = 0; i < entries; ++i) image.palette[static_cast<std::size_t>(i)] = host::Rgb{palette[i].red, palette[i].green, palette[i].blue};
  image.indices.resize(static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height));
  for (int row = 0; row < image.height; ++row) png_read_row(png, image.indices.data() + static_cast<std::size_t>(row) * static_cast<std::size_t>(image.width), nullptr);
  png_read_end(png, nullptr);
  png_destroy_read_struct(&png, &info, nullptr);
  return true;
}

// Splits a control part such as "a=T,f=100" into a -> T and f -> 100. A piece without an equals
// sign is skipped, and a repeated key keeps its last value.
std::map<std::string, std::string> Keys(std::string_view control) {
  std::map<std::string, std::string> keys;
  while (!control.empty()) {
    const std::size_t comma = control.find(',');
    const std::string_view pair = control.substr(0, comma);
    const std::size_t equals = pair.find('=');
    if (equals != std::string_view::npos) keys[std::string(pair.substr(0, equals))] = std::string(pair.substr(equals + 1));
    if (comma == std::string_view::npos) break;
    control.remove_prefix(comma + 1);
  }
  return keys;
}

}  // namespace

std::vector<SixelImage> DecodeSixels(std::string_view stream) {
  std::vector<SixelImage> images;
  for (std::size_t at = stream.find("\x1bP"); at != std::string_view::npos; at = stream.find("\x1bP", at + 2)) {
    const std::size_t q = stream.find('q', at);
    const std::size_t end = stream.find("\x1b\\", at);
    // Stops at the first sequence that is cut off or has no `q` before its terminator; images
    // found earlier are still returned.
    if (q == std::string_view::npos || end == std::string_view::npos || q > end) break;
    images.push_back(DecodeSixel(stream.substr(q + 1, end - q - 1)));
  }
  return images;
}

// Joins the chunks of each transmitted image and decodes it once the last has come. The keys are
// those of the first chunk, since later ones need not repeat them. An image still waiting for
// chunks when the stream ends is not returned.
std::vector<KittyImage> DecodeKittyImages(std::string_view stream, std::vector<std::string>* others) {
  std::vector<KittyImage> images;
  std::string payload;
  std::map<std::string, std::string> firstKeys;
  bool inImage = false;
  for (std::size_t at = stream.find("\x1b_G"); at != std::string_view::npos; at = stream.find("\x1b_G", at + 3)) {
    const std::size_t end = stream.find("\x1b\\", at);
    if (end == std::string_view::npos) break;
    const std::string_view body = stream.substr(at + 3, end - at - 3);
    const std::size_t semicolon = body.find(';');
    const std::map<std::string, std::string> keys = Keys(body.substr(0, semicolon));
    const std::string_view data = semicolon == std::string_view::npos ? std::string_view{} : body.substr(semicolon + 1);
    if (!inImage) {
      // Outside an image, a command other than a=T goes to `others`. Once an image is open, the
      // next commands count as its chunks whatever their action.
      if (!keys.contains("a") || keys.at("a") != "T") {
        if (others != nullptr) others->emplace_back(body);
        continue;
      }
      firstKeys = keys;
      payload.clear();
      inImage = true;
    }
    payload += data;
    // m=1 announces another chunk; a missing m or any other value ends the image.
    if (keys.contains("m") && keys.at("m") == "1") continue;
    KittyImage image;
    image.keys = firstKeys;
    // Base64 is decoded only after joining, so a chunk may end in the middle of a group.
    if (!DecodeIndexedPng(FromBase64(payload), image)) image.error = "not an indexed PNG";
    images.push_back(std::move(image));
    inImage = false;
  }
  return images;
}

ScriptedTerminal::ScriptedTerminal(int columns, int rows, int pixelWidth, int pixelHeight, Responder respond)
    : ScriptedTerminal(columns, rows, pixelWidth, pixelHeight, std::string{}) {
  // The delegated constructor has already started the reader, which looks at respond_ under this
  // mutex.
  std::lock_guard lock(mutex_);
  respond_ = std::move(respond);
}

ScriptedTerminal::ScriptedTerminal(int columns, int rows, int pixelWidth, int pixelHeight, std::string answer,
                                   std::chrono::milliseconds delay)
    : answer_(std::move(answer)), delay_(delay) {
  winsize size{};
  size.ws_col = static_cast<unsigned short>(columns);
  size.ws_row = static_cast<unsigned short>(rows);
  size.ws_xpixel = static_cast<unsigned short>(pixelWidth);
  size.ws_ypixel = static_cast<unsigned short>(pixelHeight);
  if (openpty(&master_, &slave_, nullptr, nullptr, &size) != 0) throw std::runtime_error("openpty failed");
  termios modes{};
  tcgetattr(slave_, &modes);
  modes.c_oflag &= ~static_cast<tcflag_t>(OPOST);  // bytes out unchanged; input keeps its line discipline
  tcsetattr(slave_, TCSANOW, &modes);
  // Reads that find nothing say so (EAGAIN) instead of waiting, once the kernel has handed over
  // what was on its way: the reader knows when it has read everything written.
  fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
  wake_ = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
  if (wake_ < 0) throw std::runtime_error("eventfd failed");
  // Started last, because Serve uses the descriptors set up above.
  reader_ = std::thread([this] { Serve(); });
}

ScriptedTerminal::~ScriptedTerminal() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  // Wakes the reader out of its poll. It must be joined before the descriptors it uses are closed.
  Wake();
  reader_.join();
  close(wake_);
  close(slave_);
  close(master_);
}

void ScriptedTerminal::Wake() const {
  const uint64_t one = 1;
  // It fails only with the counter at its top, when the reader wakes anyway.
  if (write(wake_, &one, sizeof one) < 0) return;
}

// The reader thread. Each turn it notes which round was asked for, pauses if Fork wants it to,
// reads the output until none is left, and queues an answer for each device attributes request it
// finds. Then it confirms the round and sends the answers whose time has come.
void ScriptedTerminal::Serve() {
  constexpr std::string_view request = "\x1b[c";
  std::size_t scanned = 0;  // output searched for requests so far
  std::size_t roundStart = 0;  // where the output after the latest request begins
  std::vector<std::pair<std::chrono::steady_clock::time_point, std::string>> due;  // answers, when they go
  char buffer[65536];
  while (true) {
    unsigned asked = 0;  // the rounds asked before this look: answered once it finds nothing left
    {
      std::lock_guard lock(mutex_);
      if (stopping_) return;
      // Taken before reading: a round may be confirmed only by a read that found nothing after the
      // round was asked. Taken later, it could confirm a round whose output is still unread.
      asked = roundsAsked_;
    }
    // An odd number asks for a pause, an even one ends it. The lock above is already released, so
    // the thread holds no mutex while paused.
    if (const unsigned held = holdsAsked_; held % 2 == 1) {  // held here, with nothing taken
      holdsGiven_ = held;
      while (holdsAsked_ == held) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    pollfd fds[2] = {{master_, POLLIN, 0}, {wake_, POLLIN, 0}};
    // Wakes for output, for a round asked or the end, and at least every 5 ms for the answers due.
    poll(fds, 2, asked != roundsGiven_ ? 0 : 5);
    if ((fds[1].revents & POLLIN) != 0) {
      uint64_t count = 0;
      // Reading sets the counter back to zero; left as it is, it would make every later poll
      // return at once.
      if (read(wake_, &count, sizeof count) < 0) count = 0;
    }
    bool emptied = false;
    while (true) {
      const ssize_t n = read(master_, buffer, sizeof buffer);
      if (n <= 0) {
        // Only EAGAIN means that everything has been read; end of file or another error does not
        // confirm a round.
        emptied = n < 0 && errno == EAGAIN;
        break;
      }
      std::lock_guard lock(mutex_);
      output_.append(buffer, static_cast<std::size_t>(n));
      for (std::size_t at = output_.find(request, scanned); at != std::string::npos; at = output_.find(request, at + 1)) {
        const std::size_t end = at + request.size();
        // The responder gets the output since the previous request, up to and including this one.
        // It runs with mutex_ held, so it must not call Output or AnswersSent.
        due.emplace_back(std::chrono::steady_clock::now() + delay_,
                         respond_ ? respond_(std::string_view(output_).substr(roundStart, end - roundStart)) : answer_);
        roundStart = end;
      }
      // Steps back two bytes, one less than the request's length, so that a request split between
      // two reads is still found. After 10 bytes the next search starts at 8; no whole request
      // fits into those two bytes, so none is answered twice.
      scanned = output_.size() < request.size() ? 0 : output_.size() - request.size() + 1;
    }
    if (emptied) {
      std::lock_guard lock(mutex_);
      if (asked != roundsGiven_) {
        roundsGiven_ = asked;
        readEverything_.notify_all();
      }
    }
    // All answers wait equally long, so they are due in the order they were queued and looking at
    // the front is enough.
    while (!due.empty() && std::chrono::steady_clock::now() >= due.front().first) {
      const std::string& answer = due.front().second;
      if (!answer.empty() && write(master_, answer.data(), answer.size()) < 0) return;
      due.erase(due.begin());
      std::lock_guard lock(mutex_);
      // Counted after the write, so a test that sees the new count knows the answer has been sent.
      // An empty answer counts too.
      ++answersSent_;
    }
  }
}

std::string ScriptedTerminal::Output() {
  // Everything the program wrote before this call: the reader has found the pseudo-terminal
  // empty since.
  std::unique_lock lock(mutex_);
  const unsigned asked = ++roundsAsked_;
  Wake();
  // Waiting releases the mutex, which the reader needs to append output and confirm the round. The
  // result is then copied with the mutex held again.
  if (!readEverything_.wait_for(lock, harness::eventLimit, [&] { return roundsGiven_ == asked; })) {
    throw std::runtime_error("the scripted terminal's reader never read it all");
  }
  return output_;
}

// Waits until no written byte is left unread and the slave end has room again. Unlike Output it
// asks for no round, so the last bytes read may not be in output_ yet.
void ScriptedTerminal::Drain() const {
  harness::WaitUntil([this] {
    int unread = 0;
    pollfd out{slave_, POLLOUT, 0};
    return ioctl(master_, FIONREAD, &unread) == 0 && unread == 0 && poll(&out, 1, 0) == 1 && (out.revents & POLLOUT) != 0;
  });
}

void ScriptedTerminal::Type(std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = write(master_, bytes.data(), bytes.size());
    if (n > 0) {
      // A write may take only part of the bytes; the loop goes on with the rest.
      bytes.remove_prefix(static_cast<std::size_t>(n));
      continue;
    }
    pollfd room{master_, POLLOUT, 0};
    // The master end does not block, so a full input queue gives EAGAIN; this waits for room up to
    // the limit. When it throws, part of the text may already have been typed.
    if (n < 0 && errno == EAGAIN && poll(&room, 1, static_cast<int>(std::chrono::milliseconds(harness::eventLimit).count())) == 1) continue;
    throw std::runtime_error("typing failed");
  }
}

// Forks while the reader is paused, so that it cannot be holding mutex_ when the memory is copied:
// the child has no reader thread to release it. The first call asks with 1 and lets go with 2.
pid_t ScriptedTerminal::Fork() {
  const unsigned asked = holdsAsked_ + 1;
  holdsAsked_ = asked;
  while (holdsGiven_ != asked) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  const pid_t child = fork();
  // A failed fork returns -1 and also gets here, so the reader is released then too. The child
  // leaves the counter alone.
  if (child != 0) holdsAsked_ = asked + 1;
  return child;
}

int ScriptedTerminal::AnswersSent() {
  std::lock_guard lock(mutex_);
  return answersSent_;
}

int ScriptedTerminal::PendingInput() const {
  // In canonical mode a line not yet ended is not counted: look with line editing off.
  termios modes{};
  tcgetattr(slave_, &modes);
  termios raw = modes;
  raw.c_lflag &= ~static_cast<tcflag_t>(ICANON);
  // TCSANOW switches at once and keeps the waiting input, where TCSAFLUSH would discard it.
  tcsetattr(slave_, TCSANOW, &raw);
  int pending = 0;
  ioctl(slave_, FIONREAD, &pending);
  // The modes belong to the terminal, not to this descriptor, so the program under test shares
  // them and needs its line editing back.
  tcsetattr(slave_, TCSANOW, &modes);
  return pending;
}

}  // namespace terminal_images

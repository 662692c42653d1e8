// The JavaScript side of browser.h: each function calls the page object that page.js sets up.
#include "web/page/browser.h"

#include <array>

#include <emscripten/em_js.h>
#include <emscripten/emscripten.h>

#include "web/page/gpu_picture.h"

namespace web::browser {

namespace {

// An EM_JS body is JavaScript that runs synchronously on the C++ caller's stack. Text going to the
// page travels as pointer and byte length, because a string_view need not end in a zero;
// UTF8ToString stops at that length, or earlier at a zero byte.
EM_JS(int, PageSettingCount, (), { return Module.page.settings.length; });
// Counts UTF-8 bytes without a terminator, not JavaScript characters: "é" gives 2.
EM_JS(int, PageSettingBytes, (int index), { return lengthBytesUTF8(Module.page.settings[index]); });
// `size` has to include the terminator, since stringToUTF8 cuts the text short to fit its zero
// byte in.
EM_JS(void, PageSetting, (int index, char* bytes, int size), {
  stringToUTF8(Module.page.settings[index], bytes, size);
});
// EM_ASYNC_JS suspends the C++ caller until the promise settles, and the browser handles its
// events meanwhile. Page state read before this call or PageNextFrame may therefore have changed
// after it.
EM_ASYNC_JS(void, PageSleep, (double milliseconds), { await Module.page.sleep(milliseconds); });
EM_ASYNC_JS(void, PageNextFrame, (), { await Module.page.nextFrame(); });
EM_JS(double, PageFrameTime, (), { return Module.page.frameTime(); });
EM_JS(void, PageTitle, (const char* text, std::size_t length), { document.title = UTF8ToString(text, length); });
EM_JS(double, PageTakeKey, (), { return Module.page.takeKey(); });
EM_JS(void, PageLength, (double refreshes), { Module.page.showLength(refreshes); });
EM_JS(void, PageMoment, (double refresh), { Module.page.moment(refresh); });
EM_JS(void, PageChapters, (const char* json, std::size_t length), {
  Module.page.chapters(JSON.parse(UTF8ToString(json, length)));
});
// `count` serves as both the byte length of the text and the number of keys, so the two match up
// only while each character is a single UTF-8 byte. Array.from copies the keys out of the
// program's memory; a bare subarray would still point at the caller's local array after it has
// returned.
EM_JS(void, PageCharacterKeys, (const char* characters, const uint8_t* keys, std::size_t count), {
  Module.page.characterKeys(UTF8ToString(characters, count), Array.from(HEAPU8.subarray(keys, keys + count)));
});
EM_JS(void, PageOverlay, (const char* text, std::size_t length), { Module.page.overlay(UTF8ToString(text, length)); });
EM_JS(void, PagePaused, (int paused), { Module.page.paused(paused !== 0); });
EM_JS(void, PagePassStarted, (), { Module.page.passStarted(); });
// The picture is not copied here: `rgba` reaches the page as a byte address in the program's
// memory.
EM_JS(void, PageDraw, (const uint32_t* rgba, int width, int height, int graphics), {
  Module.page.draw(rgba, width, height, graphics);
});
EM_JS(int, PageStartGpu, (int forced), { return Module.page.startGpu(forced !== 0); });
EM_JS(void, PageDrawOnGpu, (const GpuPicture* picture), { Module.page.drawOnGpu(picture); });
EM_JS(void, PageRenderer, (), { Module.page.renderer(); });
EM_JS(int, PageCanvasWidth, (), { return Module.page.devicePixels().width; });
EM_JS(int, PageCanvasHeight, (), { return Module.page.devicePixels().height; });
// Packs the time into hundredths of a second since midnight, at most 8639999, so that one int
// carries it. A single Date supplies every field; separate calls could straddle a second and mix
// two times.
EM_JS(int, PageLocalTime, (), {
  const now = new Date();
  return ((now.getHours() * 60 + now.getMinutes()) * 60 + now.getSeconds()) * 100 +
         Math.floor(now.getMilliseconds() / 10);
});
EM_JS(void, PageEnded, (int exitCode), { Module.page.ended(exitCode); });
EM_JS(void, PageError, (const char* text, std::size_t length, int exitCode), {
  Module.page.settingError(UTF8ToString(text, length), exitCode);
});
EM_JS(void, PageFinalText, (const char* text, std::size_t length), {
  Module.page.finalText(UTF8ToString(text, length));
});
EM_JS(void, PageHashLine, (const char* text, std::size_t length), { Module.page.hashLine(UTF8ToString(text, length)); });
EM_JS(void, PageStandardOutput, (const char* text, std::size_t length), {
  console.log(UTF8ToString(text, length));
});

}  // namespace

std::vector<std::string> AddressSettings() {
  std::vector<std::string> settings(static_cast<std::size_t>(PageSettingCount()));
  for (std::size_t i = 0; i < settings.size(); ++i) {
    const int index = static_cast<int>(i);
    const int bytes = PageSettingBytes(index);
    settings[i].resize(static_cast<std::size_t>(bytes) + 1);  // room for the terminator stringToUTF8 writes
    PageSetting(index, settings[i].data(), bytes + 1);
    // Drops the terminator again, so that size() is the length of the text alone.
    settings[i].resize(static_cast<std::size_t>(bytes));
  }
  return settings;
}

double NowMilliseconds() { return emscripten_get_now(); }
void Sleep(double milliseconds) { PageSleep(milliseconds); }
void WaitForAnimationFrame() { PageNextFrame(); }
double LatestAnimationFrameMilliseconds() { return PageFrameTime(); }
// Splits the table into two parallel arrays, entry i of one belonging to entry i of the other. The
// characters have no terminator, so the count must go with them.
void ShareCharacterKeys() {
  std::array<char, host::characterKeys.size()> characters{};
  std::array<uint8_t, host::characterKeys.size()> keys{};
  for (std::size_t i = 0; i < host::characterKeys.size(); ++i) {
    characters[i] = host::characterKeys[i].character;
    keys[i] = static_cast<uint8_t>(host::characterKeys[i].key);
  }
  PageCharacterKeys(characters.data(), keys.data(), characters.size());
}

std::optional<host::HostKey> TakeKey() {
  // page.js's numbers: a player key's place in PlayerKey, Pause first, plus pageKeyRepeated when
  // held; pageKeyBreak for Ctrl-Break; pageKeySeek plus the refresh for a place on the seek bar;
  // -1 when none is waiting.
  constexpr int pageKeyRepeated = 16, pageKeyBreak = 32;
  constexpr double pageKeySeek = 64;
  const double taken = PageTakeKey();
  // Compared while still a double: a late refresh plus 64 could exceed an int, and that conversion
  // would be undefined. For example, 1064 seeks to refresh 1000.
  if (taken >= pageKeySeek) {
    return host::HostKey{host::HostKey::Kind::Seek, std::nullopt, std::nullopt, false,
                         static_cast<uint64_t>(taken - pageKeySeek)};
  }
  const int key = static_cast<int>(taken);
  if (key == pageKeyBreak) return host::HostKey{host::HostKey::Kind::CtrlBreak, std::nullopt, std::nullopt, false};
  // Clears the repeat bit to leave the key's place: 19 is 16 + 3, so key 3, held down.
  const int player = key & ~pageKeyRepeated;
  // The -1 for an empty queue ends here. NextScale is the upper bound, so a PlayerKey with a
  // higher number would be dropped until this line is changed.
  if (key < 0 || player > static_cast<int>(host::PlayerKey::NextScale)) return std::nullopt;
  return host::HostKey{host::HostKey::Kind::Key, static_cast<host::PlayerKey>(player), std::nullopt,
                       (key & pageKeyRepeated) != 0};
}

void ShowOverlay(std::string_view lines) { PageOverlay(lines.data(), lines.size()); }
void ShowPaused(bool paused) { PagePaused(paused ? 1 : 0); }
void ShowTitle(std::string_view title) { PageTitle(title.data(), title.size()); }
// Refresh numbers cross as doubles, which are exact up to 2^53 and arrive as ordinary JavaScript
// numbers.
void ShowLength(uint64_t refreshes) { PageLength(static_cast<double>(refreshes)); }
void ShowMoment(uint64_t refresh) { PageMoment(static_cast<double>(refresh)); }

// Builds the JSON text that PageChapters parses; no chapters give "[]". Malformed text would make
// JSON.parse throw, hence the escaping of titles below.
void MarkChapters(std::span<const ChapterMark> chapters) {
  std::string json = "[";
  for (const ChapterMark& chapter : chapters) {
    // Longer than the opening bracket means that a chapter is already in, so a comma must come
    // first.
    if (json.size() > 1) json += ',';
    json += "{\"firstRefresh\":" + std::to_string(chapter.firstRefresh) + ",\"title\":\"";
    for (const char c : chapter.title) {
      if (c == '"' || c == '\\') json += '\\';
      // Without the cast, the bytes of a multi-byte UTF-8 character would be negative where char
      // is signed, and would be dropped along with the control characters.
      if (static_cast<unsigned char>(c) >= 0x20) json += c;  // a title is one line
    }
    json += "\"}";
  }
  json += ']';
  PageChapters(json.data(), json.size());
}

bool StartGpu(bool softwareToo) { return PageStartGpu(softwareToo ? 1 : 0) != 0; }
void DrawOnGpu(const GpuPicture& picture) { PageDrawOnGpu(&picture); }
void ShowRenderer() { PageRenderer(); }

void PassStarted() { PagePassStarted(); }
host::Size CanvasDevicePixels() { return host::Size{PageCanvasWidth(), PageCanvasHeight()}; }
void DrawPicture(const uint32_t* rgba, int width, int height, bool graphics) {
  PageDraw(rgba, width, height, graphics ? 1 : 0);
}

platform::TimeOfDay LocalTime() {
  const int hundredths = PageLocalTime();
  // Undoes PageLocalTime's packing. 13:05:09.25 arrives as 4710925: / 360000 gives 13, / 6000
  // gives 785 and % 60 leaves 5, / 100 gives 47109 and % 60 leaves 9, and % 100 leaves 25.
  return platform::TimeOfDay{static_cast<uint8_t>(hundredths / 360000), static_cast<uint8_t>(hundredths / 6000 % 60),
                             static_cast<uint8_t>(hundredths / 100 % 60), static_cast<uint8_t>(hundredths % 100)};
}

void ProgramEnded(int exitCode) { PageEnded(exitCode); }
void ShowFinalText(std::string_view rows) { PageFinalText(rows.data(), rows.size()); }
void ShowSettingError(std::string_view message, int exitCode) { PageError(message.data(), message.size(), exitCode); }
void AddHashLine(std::string_view line) { PageHashLine(line.data(), line.size()); }
// Each call becomes a console.log entry of its own, so text passed in pieces does not join into
// one line.
void WriteStandardOutput(std::string_view text) { PageStandardOutput(text.data(), text.size()); }

}  // namespace web::browser

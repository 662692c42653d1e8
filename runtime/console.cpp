// The console's break handling: the hook only records a press; the flush acts on it.
#include "runtime/console.h"

#include "platform/display.h"
#include "platform/runtime.h"
#include "runtime/exit.h"

namespace {

bool IsTextMode(uint8_t mode) {
  return mode == 0x00 || mode == 0x01 || mode == 0x02 || mode == 0x03 || mode == 0x07;
}

}  // namespace

void StartConsole() {
  if (!IsTextMode(platform::BiosGetMode())) platform::BiosSetMode(platform::textMode);
  breakPending = 0;
  TakeBreakVector();
}

void WriteConsoleLine(std::string_view text) {
  platform::ConsoleWrite(text);
  platform::ConsoleWrite("\r\n");
  CheckBreak();
}

void CheckBreak() {
  if (breakPending == 0) return;
  breakPending = 0;
  while (platform::KeyAvailable()) platform::ReadKey();
  platform::ConsoleWrite("^C\r\n");
  Terminate(255);
}

void Halt(uint8_t exitCode) {
  CheckBreak();
  Terminate(exitCode);
}

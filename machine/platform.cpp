// The platform seam, answered by the machine whose program is running. Every call first lets a
// pending Ctrl-Break interrupt run, as the processor takes interrupts between instructions.
#include "platform/display.h"
#include "platform/runtime.h"

#include <cstring>

#include "machine/machine.h"

namespace platform {

namespace {

// Forwards the program's calls to the current machine, so they are valid only while Machine::Run
// is active. Pc() runs a pending break handler before the call's own work; calls made inside that
// handler do not start it again.
machine::Machine& Pc() {
  machine::Machine& pc = machine::Machine::Current();
  pc.ServiceInterrupts();
  return pc;
}

}  // namespace

void BiosSetMode(uint8_t mode) { Pc().SetMode(mode); }
uint8_t BiosGetMode() { return Pc().Display().Mode(); }
void PortWrite(uint16_t port, uint8_t value) { Pc().WritePort(port, value); }
uint8_t PortRead(uint16_t port) { return Pc().ReadPort(port); }
uint8_t* VideoMemory() { return Pc().Display().Pixels(); }
void ScreenWriteStarts() { Pc().ScreenWriteStarts(); }
void ScreenWritten() { Pc().ScreenWritten(); }

uint8_t* HeapAllocate(std::size_t bytes) { return Pc().Allocate(bytes); }
void HeapRelease(uint8_t* block, std::size_t bytes) { Pc().Release(block, bytes); }
void FillMemory(uint8_t* destination, std::size_t bytes, uint8_t value) {
  // Called only for the break check; the fill itself needs no machine.
  Pc();
  std::memset(destination, value, bytes);
}
// 100 ms is 2,517,500 ticks, just over seven refreshes, each handed to the front ends on the way.
void DelayMs(uint16_t milliseconds) { Pc().Advance(milliseconds * machine::ticksPerMillisecond); }
TimeOfDay GetTimeOfDay() { return Pc().TimeOfDay(); }
void ConsoleWrite(std::string_view text) { Pc().ConsoleWrite(text); }
void WriteStandardOutput(std::string_view text) { Pc().WriteStandardOutput(text); }
bool KeyAvailable() { return Pc().Keys().KeyAvailable(); }
uint16_t ReadKey() { return Pc().Keys().ReadKey(); }
InterruptHandler GetBreakVector() { return Pc().BreakVector(); }
void SetBreakVector(InterruptHandler handler) { Pc().SetBreakVector(handler); }

// Unwinds the program's stack to Machine::Run, which tells the front ends and returns the code.
void ExitProcess(uint8_t exitCode) { throw machine::ProcessExit{exitCode}; }

}  // namespace platform

// What the PC asks of the computer in a page: the visitor's local time, the console's standard output.
#pragma once

#include "machine/host.h"
#include "web/page/browser.h"

namespace web {

class PageHost final : public machine::Host {
 public:
  platform::TimeOfDay LocalTime() override { return browser::LocalTime(); }
  void WriteStandardOutput(std::string_view text) override { browser::WriteStandardOutput(text); }
};

}  // namespace web

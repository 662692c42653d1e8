// Reading back what a terminal is sent: sixel images and kitty graphics commands decoded, and a
// scripted terminal on a pseudo-terminal that answers the program's queries as a test tells it.
#pragma once

#include <sys/types.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "host/picture/dac_colours.h"

namespace terminal_images {

// One sixel image as a terminal paints it: each pixel's colour register, -1 where none painted.
struct SixelImage {
  int width = 0, height = 0;  // from the raster attributes
  std::vector<int> registers;  // width × height
  std::map<int, std::array<int, 3>> percent;  // each register defined in the image: R, G, B in percent
  std::vector<std::string> errors;
  int At(int x, int y) const { return registers[static_cast<std::size_t>(y * width + x)]; }
};

// Every sixel image in `stream` (DCS … q … ST), in order.
std::vector<SixelImage> DecodeSixels(std::string_view stream);

// One kitty image: the PNG's indices and palette, with the command's keys.
struct KittyImage {
  int width = 0, height = 0;
  std::vector<uint8_t> indices;
  std::vector<host::Rgb> palette;
  std::map<std::string, std::string> keys;  // of the command's first chunk
  std::string error;
};

// Every image transmitted in `stream` (APC G … ST, chunks joined), in order; other commands
// (such as deletions) are listed in `others`.
std::vector<KittyImage> DecodeKittyImages(std::string_view stream, std::vector<std::string>* others = nullptr);

// A pseudo-terminal of columns × rows cells and a pixel size (0 for none), whose master side a
// thread reads all along (the program never waits on a full buffer) and answers: each time it
// sees the device attributes request it writes `answer`, `delay` after the request.
class ScriptedTerminal {
 public:
  ScriptedTerminal(int columns, int rows, int pixelWidth, int pixelHeight, std::string answer,
                   std::chrono::milliseconds delay = std::chrono::milliseconds(0));
  // A terminal that answers each round of queries as `respond` says: it is given what was written
  // since the last request, up to and including this one, and returns the answer.
  using Responder = std::function<std::string(std::string_view asked)>;
  ScriptedTerminal(int columns, int rows, int pixelWidth, int pixelHeight, Responder respond);
  ~ScriptedTerminal();
  ScriptedTerminal(const ScriptedTerminal&) = delete;
  ScriptedTerminal& operator=(const ScriptedTerminal&) = delete;

  int Slave() const { return slave_; }
  // Everything written to the terminal so far, once the reader has read it all.
  std::string Output();
  // Waits until nothing written waits to be read, as on a terminal that keeps up. Works from a
  // forked child too: it looks at the pseudo-terminal, not at the reader.
  void Drain() const;
  // Bytes waiting on the slave side to be read by the program: what would reach the shell.
  int PendingInput() const;
  // Sends `bytes` to the program as typed keys (or as a terminal's answer, piece by piece).
  void Type(std::string_view bytes);
  // How many answers the terminal has sent so far.
  int AnswersSent();
  // fork(), with the reader held between reads while it forks: a child then inherits no lock
  // (the mutex below, the allocator's) taken halfway. The reader goes on in the parent only.
  pid_t Fork();

 private:
  void Serve();
  void Wake() const;  // out of the reader's wait
  int master_ = -1, slave_ = -1;
  int wake_ = -1;  // an eventfd
  std::string answer_;
  Responder respond_;  // when set, instead of answer_
  std::chrono::milliseconds delay_;
  std::mutex mutex_;
  std::string output_;
  bool stopping_ = false;
  int answersSent_ = 0;
  // Output asks a round; the reader answers it once a read after the asking found nothing left.
  unsigned roundsAsked_ = 0, roundsGiven_ = 0;
  std::condition_variable readEverything_;
  // The reader is held while holdsAsked_ is odd, and says so by copying it to holdsGiven_.
  std::atomic<unsigned> holdsAsked_{0}, holdsGiven_{0};
  std::thread reader_;
};

}  // namespace terminal_images

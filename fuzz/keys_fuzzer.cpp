#include "fuzzing.h"
#include "tui/input.h"

void orvex::fuzz::test_one(std::string_view input) {
  tui::InputDecoder whole;
  tui::InputDecoder bytewise;
  tui::InputDecoder stalling;
  std::vector<tui::Event> events;
  std::uint64_t now_ms = 0;
  for (const char byte : input) {
    for (const tui::Event& event : bytewise.feed({&byte, 1}, 0)) events.push_back(event);
    stalling.feed({&byte, 1}, now_ms);
    stalling.feed({}, now_ms += static_cast<unsigned char>(byte) % 4 * 1000);
  }
  require(whole.feed(input, 0) == events, "the cut does not matter");

  std::string parameters;
  for (const char byte : input) parameters += static_cast<char>(' ' + (byte & 31));
  for (const tui::Event& event : whole.feed("\x1b[" + parameters + 'X', 0)) {
    require(event != tui::Event(U'X'), "the end of a sequence is no letter");
  }
}

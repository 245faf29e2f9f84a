/*
 * Feeds terminal bytes to an InputDecoder and compares the events that come out. The decoder keeps
 * unfinished input between calls, and the caller passes the time in milliseconds, so waits are
 * tested without sleeping. Feeding an empty string only lets time pass.
 */
#include "tui/input.h"

#include <gmock/gmock.h>

namespace orvex::tui {
namespace {

using Events = std::vector<Event>;
using Action = Mouse::Action;

TEST(InputDecoder, GivesTheSameEventsHoweverTheBytesAreCut) {
  // Mouse positions arrive counted from one, so 300;2 becomes 299, 1. In the older form each is a
  // byte with 32 added: X is 88, which gives 56 and then 55. Replies from the terminal, releases,
  // drags and broken UTF-8 give no event, and the j after them shows that decoding has recovered.
  // Control bytes and sequences inside a paste are dropped.
  const std::vector<std::pair<std::string, Events>> cases = {
      {"aé世\r\t\x7f", {U'a', U'é', U'世', key::ENTER, key::TAB, key::BACKSPACE}},
      {"\x03\x18\x1bx\x1b\x18\x1b\xc3\xa9\x1b\\x\x1b\r",
       {Modified{U'c'}, Modified{U'x'}, Modified{U'x'}, Modified{U'x'}, Modified{U'é'}, U'x',
        Modified{key::ENTER}}},
      {"\x1b[A\x1bOB\x1b[1;5C\x1b[D\x1b[Z",
       {key::UP, key::DOWN, key::RIGHT, key::LEFT, key::BACK_TAB}},
      {"\x1b\x1b[A", {key::ESCAPE, key::UP}},
      {"\x1b[<0;300;2M\x1b[<0;300;2m\x1b[<2;1;1M\x1b[<32;1;1M", {Mouse{Action::Click, 299, 1}}},
      {"\x1b[<65;1;1M\x1b[<70;1;1M", {Mouse{Action::WheelDown}, Mouse{Action::WheelLeft}}},
      {"\x1b[M Xx", {Mouse{Action::Click, 55, 87}}},
      {"\x1b[1;2X\x1bOx\x1b[[Aj", {key::OTHER, key::OTHER, key::OTHER, U'j'}},
      {"\x1b[?1;2x\x1b[I\x1b[" + std::string(100, '1') + "Aj", {U'j'}},
      {"\x1b]11;xX\x07\x1bP>|XTerm\x1b\\j", {U'j'}},
      {"\x1b[200~xé\r\x03\x1b[A\x1bPq\x1b[201~j", {Pasted{U'x'}, Pasted{U'é'}, U'j'}},
      {"\xe4\xb8j\xff\xc2\x9b", {U'j'}}};
  for (const auto& [bytes, expected] : cases) {
    // Every cut is tried, even inside a UTF-8 character. The second part comes 1 ms later, soon
    // enough for an Esc at the cut to join its tail.
    for (std::size_t cut = 1; cut <= bytes.size(); ++cut) {
      InputDecoder decoder;
      Events events = decoder.feed(bytes.substr(0, cut), 0);
      for (const Event& event : decoder.feed(bytes.substr(cut), 1)) events.push_back(event);
      EXPECT_EQ(events, expected) << testing::PrintToString(bytes) << " cut at " << cut;
    }
  }
}

TEST(InputDecoder, ALoneEscapeIsPromptAndALateTailIsStillNoLetter) {
  InputDecoder decoder;
  EXPECT_EQ(decoder.feed("\x1b", 0), Events{});
  EXPECT_EQ(decoder.feed("", InputDecoder::ESCAPE_WAIT_MS), Events{key::ESCAPE});
  // The Esc has already been reported as a key, yet the decoder still takes this as its tail. The
  // whole tail becomes one unknown key, not the letters typed.
  EXPECT_EQ(decoder.feed("[1;", 300), Events{});
  EXPECT_EQ(decoder.feed("", 800), Events{});
  EXPECT_EQ(decoder.feed("2X", 900), Events{key::OTHER});
}

TEST(InputDecoder, ASequenceThatNeverEndsDoesNotSwallowLaterKeys) {
  InputDecoder decoder;
  decoder.feed("\x1b]", 0);
  decoder.feed("", 2000);
  EXPECT_EQ(decoder.feed("q", 2100), Events{U'q'});

  decoder.feed("\x1bP", 3000);
  EXPECT_EQ(decoder.feed("q", 3100), Events{U'q'}) << "that was Alt+Shift+P";

  // Keys that come faster than an Esc's wait, as a held key does, still end it.
  decoder.feed("\x1bP", 4000);
  // The gaps here are only 30 ms, so a wait that started afresh with each byte would not run out
  // before the q.
  for (std::uint64_t at = 4030; at < 4300; at += 30) decoder.feed("j", at);
  EXPECT_EQ(decoder.feed("q", 4300), Events{U'q'});
}

TEST(InputDecoder, APasteOutlastsAStallButGivesWayToTyping) {
  InputDecoder decoder;
  decoder.feed("\x1b[200~", 0);
  decoder.feed("", 5000);
  // Five characters at once still count as pasted, and so does the first lone one after them. The
  // second lone one ends the paste.
  EXPECT_EQ(decoder.feed("xxxxx", 6000), Events(5, Pasted{U'x'}));
  EXPECT_EQ(decoder.feed("j", 6500), Events{Pasted{U'j'}});
  EXPECT_EQ(decoder.feed("j", 7000), Events{U'j'});
}

}  // namespace
}  // namespace orvex::tui

// --help and the command line's description it is made from: the help fits 80 columns in the
// help's own words, and every described option is one the parser takes.
#include <gtest/gtest.h>
#include <gmock/gmock.h>

#include <sstream>
#include <string>
#include <vector>

#include "host/command_line/help_text.h"
#include "host/command_line/option_table.h"
#include "host/player/key_help.h"
#include "tests/support/command_line.h"

namespace {

using host::command_line::HelpText;
using host::command_line::Wrapped;
using ::testing::HasSubstr;
using ::testing::Not;

TEST(HelpText, FitsEightyColumnsWithoutTheParsersNotation) {
  const std::string help = HelpText();
  std::istringstream lines(help);
  for (std::string line; std::getline(lines, line);) EXPECT_LE(line.size(), 80u) << line;
  for (const char* notation : {"Excludes", "Needs:", "{", "}", "[Option Group", "TEXT:"}) {
    EXPECT_THAT(help, Not(HasSubstr(notation)));
  }
  for (const char* section : {"\nThe window:\n", "\nThe terminal:\n", "\nKeys", "\nExit status:\n", "\nExamples:\n"}) {
    EXPECT_THAT(help, HasSubstr(section));
  }
}

TEST(HelpText, NamesEveryOptionWithItsValue) {
  const std::string help = HelpText();
  for (const auto& option : host::command_line::Options()) {
    std::string head = " ";
    head += option.name;
    if (option.value != host::command_line::Value::None) {
      head += ' ';
      head += option.valueName;
    }
    EXPECT_THAT(help, HasSubstr(head)) << option.name;  // "-h, --help" too
  }
}

TEST(HelpText, WrapsAtWordsUnderTheIndent) {
  EXPECT_EQ(Wrapped("one two three", 4, 0, 12), "    one two\n    three\n");
  EXPECT_EQ(Wrapped("one two", 4, 2, 80), "  one two\n");          // padded from where the name ended
  EXPECT_EQ(Wrapped("one", 4, 9, 80), "\n    one\n");              // past the indent: a line of its own
  EXPECT_EQ(Wrapped("unbreakable", 4, 0, 8), "    unbreakable\n");  // a long word is kept whole
}

// The keys' one table: --help names every key the native program has, and never the page's own;
// each screen's list is made of short lines that fit over the 320-pixel picture in the text
// screen's 8-pixel-wide font.
TEST(KeyHelp, HelpAndTheScreensListsComeFromTheOneTable) {
  const std::string help = HelpText();
  for (const host::KeyHelp& key : host::keyHelp) {
    if (key.scope == host::KeyScope::Page) continue;
    EXPECT_THAT(help, HasSubstr("  " + std::string(key.keys) + " ")) << key.keys;
    EXPECT_THAT(help, HasSubstr(std::string(key.help.substr(0, 20)))) << key.keys;
  }
  EXPECT_THAT(help, Not(HasSubstr("(the page)")));
  for (const host::KeyScope scope : {host::KeyScope::Everywhere, host::KeyScope::Window, host::KeyScope::Page}) {
    const std::vector<std::string> lines = host::ShownKeyLines(scope);
    EXPECT_FALSE(lines.empty());
    for (const std::string& line : lines) EXPECT_LE(line.size(), 320u / 8) << line;
  }
  EXPECT_EQ(host::ShownKeyLines(host::KeyScope::Everywhere).front(), "Space    pause / play");
}

// Each option of the description, given alone, is known to the parser: whatever is wrong with
// it then is its value or its company, never its name; and each is found by its name.
TEST(OptionDescription, EveryOptionIsOneTheParserTakes) {
  for (const auto& option : host::command_line::Options()) {
    std::vector<std::string> arguments = {std::string(option.name)};
    if (option.value != host::command_line::Value::None) arguments.push_back("x");
    const host::ParseResult parsed = harness::Parse(arguments);
    EXPECT_THAT(parsed.message, Not(HasSubstr("unrecognized"))) << option.name;
    EXPECT_THAT(parsed.message, Not(HasSubstr("not one this program takes"))) << option.name;
    EXPECT_EQ(host::command_line::FindOption(option.name), &option);
    EXPECT_EQ(&host::command_line::Describe(option.id), &option);
  }
  EXPECT_EQ(harness::Parse({"--no-such-option"}).message,
            "unrecognized option '--no-such-option'; did you mean '--no-config'?");
}

TEST(OptionDescription, ChoicesAndAlternativesAreTheValueNamesWords) {
  using host::command_line::Describe;
  using host::command_line::Option;
  EXPECT_THAT(host::command_line::Choices(Describe(Option::Scale)), ::testing::ElementsAre("nearest", "sharp", "crt"));
  EXPECT_EQ(host::command_line::FindOption("--scal"), nullptr);
  EXPECT_EQ(host::command_line::Alternatives(Describe(Option::Scale)), "nearest, sharp or crt");
  EXPECT_EQ(host::command_line::Alternatives(Describe(Option::Aspect)), "4:3 or square");
  EXPECT_EQ(host::command_line::Alternatives(Describe(Option::Speed)), "FPS or max");
  EXPECT_EQ(host::command_line::Alternatives(Describe(Option::Record)), "FILE");
}

}  // namespace

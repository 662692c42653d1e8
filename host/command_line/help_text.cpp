// The help's layout: names in a column of their own, their text wrapped beside them.
#include "host/command_line/help_text.h"

#include <algorithm>

#include "host/command_line/option_table.h"

namespace host::command_line {

namespace {

// Builds the --help text as one string from the option table and the help sentences. HelpText goes
// through the sections in order, picks each one's options out of the whole table and hands name
// and text to AppendEntry, which leaves the line breaking to Wrapped. Widths are counted in bytes,
// so the columns line up for one-byte characters.
constexpr std::size_t nameIndent = 2;
constexpr std::size_t textColumn = 26;  // where an option's help begins

// One entry: its name at the name column, its text wrapped from textColumn on (on the next line
// when the name reaches into it).
void AppendEntry(std::string& out, std::string_view name, std::string_view text, std::size_t column = textColumn) {
  const std::size_t headWidth = nameIndent + name.size();
  out.append(nameIndent, ' ');
  out += name;
  // At least two blanks part a name from its text: 22 characters still fit (headWidth 24, and 25 <
  // 26). From 23 on, column + 1 is passed, and Wrapped, seeing a start past the indent, opens a
  // new line.
  out += Wrapped(text, column, headWidth + 1 >= column ? column + 1 : headWidth);
}

std::string OptionHead(const OptionDescription& option) {
  std::string head = option.id == Option::Help ? std::string(helpShortName) + ", " : std::string();
  head += option.name;
  if (option.value != Value::None) {
    head += ' ';
    head += option.valueName;
  }
  return head;
}

}  // namespace

std::string Wrapped(std::string_view text, std::size_t indent, std::size_t column, std::size_t width) {
  std::string out;
  std::size_t at = column;
  if (at > indent) {
    out += '\n';
    at = 0;
  }
  bool lineEmpty = true;
  while (!text.empty()) {
    const std::size_t space = text.find(' ');
    const std::string_view word = text.substr(0, space);
    text = space == std::string_view::npos ? std::string_view{} : text.substr(space + 1);
    if (word.empty()) continue;
    // The 1 is the blank before the word, so a line may fill width exactly. A word too long for
    // any line is not cut; it stands alone and runs over.
    if (!lineEmpty && at + 1 + word.size() > width) {
      out += '\n';
      at = 0;
      lineEmpty = true;
    }
    if (lineEmpty) {
      // What stands on the line already counts towards the indent: after a head of 20 columns, an
      // indent of 26 adds six blanks.
      out.append(indent - std::min(indent, at), ' ');
      at = std::max(at, indent);
    } else {
      out += ' ';
      ++at;
    }
    out += word;
    at += word.size();
    lineEmpty = false;
  }
  out += '\n';
  return out;
}

std::string HelpText() {
  std::string out = "Usage: " + std::string(programName) + " [OPTION]...\n\n";
  out += Wrapped(programSummary, 0, 0);
  for (const SectionDescription& section : Sections()) {
    out += '\n';
    out += Wrapped(std::string(section.title) + ":", 0, 0);
    for (const OptionDescription& option : Options()) {
      if (option.section == section.section) AppendEntry(out, OptionHead(option), HelpOf(option.id));
    }
    if (section.section == Section::SettingsFile) {
      out += '\n';
      out += Wrapped(SettingsFilePlace() + ": " + SettingsFileHelp(), nameIndent, 0);
    }
  }
  out += "\nKeys (in the window and the terminal):\n";
  for (const KeyDescription& key : Keys()) AppendEntry(out, key.keys, key.help);
  out += "\nExit status:\n";
  for (const ExitCodeDescription& code : ExitCodes()) AppendEntry(out, code.code, code.help, 10);
  out += "\nExamples:\n";
  for (const ExampleDescription& example : Examples()) {
    out.append(nameIndent, ' ');
    out += ExampleCommand(example);
    out += '\n';
    out += Wrapped(example.help, 6, 0);
  }
  out += "\nThe manual, man " + std::string(programName) + ", says more.\n";
  return out;
}

}  // namespace host::command_line

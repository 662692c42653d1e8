// Build tool: the documents made from the command line's description (host/command_line/):
// the manual with its OPTIONS, KEYS, EXIT STATUS, ENVIRONMENT and EXAMPLES sections (the
// environment's from its own table, host/environment_variables.h), and the bash and zsh
// completions.
//
//   command_line_documents MANUAL_TEMPLATE MANUAL BASH_COMPLETION ZSH_COMPLETION
//
// The template is the manual with a line @OPTIONS@, @KEYS@, @EXIT_STATUS@, @ENVIRONMENT@,
// @SETTINGS_FILE@ or @EXAMPLES@ where each section's entries go.
#include <exception>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "host/command_line/option_table.h"
#include "host/command_line/option_values.h"
#include "host/environment_variables.h"

namespace {

using namespace host::command_line;

// Text for roff: a hyphen is a minus where it is typed (options, values), a backslash printed as
// one, and a line that would start with a control character made plain.
std::string Roff(std::string_view text) {
  std::string out;
  for (const char c : text) {
    if (c == '-') out += "\\-";
    else if (c == '\\') out += "\\e";
    else out += c;
  }
  if (!out.empty() && (out[0] == '.' || out[0] == '\'')) out.insert(0, "\\&");
  return out;
}

// The option as the manual's entry heads it: its name in bold, a value to type in italics, the
// words of a choice in bold.
std::string ManualHead(const OptionDescription& option) {
  const std::string name = option.id == Option::Help ? std::string(helpShortName) + ", " + std::string(option.name)
                                                     : std::string(option.name);
  std::string head = "\\fB" + Roff(name) + "\\fR";
  if (option.value == Value::None) return head;
  head += ' ';
  if (option.value != Value::Choice) return head + "\\fI" + Roff(option.valueName) + "\\fR";
  bool first = true;
  for (const std::string_view choice : Choices(option)) {
    head += (first ? "\\fB" : "|\\fB") + Roff(choice) + "\\fR";
    first = false;
  }
  return head;
}

std::string ManualSections() {
  std::string out;
  for (const SectionDescription& section : Sections()) {
    out += ".SS \"" + Roff(section.title) + "\"\n";
    for (const OptionDescription& option : Options()) {
      if (option.section == section.section) out += ".TP\n" + ManualHead(option) + "\n" + Roff(HelpOf(option.id)) + "\n";
    }
  }
  return out;
}

// Entries with a bold name each: the keys, the exit codes, the examples.
std::string ManualList(const std::vector<std::pair<std::string_view, std::string_view>>& entries) {
  std::string out;
  for (const auto& [name, help] : entries) out += ".TP\n.B " + Roff(name) + "\n" + Roff(help) + "\n";
  return out;
}

// Each variable in bold with the part it matters to, then what it means there.
std::string ManualEnvironment() {
  std::string out;
  for (const host::EnvironmentVariableDescription& variable : host::environmentVariables) {
    out += ".TP\n\\fB" + Roff(variable.name) + "\\fR (" + Roff(variable.where) + ")\n" + Roff(variable.help) + "\n";
  }
  return out;
}

std::string Manual(const std::string& manualTemplate) {
  const std::map<std::string, std::string> sections = {
      {"@OPTIONS@", ManualSections()},
      {"@KEYS@", [] {
         std::vector<std::pair<std::string_view, std::string_view>> keys;
         for (const auto& key : Keys()) keys.emplace_back(key.keys, key.help);
         return ManualList(keys);
       }()},
      {"@EXIT_STATUS@", [] {
         std::vector<std::pair<std::string_view, std::string_view>> codes;
         for (const auto& code : ExitCodes()) codes.emplace_back(code.code, code.help);
         return ManualList(codes);
       }()},
      {"@ENVIRONMENT@", ManualEnvironment()},
      {"@SETTINGS_FILE@", ".TP\n.I " + Roff(SettingsFilePlace()) + "\n" +
                              Roff(SettingsFileHelp()) + "\n"},
      {"@EXAMPLES@", [] {
         std::vector<std::string> commands;
         for (const auto& example : Examples()) commands.push_back(ExampleCommand(example));
         std::vector<std::pair<std::string_view, std::string_view>> examples;
         for (std::size_t i = 0; i < commands.size(); ++i) examples.emplace_back(commands[i], Examples()[i].help);
         return ManualList(examples);
       }()},
  };
  std::istringstream lines(manualTemplate);
  std::string out, line;
  while (std::getline(lines, line)) {
    const auto section = sections.find(line);
    out += section == sections.end() ? line + "\n" : section->second;
  }
  return out;
}

std::string Joined(const std::vector<std::string_view>& words, char separator) {
  std::string out;
  for (const std::string_view word : words) {
    if (!out.empty()) out += separator;
    out += word;
  }
  return out;
}

std::string Words(const std::vector<std::string_view>& words) { return Joined(words, ' '); }

std::string BashCompletion() {
  std::vector<std::string_view> names, files, folders, others;
  std::string choices;
  for (const OptionDescription& option : Options()) {
    names.push_back(option.name);
    if (const std::vector<std::string_view> offered = OfferedValues(option); !offered.empty()) {
      choices += "    " + std::string(option.name) + ") COMPREPLY=($(compgen -W '" + Words(offered) +
                 "' -- \"$cur\")); return ;;\n";
      continue;
    }
    switch (option.value) {
      case Value::None: break;
      case Value::File: files.push_back(option.name); break;
      case Value::Folder: folders.push_back(option.name); break;
      case Value::Text:
      case Value::Choice: others.push_back(option.name); break;
    }
  }
  auto alternatives = [](const std::vector<std::string_view>& words) { return Joined(words, '|'); };
  const std::string program(host::programName);
  return "# bash completion for " + program + ", made from its command line's description.\n"
         "_" + program + "() {\n"
         "  local cur=${COMP_WORDS[COMP_CWORD]} prev=${COMP_WORDS[COMP_CWORD-1]}\n"
         "  # --option=value: bash splits at the equals sign.\n"
         "  if [[ $cur == = ]]; then cur=''; elif [[ $prev == = ]]; then prev=${COMP_WORDS[COMP_CWORD-2]}; fi\n"
         "  COMPREPLY=()\n"
         "  case $prev in\n" +
         choices + "    " + alternatives(files) +
         ") compopt -o filenames 2>/dev/null; COMPREPLY=($(compgen -f -- \"$cur\")); return ;;\n"
         "    " + alternatives(folders) +
         ") compopt -o filenames 2>/dev/null; COMPREPLY=($(compgen -d -- \"$cur\")); return ;;\n"
         "    " + alternatives(others) + ") return ;;\n"
         "  esac\n"
         "  COMPREPLY=($(compgen -W '" + Words(names) + "' -- \"$cur\"))\n"
         "}\n"
         "complete -F _" + program + " " + program + "\n";
}

// The parts of an _arguments spec, which escape different characters.
enum class ZshPart {
  Description,  // between the brackets
  Message,      // between the colons
  Word,         // one of the words of a (...) list
};

// Text inside a single-quoted _arguments spec: the quote closed and reopened, the backslashes and
// brackets escaped, and the characters that end the part it is in.
std::string ZshQuoted(std::string_view text, ZshPart part) {
  std::string out;
  for (const char c : text) {
    const bool ends = c == ':' ? part != ZshPart::Description : part == ZshPart::Word && (c == ' ' || c == '(' || c == ')');
    if (c == '\'') out += "'\\''";
    else if (c == '[' || c == ']' || c == '\\' || ends) {
      out += '\\';
      out += c;
    }
    else out += c;
  }
  return out;
}

// What completes the option's value: the words offered, the files or folders, or nothing but
// the value's name as a message.
std::string ZshAction(const OptionDescription& option) {
  if (const std::vector<std::string_view> offered = OfferedValues(option); !offered.empty()) {
    std::string words;
    for (const std::string_view word : offered) {
      if (!words.empty()) words += ' ';
      words += ZshQuoted(word, ZshPart::Word);
    }
    return "(" + words + ")";
  }
  if (option.value == Value::File) return "_files";
  if (option.value == Value::Folder) return "_files -/";
  return " ";
}

std::string ZshCompletion() {
  const std::string program(host::programName);
  std::string out = "#compdef " + program + "\n# zsh completion for " + program +
                    ", made from its command line's description.\n_arguments \\\n";
  for (const OptionDescription& option : Options()) {
    // The description's first sentence, which is what a menu has room for.
    std::string_view help = HelpOf(option.id);
    if (const auto end = help.find(". "); end != std::string_view::npos) help = help.substr(0, end + 1);
    std::vector<std::string_view> names{option.name};
    if (option.id == Option::Help) names.insert(names.begin(), helpShortName);
    for (const std::string_view name : names) {
      out += "  '";
      if (option.id == Option::Help || option.id == Option::Chapters || option.id == Option::Version) out += "(- *)";  // nothing else then
      out += name;
      // A long option's value in the same word after '=' or as the next word.
      if (option.value != Value::None) out += '=';
      out += '[' + ZshQuoted(help, ZshPart::Description) + ']';
      if (option.value != Value::None) out += ':' + ZshQuoted(option.valueName, ZshPart::Message) + ':' + ZshAction(option);
      out += "' \\\n";
    }
  }
  out += "  && return 0\n";
  return out;
}

std::string Read(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

void Write(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary);
  out << text;
  out.close();
  if (!out) throw std::runtime_error("cannot write " + path);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 5) {
    std::cerr << "usage: command_line_documents MANUAL_TEMPLATE MANUAL BASH_COMPLETION ZSH_COMPLETION\n";
    return 2;
  }
  try {
    Write(argv[2], Manual(Read(argv[1])));
    Write(argv[3], BashCompletion());
    Write(argv[4], ZshCompletion());
  } catch (const std::exception& error) {
    std::cerr << "command_line_documents: " << error.what() << '\n';
    return 1;
  }
  return 0;
}

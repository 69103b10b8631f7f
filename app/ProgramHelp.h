#pragma once
// What the two programs tell about themselves: one table from which `--help`, the manual
// pages and the shell completion are all made, so none of them can say something else.

#include <string>
#include <vector>

/// An option, a settings key or a variable with what it does.
struct HelpItem {
    std::string name;  // "--seconds N", "rb_entry_url", "KORVO_DEBUG"
    std::string text;
};

/// A subcommand of korvo-tool (a group like "stations build" is one entry per word pair).
struct HelpCommand {
    std::string name;      // "export", "stations search"
    std::string synopsis;  // the arguments after the name
    std::string text;
    std::vector<HelpItem> options;
};

/// A titled part of the manual page (settings, files, environment).
struct HelpSection {
    std::string title;
    std::string text;             // paragraphs separated by blank lines
    std::vector<HelpItem> items;  // a list after the text
};

struct ProgramHelp {
    std::string name;
    std::string summary;                // one line, the manual page's NAME
    std::vector<std::string> synopsis;  // whole lines after the name
    std::string description;
    std::vector<HelpItem> options;  // of the program itself
    std::vector<HelpCommand> commands;
    std::vector<HelpSection> sections;
    std::vector<std::string> seeAlso;  // "korvo(1)"
};

const ProgramHelp& KorvoHelp();
const ProgramHelp& KorvoToolHelp();

/// "korvo 1.0.0.0": the answer to --version.
std::string VersionLine(const std::string& program);
/// The text of --help: synopsis, the options and commands with their descriptions.
std::string HelpText(const ProgramHelp& help);
/// The manual page (section 1) in roff with the man macros.
std::string ManPage(const ProgramHelp& help, const std::string& date);
/// A bash completion script for the program's commands and options.
std::string BashCompletion(const ProgramHelp& help);

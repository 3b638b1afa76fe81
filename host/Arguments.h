#pragma once

#include <optional>
#include <string>
#include <vector>

// The words of one command line after the command name, taken apart by the command that owns
// them. Options ("--name VALUE" or "--name=VALUE") may stand anywhere, each at most once; "--"
// ends the options. Every mistake throws UsageError with a line the user can act on.
class Arguments {
public:
    Arguments(std::vector<std::string> words, int& qtArgc, char** qtArgv);

    // Removes and returns the value of option `name`; nullopt when absent.
    std::optional<std::string> takeOption(const std::string& name);
    // Removes flag `name`; true when it was there.
    bool takeFlag(const std::string& name);
    // Removes the first word when it is not an option (the command name); later messages
    // point to that command's help.
    std::optional<std::string> takeLeadingWord();
    // Removes the next positional word; throws when there is none. Take the options first:
    // until then an option's value looks like a positional word.
    std::string takePositional(const std::string& what);
    std::optional<std::string> takeOptionalPositional();
    // Removes every word after "--": a command line to run, whatever its words look like.
    std::vector<std::string> takeWordsAfterSeparator();
    // Throws for anything left over (an unknown option, a stray word). An unknown option is
    // compared with the options taken so far, the ones this command knows.
    void expectEnd() const;

    // The process's own argc/argv, for QApplication.
    int& qtArgc;
    char** qtArgv;

private:
    std::vector<std::string> options_;      // words before "--"
    std::vector<std::string> positionals_;  // words after "--"
    std::vector<std::string> known_;        // the option names asked for
    std::string command_;
};

// Value parsers shared by the commands; each throws UsageError naming the option.
struct PixelSize {
    int width = 0;
    int height = 0;
};
PixelSize parseSize(const std::string& option, const std::string& text);
long parseCount(const std::string& option, const std::string& text, long minimum, long maximum);
// Frames per second, 0.1 to 1000.
double parseRate(const std::string& option, const std::string& text);
unsigned parseSeed(const std::string& option, const std::string& text);

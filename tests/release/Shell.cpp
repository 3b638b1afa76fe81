/*
 * Runs a command line through the system shell and hands back its exit status and both output
 * streams, which pass through files in a scratch folder that lives only for the call.
 */
#include "Shell.h"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <sys/wait.h>

ScratchDir::ScratchDir()
{
    std::string pattern = (std::filesystem::temp_directory_path() / "saverhost-release-XXXXXX").string();
    if (!mkdtemp(pattern.data()))
        throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
}

ScratchDir::~ScratchDir()
{
    std::error_code error;
    std::filesystem::remove_all(path_, error);
}

std::string quoted(const std::string& text)
{
    std::string word = "'";
    // A single quote cannot be escaped inside single quotes, so each one closes the word, adds \'
    // and reopens it: it's becomes 'it'\''s'.
    for (char c : text)
        word += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return word + "'";
}

std::string readText(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

ShellResult shell(const std::string& command, const std::filesystem::path& folder)
{
    ScratchDir capture;
    const auto out = capture.path() / "out", err = capture.path() / "err";
    // The parentheses make the redirections cover a whole list such as a; b, not just its last
    // command.
    const std::string line = "cd " + quoted(folder.string()) + " && ( " + command + " ) </dev/null >" +
                             quoted(out.string()) + " 2>" + quoted(err.string());
    const int status = std::system(line.c_str());
    ShellResult result;
    result.status = status != -1 && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    result.out = readText(out);
    result.err = readText(err);
    return result;
}
